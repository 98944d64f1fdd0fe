// kelvane-cli's commands around the dumps: the list and its sources, BACKUP by index, folder
// name and path, --output, protected backups, progress only for a terminal, --help, and
// every exit status.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "cli/progress_reporter.h"
#include "cli_fixture_backup.h"
#include "cli_run.h"
#include "fixture/backup_builder.h"
#include "fixture/idevicebackup2_layout.h"
#include "service/service.h"

namespace {

using fixture::ManifestKind;

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields;
    std::istringstream in(line);
    for (std::string field; std::getline(in, field, '\t');) fields.push_back(field);
    return fields;
}

bool LibraryCanUnlock() {
    DataRecoveryService* service = CreateDataRecoveryService();
    const bool can = service->UnlockBackup != nullptr;
    FreeiDeviceBackupService(service);
    return can;
}

class CliCommands : public ::testing::Test {
  protected:
    CliCommands() : run_(tmp_.Path("home"), tmp_.path()) {}

    void SetUp() override {
        ASSERT_TRUE(fixture::MakeDirs(tmp_.Path("home")));
        ASSERT_TRUE(CliFixtureBackup::Write(Root() + "/newer", ManifestKind::Db, "Ann's phone"));
        ASSERT_TRUE(
            CliFixtureBackup::Write(Root() + "/older", ManifestKind::Mbdb, "Jonas' iPhone"));
    }

    std::string Root() const { return tmp_.Path("root"); }

    fixture::TempDir tmp_;
    CliRun run_;
};

}  // namespace

TEST_F(CliCommands, ListNumbersTheBackupsOfTheDefaultRootThenTheRememberedFolders) {
    // The default root under HOME holds one backup; the program remembers two folders, one
    // of them gone, and an idevicebackup2 folder.
    const std::string home = tmp_.Path("home");
    ASSERT_TRUE(CliFixtureBackup::Write(
        home + "/Library/Application Support/MobileSync/Backup/mine", ManifestKind::Db, "Default"));
    fixture::Idevicebackup2Layout phone(tmp_.Path("idb"), "00008030-000A", ManifestKind::Db,
                                        "Via tool");
    ASSERT_TRUE(phone.Write());
    ASSERT_TRUE(fixture::MakeDirs(home + "/data/com.tarvix.kelvane"));
    ASSERT_TRUE(
        fixture::WriteFile(home + "/data/com.tarvix.kelvane/backup-folders.txt",
                           tmp_.Path("idb") + "\n" + tmp_.Path("gone") + "\n" + Root() + "\n"));
    ASSERT_TRUE(run_({"list"}));
    EXPECT_EQ(run_.status, 0) << run_.err;
    const std::vector<std::string> lines = Lines(run_.out);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(Fields(lines[0]),
              (std::vector<std::string>{
                  "1", "Default", "iPhone12,1", "16.7.2", "2024-03-09 18:05:00", "not protected",
                  home + "/Library/Application Support/MobileSync/Backup/mine/"}));
    EXPECT_EQ(Fields(lines[1])[1], "Via tool");
    EXPECT_EQ(Fields(lines[1])[6], phone.BackupPath());
    EXPECT_EQ(Fields(lines[2])[0], "3");

    // --root names the only folders read; --json says the same as objects.
    ASSERT_TRUE(run_({"list", "--root", Root(), "--json"}));
    const nlohmann::json list = nlohmann::json::parse(run_.out);
    ASSERT_EQ(list.size(), 2u);
    for (const nlohmann::json& backup : list) {
        EXPECT_EQ(backup["protected"], false);
        EXPECT_EQ(backup["path"].get<std::string>().rfind(Root() + "/", 0), 0u);
    }
    // A root without backups lists nothing and says so on standard error.
    ASSERT_TRUE(fixture::MakeDirs(tmp_.Path("empty")));
    ASSERT_TRUE(run_({"list", "--root", tmp_.Path("empty")}));
    EXPECT_EQ(run_.status, 0);
    EXPECT_EQ(run_.out, "");
    EXPECT_NE(run_.err.find("no backup"), std::string::npos);
}

