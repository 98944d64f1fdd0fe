// kelvane-cli files, extract and decrypt on real binaries: every record listed and
// filtered; files extracted by identifier, domain and pattern with their bytes and times;
// hostile names kept inside the folder and unique; links planted in the destination never
// followed; a protected backup decrypted into a plain one that lists what the unlocked
// backup lists, entry by entry, and that the sqlite3 shell reads; nothing written into
// the backup.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli_fixture_backup.h"
#include "cli_run.h"
#include "fixture/backup_builder.h"
#include "fixture/backup_encryptor.h"

namespace {

using fixture::FileEntry;
using fixture::ManifestKind;
using nlohmann::json;

// Every entry below folder: relative path -> bytes (files), "<dir>" or "<link>", with the
// modification time of files; links not followed.
void Walk(const std::string& folder, const std::string& prefix,
          std::map<std::string, std::string>* found) {
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return;
    while (dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        const std::string path = folder + "/" + name;
        struct stat info;
        if (lstat(path.c_str(), &info) != 0) continue;
        if (S_ISLNK(info.st_mode)) {
            (*found)[prefix + name] = "<link>";
        } else if (S_ISDIR(info.st_mode)) {
            (*found)[prefix + name] = "<dir>";
            Walk(path, prefix + name + "/", found);
        } else {
            (*found)[prefix + name] = fixture::ReadFile(path) + "@" + std::to_string(info.st_mtime);
        }
    }
    closedir(dir);
}

std::map<std::string, std::string> Tree(const std::string& folder) {
    std::map<std::string, std::string> found;
    Walk(folder, "", &found);
    return found;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// value without its "path" keys at any depth: plaintext copies lie elsewhere than the
// files of a plain backup.
void DropPaths(json& value) {
    if (value.is_object()) {
        value.erase("path");
        for (auto& [key, item] : value.items()) DropPaths(item);
    } else if (value.is_array()) {
        for (json& item : value) DropPaths(item);
    }
}

const char* const kKinds[] = {"calls",       "contacts",    "messages", "attachments",
                              "notes",       "safari",      "calendar", "reminders",
                              "voice-memos", "camera-roll", "photos"};

class CliExaminer : public ::testing::TestWithParam<ManifestKind> {
  protected:
    CliExaminer() : run_(tmp_.Path("home"), tmp_.path()) {}

    void SetUp() override {
        ASSERT_TRUE(fixture::MakeDirs(tmp_.Path("home")));
        ASSERT_TRUE(CliFixtureBackup::Write(Backup(), GetParam(), "Ann's phone"));
    }

    std::string Backup() const { return tmp_.Path("backup"); }

    fixture::TempDir tmp_;
    CliRun run_;
};

}  // namespace

TEST_P(CliExaminer, FilesListsEveryRecordAndFilters) {
    ASSERT_TRUE(run_({"files", Backup(), "--json"}));
    ASSERT_EQ(run_.status, 0) << run_.err;
    const json all = json::parse(run_.out);
    ASSERT_GE(all.size(), 10u);
    for (const json& record : all) {
        for (const char* key : {"domain", "path", "file_id", "kind", "size", "modified"})
            EXPECT_TRUE(record.contains(key)) << record.dump() << " " << key;
        EXPECT_FALSE(record.contains("protection"));
    }
    ASSERT_TRUE(run_({"files", Backup(), "--domain", "CameraRollDomain", "--path", "*.JPG"}));
    ASSERT_EQ(run_.status, 0) << run_.err;
    const std::vector<std::string> pictures = Lines(run_.out);
    EXPECT_GE(pictures.size(), 2u);
    for (const std::string& line : pictures) {
        EXPECT_NE(line.find("\tCameraRollDomain\tMedia/"), std::string::npos) << line;
        EXPECT_EQ(line.substr(line.size() - 4), ".JPG");
    }
    ASSERT_TRUE(run_({"files", Backup(), "--csv", "--path", "Library/SMS/sms.db"}));
    EXPECT_EQ(Lines(run_.out).size(), 2u);
    EXPECT_EQ(Lines(run_.out)[0], "file_id,kind,size,modified,domain,path\r");
}

TEST_P(CliExaminer, ExtractsByIdentifierDomainAndPattern) {
    ASSERT_TRUE(run_({"files", Backup(), "--json"}));
    const json all = json::parse(run_.out);
    std::string smsId;
    for (const json& record : all)
        if (record["path"] == "Library/SMS/sms.db") smsId = record["file_id"];
    ASSERT_FALSE(smsId.empty());
    const std::string out = tmp_.Path("out");
    ASSERT_TRUE(run_({"extract", Backup(), "--to", out, smsId, "--domain", "CameraRollDomain",
                      "--path", "Media/DCIM/*"}));
    ASSERT_EQ(run_.status, 0) << run_.err;
    const std::map<std::string, std::string> tree = Tree(out);
    const std::string stored = fixture::BackupBuilder(Backup(), GetParam()).StoredPath(smsId);
    EXPECT_EQ(tree.at("HomeDomain/Library/SMS/sms.db"),
              fixture::ReadFile(stored) + "@" + std::to_string(FileEntry().modified));
    size_t pictures = 0;
    for (const auto& [path, bytes] : tree) {
        if (bytes == "<dir>") continue;
        EXPECT_TRUE(path == "HomeDomain/Library/SMS/sms.db" ||
                    path.rfind("CameraRollDomain/Media/DCIM/", 0) == 0)
            << path;
        pictures += path.rfind("CameraRollDomain/", 0) == 0 ? 1 : 0;
    }
    EXPECT_GE(pictures, 2u);
    EXPECT_EQ(Lines(run_.out).size(), pictures + 1);
    // Again into the same folder: nothing is replaced, and each taken name is named.
    ASSERT_TRUE(run_({"extract", Backup(), "--to", out, smsId}));
    EXPECT_EQ(run_.status, 4);
    EXPECT_NE(run_.err.find("HomeDomain/Library/SMS/sms.db"), std::string::npos);
    EXPECT_EQ(Tree(out), tree);
    ASSERT_TRUE(run_({"extract", Backup(), "--to", out, "feedface"}));
    EXPECT_EQ(run_.status, 4);
    EXPECT_NE(run_.err.find("no file feedface"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(BothManifests, CliExaminer,
                         ::testing::Values(ManifestKind::Mbdb, ManifestKind::Db));

namespace {

class CliHostileExtract : public ::testing::TestWithParam<ManifestKind> {
  protected:
    CliHostileExtract() : run_(tmp_.Path("home"), tmp_.path()) {}
    fixture::TempDir tmp_;
    CliRun run_;
};

}  // namespace

// Names that try to leave the folder, break lines or overflow a name all land inside it,
// each under a name of its own; links planted in the destination lead nowhere.
TEST_P(CliHostileExtract, NamesStayInsideAndLinksAreNotFollowed) {
    ASSERT_TRUE(fixture::MakeDirs(tmp_.Path("home")));
    fixture::BackupBuilder builder(tmp_.Path("backup"), GetParam());
    builder.SetManifestPlist(fixture::PlistDict().SetBool("IsEncrypted", false));
    const std::string longName = std::string(300, 'n') + ".jpeg";
    const std::vector<std::pair<std::string, std::string>> hostile = {
        {"HomeDomain", "../../escape.txt"},    {"HomeDomain", "/etc/absolute.txt"},
        {"HomeDomain", "a/../../../up.txt"},   {"HomeDomain", "line\nbreak.txt"},
        {"HomeDomain", "Library/" + longName}, {"..", "domain-dots.txt"},
        {"LinkedDomain", "through/link.txt"},
    };
    for (size_t i = 0; i < hostile.size(); ++i)
        builder.AddFile(hostile[i].first, hostile[i].second, "bytes " + std::to_string(i));
    ASSERT_TRUE(builder.Write());
    const std::string before = fixture::ReadFile(tmp_.Path("backup/Manifest.plist"));

    const std::string out = tmp_.Path("out");
    const std::string outside = tmp_.Path("outside");
    ASSERT_TRUE(fixture::MakeDirs(out));
    ASSERT_TRUE(fixture::MakeDirs(outside));
    ASSERT_EQ(symlink(outside.c_str(), (out + "/LinkedDomain").c_str()), 0);
    ASSERT_TRUE(run_({"extract", tmp_.Path("backup"), "--to", out}));
    // The file behind the planted link is refused; every other one is written.
    EXPECT_EQ(run_.status, 4) << run_.err;
    EXPECT_NE(run_.err.find("LinkedDomain/through/link.txt"), std::string::npos) << run_.err;
    EXPECT_TRUE(Tree(outside).empty());
    EXPECT_TRUE(Tree(tmp_.path()).count("escape.txt") == 0);

    std::set<std::string> contents;
    for (const auto& [path, bytes] : Tree(out)) {
        if (bytes == "<dir>" || bytes == "<link>") continue;
        EXPECT_EQ(path.find('\n'), std::string::npos) << path;
        size_t start = 0;
        while (start < path.size()) {
            size_t slash = path.find('/', start);
            if (slash == std::string::npos) slash = path.size();
            EXPECT_LE(slash - start, 255u) << path;
            EXPECT_NE(path.substr(start, slash - start), "..") << path;
            start = slash + 1;
        }
        contents.insert(bytes.substr(0, bytes.find('@')));
    }
    EXPECT_EQ(contents.size(), hostile.size() - 1);
    const std::map<std::string, std::string> tree = Tree(out);
    EXPECT_EQ(tree.count("HomeDomain/%2E%2E/%2E%2E/escape.txt"), 1u);
    EXPECT_EQ(tree.count("HomeDomain/a/%2E%2E/%2E%2E/%2E%2E/up.txt"), 1u);
    EXPECT_EQ(tree.count("HomeDomain/etc/absolute.txt"), 1u);
    EXPECT_EQ(tree.count("HomeDomain/line%0Abreak.txt"), 1u);
    EXPECT_EQ(tree.count("%2E%2E/domain-dots.txt"), 1u);
    EXPECT_EQ(tree.count("HomeDomain/Library/" + std::string(250, 'n') + ".jpeg"), 1u);
    EXPECT_EQ(fixture::ReadFile(tmp_.Path("backup/Manifest.plist")), before);
}

INSTANTIATE_TEST_SUITE_P(BothManifests, CliHostileExtract,
                         ::testing::Values(ManifestKind::Mbdb, ManifestKind::Db));

namespace {

class CliDecrypt : public ::testing::TestWithParam<ManifestKind> {
  protected:
    CliDecrypt() : run_(tmp_.Path("home"), tmp_.path()) {}

    void SetUp() override {
        ASSERT_TRUE(fixture::MakeDirs(tmp_.Path("home")));
        ASSERT_TRUE(CliFixtureBackup::Write(tmp_.Path("plain"), GetParam(), "Ann's phone"));
        ASSERT_TRUE(encryptor_.EncryptCopy(tmp_.Path("plain") + "/", Locked(), GetParam()));
        ASSERT_TRUE(fixture::WriteFile(Locked() + "/Status.plist", "<plist/>"));
        ASSERT_TRUE(fixture::WriteFile(tmp_.Path("password"), encryptor_.options().password));
    }

    std::string Locked() const { return tmp_.Path("locked"); }

    // A dump of every kind, without the paths of its files.
    std::string Dumps(const std::string& backup, bool password) {
        json all = json::object();
        for (const char* kind : kKinds) {
            std::vector<std::string> arguments = {"dump", backup, kind};
            if (password)
                arguments.insert(arguments.end(), {"--password-file", tmp_.Path("password")});
            EXPECT_TRUE(run_(arguments));
            EXPECT_EQ(run_.status, 0) << kind << run_.err;
            json list = json::parse(run_.out);
            DropPaths(list);
            all[kind] = list;
        }
        return all.dump();
    }

    fixture::BackupEncryptor encryptor_;
    fixture::TempDir tmp_;
    CliRun run_;
};

}  // namespace

TEST_P(CliDecrypt, APlainCopyListsWhatTheUnlockedBackupLists) {
    const std::map<std::string, std::string> lockedBefore = Tree(Locked());
    const std::string out = tmp_.Path("decrypted");
    ASSERT_TRUE(run_({"decrypt", Locked(), "--to", out, "--password-file", tmp_.Path("password")}));
    ASSERT_EQ(run_.status, 0) << run_.err;
    EXPECT_EQ(Tree(Locked()), lockedBefore);

    // The copy is a plain backup: no password asked, no keybag.
    const std::string manifestPlist = fixture::ReadFile(out + "/Manifest.plist");
    EXPECT_EQ(manifestPlist.find("BackupKeyBag"), std::string::npos);
    EXPECT_EQ(fixture::ReadFile(out + "/Status.plist"), "<plist/>");
    EXPECT_EQ(Dumps(out, false), Dumps(Locked(), true));

    ASSERT_TRUE(run_({"files", Locked(), "--json", "--password-file", tmp_.Path("password")}));
    json locked = json::parse(run_.out);
    ASSERT_TRUE(run_({"files", out, "--json"}));
    const json plain = json::parse(run_.out);
    for (json& record : locked) record.erase("protection");
    EXPECT_EQ(plain, locked);
    // Every file byte for byte the original's.
    const fixture::BackupBuilder original(tmp_.Path("plain"), GetParam());
    const fixture::BackupBuilder copy(out, GetParam());
    size_t files = 0;
    for (const json& record : plain) {
        if (record["kind"] != "file") continue;
        const std::string id = record["file_id"];
        EXPECT_EQ(fixture::ReadFile(copy.StoredPath(id)),
                  fixture::ReadFile(original.StoredPath(id)))
            << record["path"];
        ++files;
    }
    EXPECT_GE(files, 10u);
    if (GetParam() == ManifestKind::Db) {
        const std::string command =
            "sqlite3 '" + out + "/Manifest.db' 'select count(*) from Files'";
        std::unique_ptr<FILE, int (*)(FILE*)> shell(popen(command.c_str(), "r"), &pclose);
        char line[64] = {};
        ASSERT_TRUE(shell && fgets(line, sizeof line, shell.get()) != nullptr);
        EXPECT_EQ(std::stoul(line), plain.size());
    }
}

TEST_P(CliDecrypt, RefusesAFolderInsideTheBackupOrNotEmpty) {
    const std::map<std::string, std::string> lockedBefore = Tree(Locked());
    ASSERT_TRUE(run_({"decrypt", Locked(), "--to", Locked() + "/inside/copy", "--password-file",
                      tmp_.Path("password")}));
    EXPECT_EQ(run_.status, 1);
    EXPECT_EQ(Tree(Locked()), lockedBefore);
    ASSERT_TRUE(fixture::WriteFile(tmp_.Path("full/mine.txt"), "x") ||
                (fixture::MakeDirs(tmp_.Path("full")) &&
                 fixture::WriteFile(tmp_.Path("full/mine.txt"), "x")));
    ASSERT_TRUE(run_({"decrypt", Locked(), "--to", tmp_.Path("full"), "--password-file",
                      tmp_.Path("password")}));
    EXPECT_EQ(run_.status, 1);
    EXPECT_EQ(Tree(tmp_.Path("full")).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(BothManifests, CliDecrypt,
                         ::testing::Values(ManifestKind::Mbdb, ManifestKind::Db));
