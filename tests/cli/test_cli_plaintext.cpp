// The plaintext of a protected backup never outlives kelvane-cli: each ending signal sent
// during a dump removes the private folder and ends the tool as the signal does; after a
// kill -9 the next start removes it; runs in different PID namespaces keep each other's;
// and with a runtime folder far smaller than the pictures, every picture is listed and
// recovered, since none is decrypted into it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli_run.h"
#include "fixture/address_book_fixture.h"
#include "fixture/backup_builder.h"
#include "fixture/backup_encryptor.h"
#include "fixture/large_protected_roll.h"
#include "fixture/small_mount.h"
#include "fixture/wait_until.h"

namespace {

using fixture::ManifestKind;

std::vector<std::string> PrivateFoldersIn(const std::string& base) {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(base)) {
        if (entry.path().filename().string().rfind("quarn-", 0) == 0) {
            found.push_back(entry.path().string());
        }
    }
    return found;
}

// A private folder holding a decrypted file, waited for up to ten seconds.
bool AwaitPlaintext(const std::string& base, size_t folders) {
    return fixture::WaitUntil(
        [&] {
            size_t holding = 0;
            for (const std::string& folder : PrivateFoldersIn(base)) {
                for (const auto& entry : std::filesystem::directory_iterator(folder)) {
                    if (entry.path().filename().string().rfind("f-", 0) == 0) {
                        ++holding;
                        break;
                    }
                }
            }
            return holding >= folders;
        },
        std::chrono::seconds(10), nullptr, std::chrono::milliseconds(10));
}

// kelvane-cli started with its standard output into a pipe of one page that nobody reads
// until Drain, so a dump larger than that stops inside its writing, its folder made.
class HeldCli {
  public:
    HeldCli(const std::vector<std::string>& arguments, const std::string& runtime,
            const std::string& home, bool inNewPidNamespace = false) {
        int out[2];
        if (pipe(out) != 0) return;
        fcntl(out[1], F_SETPIPE_SZ, 4096);
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], STDOUT_FILENO);
            const int null = open("/dev/null", O_RDWR);
            dup2(null, STDIN_FILENO);
            dup2(null, STDERR_FILENO);
            for (int fd = 3; fd < 1024; ++fd) close(fd);
            setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
            setenv("HOME", home.c_str(), 1);
            setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
            unsetenv("DISPLAY");
            std::vector<std::string> all;
            if (inNewPidNamespace) all = {"unshare", "-p", "-f", "--mount-proc"};
            all.push_back(std::string(KELVANE_STAGE_DIR) + "/kelvane-cli");
            all.insert(all.end(), arguments.begin(), arguments.end());
            std::vector<char*> argv;
            for (std::string& a : all) argv.push_back(&a[0]);
            argv.push_back(nullptr);
            execvp(argv[0], argv.data());
            _exit(127);
        }
        close(out[1]);
        out_ = out[0];
    }
    HeldCli(const HeldCli&) = delete;
    HeldCli& operator=(const HeldCli&) = delete;
    ~HeldCli() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            Wait();
        }
        if (out_ >= 0) close(out_);
    }

    pid_t pid() const { return pid_; }

    // Reads what it writes until it ends; its wait status.
    int Drain() {
        char buffer[65536];
        while (read(out_, buffer, sizeof buffer) > 0) {
        }
        return Wait();
    }
    int Wait() {
        int status = 0;
        if (pid_ > 0) waitpid(pid_, &status, 0);
        pid_ = -1;
        return status;
    }

  private:
    pid_t pid_ = -1;
    int out_ = -1;
};

class CliPlaintext : public ::testing::Test {
  protected:
    void SetUp() override {
        fixture::AddressBookFixture book;
        // Enough people for a card dump of well over a pipe's page.
        for (int id = 1; id <= 1500; ++id) {
            book.AddPerson(id, ("Person" + std::to_string(id)).c_str(), nullptr, "Lee");
            book.AddValue(id, "_$!<Mobile>!$_", "+1 415 555 0100");
        }
        ASSERT_TRUE(book.Write(tmp_.Path("book.db")));
        fixture::BackupBuilder plain(tmp_.Path("plain"), ManifestKind::Db);
        plain.SetManifestPlist(fixture::PlistDict().SetBool("IsEncrypted", false));
        plain.AddFolder("HomeDomain", "Library/AddressBook");
        plain.AddFileFromDisk("HomeDomain", "Library/AddressBook/AddressBook.sqlitedb",
                              tmp_.Path("book.db"));
        ASSERT_TRUE(plain.Write());
        ASSERT_TRUE(
            encryptor_.EncryptCopy(plain.BackupPath(), tmp_.Path("locked"), ManifestKind::Db));
        ASSERT_TRUE(fixture::WriteFile(tmp_.Path("right"), encryptor_.options().password + "\n"));
        ASSERT_TRUE(fixture::MakeDirs(tmp_.Path("home")));
        ASSERT_TRUE(fixture::MakeDirs(runtime_));
        ASSERT_EQ(chmod(runtime_.c_str(), 0700), 0);
    }