TEST_F(CliCommands, BackupIsNamedByIndexFolderNameOrPath) {
    ASSERT_TRUE(run_({"list", "--root", Root()}));
    const std::vector<std::string> lines = Lines(run_.out);
    ASSERT_EQ(lines.size(), 2u);
    const std::vector<std::string> first = Fields(lines[0]);
    const std::string folderName =
        first[6].substr(Root().size() + 1, first[6].size() - Root().size() - 2);
    std::vector<std::string> outputs;
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"summary", "1", "--root", Root()},
          std::vector<std::string>{"summary", folderName, "--root", Root()},
          std::vector<std::string>{"summary", first[6]},
          std::vector<std::string>{"summary", first[6].substr(0, first[6].size() - 1), "--root",
                                   Root()}}) {
        ASSERT_TRUE(run_(arguments));
        EXPECT_EQ(run_.status, 0) << run_.err;
        outputs.push_back(run_.out);
    }
    for (const std::string& output : outputs) EXPECT_EQ(output, outputs[0]);
    EXPECT_EQ(Lines(outputs[0]),
              (std::vector<std::string>{"calls\t2\t0", "contacts\t4\t0", "messages\t2\t0",
                                        "attachments\t1\t0", "notes\t2\t0", "safari\t1\t0",
                                        "calendar\t2\t0", "reminders\t2\t0", "voice-memos\t1\t0",
                                        "camera-roll\t2\t0", "photos\t1\t0"}));
}

TEST_F(CliCommands, OutputFileHoldsWhatStandardOutputWould) {
    ASSERT_TRUE(run_({"dump", "newer", "notes", "--root", Root(), "--format", "csv"}));
    const std::string printed = run_.out;
    const std::string file = tmp_.Path("notes.csv");
    ASSERT_TRUE(fixture::WriteFile(file, "old"));
    ASSERT_TRUE(run_({"dump", "newer", "notes", "--root", Root(), "--format", "csv", "-o", file}));
    EXPECT_EQ(run_.status, 0) << run_.err;
    EXPECT_EQ(run_.out, "");
    EXPECT_EQ(fixture::ReadFile(file), printed);
    // A file in a folder that does not exist cannot be made: status 4, nothing half-written.
    ASSERT_TRUE(
        run_({"dump", "newer", "notes", "--root", Root(), "-o", tmp_.Path("no/such/x.json")}));
    EXPECT_EQ(run_.status, 4);
    EXPECT_NE(run_.err.find("x.json"), std::string::npos);
}

TEST_F(CliCommands, EveryExitStatus) {
    struct Case {
        std::vector<std::string> arguments;
        int status;
        const char* says;  // on standard error (or, for --help, on standard output)
    };
    const std::string root = Root();
    const std::vector<Case> cases = {
        {{"--help"}, 0, "Usage: kelvane-cli"},
        {{"dump", "--help"}, 0, "--format"},
        {{"export", "--help"}, 0, "--to"},
        {{"summary", "1", "--root", root}, 0, ""},
        {{}, 1, "subcommand"},
        {{"frobnicate"}, 1, ""},
        {{"dump", "1"}, 1, "KIND"},
        {{"dump", "1", "calls", "--root", root, "--format", "xml"}, 1, "no format xml"},
        {{"dump", "1", "calls", "--root", root, "--format", "vcf"}, 1, "does not fit"},
        {{"export", "1", "--root", root}, 1, "--to"},
        {{"summary", "7", "--root", root}, 2, "no backup number 7"},
        {{"summary", "nothing-here", "--root", root}, 2, "no backup nothing-here"},
        {{"dump", "1", "letters", "--root", root}, 2, "no kind letters; the kinds are calls,"},
        {{"export", "1", "--root", root, "--to", tmp_.Path("x"), "letters"},
         2,
         "no kind letters; the kinds are calls,"},
        // The command line as people expect it.
        {{"--version"}, 0, "kelvane-cli 1."},
        {{"schema"}, 0, "\"$schema\""},
        {{"dump", "--help"}, 0, "Examples:"},
        {{"summary", "--help"}, 0, "--json"},
        {{"frobnicate", "1"}, 1, "unknown command frobnicate"},
        {{"--bogus", "list"}, 1, "unknown option --bogus"},
        {{"dump", "1", "calls", "--root", root, "--bogus"}, 1, "--bogus"},
        {{"summary", "1", "--root", tmp_.Path("no-such-folder")}, 2, "no folder"},
        {{"dump", "1", "calls", "--root", root, "--tz", "Nowhere/Else"}, 1, "no time zone"},
        {{"dump", "1", "calls", "--root", root, "--utc", "--tz", "UTC"}, 1, "excludes"},
        {{"export", "1", "--root", root, "--to", tmp_.Path("x"), "messages", "--messages-as",
          "pdf"},
         1,
         "html, txt or table"},
        {{"export", "1", "--root", root, "--to", tmp_.Path("x"), "--since", "2020-1-6"},
         1,
         "is no date"},
        {{"export", "1", "--root", root, "--to", tmp_.Path("x"), "messages", "--conversation",
          "chat1"},
         2,
         "no conversation chat1"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(run_(c.arguments));
        std::string joined;
        for (const std::string& a : c.arguments) joined += a + " ";
        EXPECT_EQ(run_.status, c.status) << joined << run_.err;
        const std::string& text = c.status == 0 ? run_.out : run_.err;
        EXPECT_NE(text.find(c.says), std::string::npos) << joined << ": " << text;
    }
}

// Messages as text files, for one conversation and some dates; and as pages with an index.
TEST_F(CliCommands, MessagesAsTextOrPagesForSomeConversationsAndDates) {
    const std::string text = tmp_.Path("text");
    ASSERT_TRUE(
        run_({"export", "newer", "--root", Root(), "--to", text, "messages", "-q", "--messages-as",
              "txt", "--conversation", "+4915123456789", "--since", "2020-01-06 10:41:00"}));
    ASSERT_EQ(run_.status, 0) << run_.err;
    const std::string lines = fixture::ReadFile(text + "/Ann \"Lee\" Müller, Jr..txt");
    EXPECT_NE(lines.find("2020-01-06 10:41:40, Ann \"Lee\" Müller, Jr.: Ja, gerne"),
              std::string::npos)
        << lines;
    EXPECT_EQ(lines.find("see you at 8"), std::string::npos);
    EXPECT_TRUE(fixture::ReadFile(text + "/王芳.txt").empty());
    const std::string pages = tmp_.Path("pages");
    ASSERT_TRUE(run_({"export", "newer", "--root", Root(), "--to", pages, "messages", "-q",
                      "--messages-as", "html", "--until", "2020-01-06"}));
    ASSERT_EQ(run_.status, 0) << run_.err;
    const std::string index = fixture::ReadFile(pages + "/Conversations.html");
    EXPECT_NE(index.find("<td>2</td><td>2020-01-06 10:40:00</td><td>2020-01-06 10:41:40</td>"),
              std::string::npos)
        << index;
    EXPECT_FALSE(fixture::ReadFile(pages + "/王芳_files/IMG_1.jpeg").empty());
}

TEST_F(CliCommands, AFailedCopyIsNamedAndEndsWithStatusFour) {
    // Every name a picture called IMG_0001.JPG could be copied to is taken, so its copy
    // cannot be made (a backup's unreadable file never reaches the list: only regular
    // files are listed).
    const std::string broken = tmp_.Path("broken-root/broken");
    ASSERT_TRUE(CliFixtureBackup::Write(broken, ManifestKind::Db, "Broken"));
    fixture::BackupBuilder layout(broken, ManifestKind::Db);
    const std::string source =
        layout.StoredPath("CameraRollDomain", "Media/DCIM/100APPLE/IMG_0001.JPG");
    const std::string out = tmp_.Path("out");
    const std::string pictures = out + "/Camera Roll";
    ASSERT_TRUE(fixture::MakeDirs(pictures));
    ASSERT_TRUE(fixture::WriteFile(pictures + "/IMG_0001.JPG", "taken"));
    for (int n = 1; n <= 999; ++n)
        ASSERT_TRUE(
            fixture::WriteFile(pictures + "/IMG_0001(" + std::to_string(n) + ").JPG", "taken"));
    ASSERT_TRUE(run_({"export", broken, "--to", out, "camera-roll", "notes"}));
    EXPECT_EQ(run_.status, 4);
    EXPECT_NE(run_.err.find("failed: the copy of " + source), std::string::npos) << run_.err;
    // What could be done was done, and nothing taken was touched.
    EXPECT_NE(fixture::ReadFile(out + "/Notes.html").find("<td>"), std::string::npos);
    EXPECT_EQ(fixture::ReadFile(pictures + "/IMG_0001.JPG"), "taken");
}

TEST_F(CliCommands, AProtectedBackupNeedsAPasswordTheLibraryCanUse) {
    const std::string locked = tmp_.Path("locked-root/locked");
    ASSERT_TRUE(CliFixtureBackup::Write(locked, ManifestKind::Db, "Locked", true));
    ASSERT_TRUE(run_({"list", "--root", tmp_.Path("locked-root")}));
    EXPECT_EQ(Fields(Lines(run_.out)[0])[5], "protected");
    ASSERT_TRUE(fixture::WriteFile(tmp_.Path("password"), "secret\n"));
    ASSERT_TRUE(run_({"summary", locked, "--password-file", tmp_.Path("password")}));
    if (!LibraryCanUnlock()) {
        // This library cannot open protected backups: refused plainly, as a password problem.
        EXPECT_EQ(run_.status, 3);
        EXPECT_NE(run_.err.find("cannot open protected backups"), std::string::npos) << run_.err;
        EXPECT_EQ(run_.out, "");
        return;
    }
    // The fixture's "protection" is only the flag: no keys the library could unlock.
    EXPECT_EQ(run_.status, 2) << run_.err;
    // Without a password source and with no terminal to ask on: a usage error.
    ASSERT_TRUE(run_({"summary", locked}));
    EXPECT_EQ(run_.status, 1);
    EXPECT_NE(run_.err.find("--password-file"), std::string::npos);
}

TEST_F(CliCommands, RootTakesOneFolderPerUseAndDashIsStandardOutput) {
    const std::string out = tmp_.Path("out");
    ASSERT_TRUE(run_({"export", "1", "--to", out, "--root", Root(), "notes"}));
    EXPECT_EQ(run_.status, 0) << run_.err;
    std::vector<std::string> written;
    for (const auto& entry : std::filesystem::directory_iterator(out))
        written.push_back(entry.path().filename().string());
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written, (std::vector<std::string>{"Notes.html", "manifest.csv", "manifest.json",
                                                 "manifest.sha256"}));
    ASSERT_TRUE(run_({"dump", "2", "--root", Root(), "contacts", "-o", "-"}));
    EXPECT_EQ(run_.status, 0) << run_.err;
    EXPECT_EQ(nlohmann::json::parse(run_.out).size(), 4u);
    EXPECT_FALSE(std::filesystem::exists("-"));
    // Two roots: the backups of both.
    const std::string other = tmp_.Path("other-root");
    ASSERT_TRUE(CliFixtureBackup::Write(other + "/third", ManifestKind::Db, "Third"));
    ASSERT_TRUE(run_({"list", "--root", Root(), "--root", other, "--json"}));
    const nlohmann::json backups = nlohmann::json::parse(run_.out);
    ASSERT_EQ(backups.size(), 3u);
    EXPECT_EQ(backups[2]["deviceName"], "Third");
    EXPECT_EQ(backups[0]["schema"], 1);
}