    std::vector<std::string> Dump() const {
        return {"dump", tmp_.Path("locked"), "contacts",         "--format",
                "vcf",  "--password-file",   tmp_.Path("right"), "--quiet"};
    }
    HeldCli Start(bool inNewPidNamespace = false) const {
        return HeldCli(Dump(), runtime_, tmp_.Path("home"), inNewPidNamespace);
    }

    fixture::TempDir tmp_;
    fixture::BackupEncryptor encryptor_;
    std::string runtime_ = tmp_.Path("runtime");
};

TEST_F(CliPlaintext, EachEndingSignalDuringADumpLeavesNoPrivateFolder) {
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        SCOPED_TRACE(strsignal(signal));
        HeldCli cli = Start();
        ASSERT_TRUE(AwaitPlaintext(runtime_, 1)) << "the dump made its plaintext";
        ASSERT_EQ(kill(cli.pid(), signal), 0);
        const int status = cli.Wait();
        ASSERT_TRUE(WIFSIGNALED(status)) << "exit " << WEXITSTATUS(status);
        EXPECT_EQ(WTERMSIG(status), signal);
        EXPECT_TRUE(PrivateFoldersIn(runtime_).empty());
    }
}

TEST_F(CliPlaintext, AfterKillNineTheNextStartRemovesIt) {
    {
        HeldCli cli = Start();
        ASSERT_TRUE(AwaitPlaintext(runtime_, 1));
        kill(cli.pid(), SIGKILL);
        cli.Wait();
    }
    ASSERT_EQ(PrivateFoldersIn(runtime_).size(), 1u) << "a kill -9 leaves its folder";
    fixture::TempDir empty;
    HeldCli list({"list", "--root", empty.path(), "--quiet"}, runtime_, tmp_.Path("home"));
    list.Drain();
    EXPECT_TRUE(PrivateFoldersIn(runtime_).empty()) << "any start removes it, even list";
}

TEST_F(CliPlaintext, RunsInDifferentPidNamespacesKeepEachOthersFolders) {
    if (std::system("unshare -p -f --mount-proc true > /dev/null 2>&1") != 0) {
        GTEST_SKIP() << "unshare -p -f --mount-proc is not permitted here";
    }
    for (bool heldInside : {false, true}) {
        SCOPED_TRACE(heldInside ? "held in the new namespace" : "held outside");
        HeldCli held = Start(heldInside);
        ASSERT_TRUE(AwaitPlaintext(runtime_, 1));
        const std::vector<std::string> before = PrivateFoldersIn(runtime_);
        // A whole second run, from the other namespace, with its own unlock and folder.
        HeldCli other = Start(!heldInside);
        const int otherStatus = other.Drain();
        EXPECT_TRUE(WIFEXITED(otherStatus) && WEXITSTATUS(otherStatus) == 0);
        EXPECT_EQ(PrivateFoldersIn(runtime_), before) << "the held run's folder is still there";
        const int status = held.Drain();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        EXPECT_TRUE(PrivateFoldersIn(runtime_).empty());
    }
}

TEST(CliSmallRuntime, EveryPictureOfAProtectedRollIsListedAndRecoveredThroughTwentyMegabytes) {
    fixture::SmallMount runtime(20u << 20, false);
    if (!runtime.ok()) GTEST_SKIP() << "no tmpfs can be mounted here";
    ASSERT_EQ(chmod(runtime.path().c_str(), 0700), 0);
    fixture::TempDir tmp;
    fixture::LargeProtectedRoll roll(tmp.Path("locked"));
    ASSERT_TRUE(roll.ok());
    ASSERT_GT(roll.pictures().size() * fixture::LargeProtectedRoll::kPictureBytes, 20u << 20);
    ASSERT_TRUE(fixture::WriteFile(tmp.Path("right"), roll.password() + "\n"));
    ASSERT_TRUE(fixture::MakeDirs(tmp.Path("home")));
    fixture::ScopedRuntimeDir scoped(runtime.path());
    CliRun run(tmp.Path("home"), tmp.path());
    ASSERT_TRUE(
        run({"dump", tmp.Path("locked"), "camera-roll", "--password-file", tmp.Path("right")}));
    ASSERT_EQ(run.status, 0) << run.err;
    const nlohmann::json listed = nlohmann::json::parse(run.out);
    ASSERT_EQ(listed.size(), roll.pictures().size());
    for (const nlohmann::json& picture : listed) {
        EXPECT_EQ(picture["size"], fixture::LargeProtectedRoll::kPictureBytes);
    }
    const std::string out = tmp.Path("recovered");
    ASSERT_TRUE(run({"export", tmp.Path("locked"), "--to", out, "camera-roll", "--password-file",
                     tmp.Path("right")}));
    ASSERT_EQ(run.status, 0) << run.err;
    // The command line lays copies out in a folder per kind.
    for (const auto& [name, bytes] : roll.pictures()) {
        EXPECT_TRUE(fixture::ReadFile(out + "/Camera Roll/" + name) == bytes) << name;
    }
    EXPECT_TRUE(PrivateFoldersIn(runtime.path()).empty());
}

}  // namespace