TEST_F(CliCommands, SummaryAsJsonGivesEachKindsCountAndStatus) {
    ASSERT_TRUE(run_({"summary", "1", "--root", Root()}));
    const std::vector<std::string> lines = Lines(run_.out);
    ASSERT_TRUE(run_({"summary", "1", "--root", Root(), "--json"}));
    EXPECT_EQ(run_.status, 0) << run_.err;
    const nlohmann::json summary = nlohmann::json::parse(run_.out);
    EXPECT_EQ(summary["schema"], 1);
    EXPECT_FALSE(summary["backup"]["uniqueIdentifier"].get<std::string>().empty() &&
                 summary["backup"]["path"].get<std::string>().empty());
    ASSERT_EQ(summary["kinds"].size(), lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        const nlohmann::json& kind = summary["kinds"][i];
        EXPECT_EQ(kind["kind"].get<std::string>() + "\t" +
                      std::to_string(kind["count"].get<int>()) + "\t" +
                      std::to_string(kind["deleted"].get<int>()),
                  lines[i]);
        EXPECT_EQ(kind["status"], "read");
    }
}

TEST_F(CliCommands, KindsThatWereNotReadAreNamedAndEndWithStatusFour) {
    // Messages are bytes that are no database; the calls database is missing.
    const std::string folder = tmp_.Path("damaged-root/damaged");
    fixture::BackupBuilder backup(folder, ManifestKind::Db);
    backup.AddFile("HomeDomain", "Library/SMS/sms.db", std::string(4096, 'x'));
    ASSERT_TRUE(backup.Write());
    ASSERT_TRUE(run_({"dump", folder, "calls"}));
    EXPECT_EQ(run_.status, 4);
    EXPECT_EQ(run_.out, "[]\n");  // what could be read: nothing, and said so
    EXPECT_NE(run_.err.find("calls: not read: the backup holds no database"), std::string::npos)
        << run_.err;
    ASSERT_TRUE(run_({"dump", folder, "messages", "--format", "csv"}));
    EXPECT_EQ(run_.status, 4);
    EXPECT_NE(run_.err.find("messages: not read: its database is damaged"), std::string::npos);
    ASSERT_TRUE(run_({"summary", folder, "--json"}));
    EXPECT_EQ(run_.status, 4);
    const nlohmann::json summary = nlohmann::json::parse(run_.out);
    EXPECT_EQ(summary["kinds"][0]["status"], "absent");
    EXPECT_EQ(summary["kinds"][2]["status"], "damaged");
    EXPECT_NE(run_.err.find("kelvane-cli: calls: not read"), std::string::npos);
    EXPECT_NE(run_.err.find("kelvane-cli: attachments: not read"), std::string::npos);
    ASSERT_TRUE(run_({"export", folder, "--to", tmp_.Path("out"), "messages"}));
    EXPECT_EQ(run_.status, 4);
    EXPECT_NE(run_.err.find("messages: not read"), std::string::npos);
}

TEST_F(CliCommands, APasswordSourceWithoutALineEndIsRefusedAfterOneMebibyte) {
    const std::string locked = tmp_.Path("locked-root/locked");
    ASSERT_TRUE(CliFixtureBackup::Write(locked, ManifestKind::Db, "Locked", true));
    if (!LibraryCanUnlock()) GTEST_SKIP() << "this library cannot open protected backups";
    ASSERT_TRUE(run_({"summary", locked, "--password-file", "/dev/zero"}));
    EXPECT_EQ(run_.status, 1);
    EXPECT_NE(run_.err.find("no line end within its first 1 MiB"), std::string::npos) << run_.err;
    ASSERT_TRUE(run_({"summary", locked, "--password-stdin"}, std::string(2 << 20, 'a')));
    EXPECT_EQ(run_.status, 1);
    EXPECT_NE(run_.err.find("standard input holds no line end"), std::string::npos) << run_.err;
}

TEST_F(CliCommands, TheInstalledSchemaIsTheOneTheToolPrints) {
    ASSERT_TRUE(run_({"schema"}));
    EXPECT_EQ(run_.status, 0);
    EXPECT_EQ(run_.out, fixture::ReadFile(std::string(KELVANE_DOCS_DIR) + "/records.schema.json"))
        << "run kelvane-cli schema > docs/records.schema.json";
    const nlohmann::json schema = nlohmann::json::parse(run_.out);
    EXPECT_EQ(schema["$defs"].size(), 11u);
    EXPECT_EQ(schema["$defs"]["calendar"]["properties"]["all_day"]["type"], "boolean");
    EXPECT_EQ(schema["$defs"]["calls"]["properties"]["duration"]["type"], "integer");
    EXPECT_FALSE(schema["$defs"]["calls"]["properties"].contains("date_iso"));
}

TEST(ProgressReporter, ReportsOnlyToATerminalAndNeverWhenQuiet) {
    for (bool quiet : {false, true}) {
        for (bool terminal : {false, true}) {
            testing::internal::CaptureStderr();
            {
                ProgressReporter progress(quiet, terminal);
                progress.Step("notes", 3, 11);
                progress.Bar("photos", 5, 10);
            }
            const std::string shown = testing::internal::GetCapturedStderr();
            if (!quiet && terminal) {
                EXPECT_NE(shown.find("Reading 3/11: notes"), std::string::npos);
                EXPECT_NE(shown.find("Copying photos [###############---------------] 5/10"),
                          std::string::npos);
            } else {
                EXPECT_EQ(shown, "");
            }
        }
    }
}
