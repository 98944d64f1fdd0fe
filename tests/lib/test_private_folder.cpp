// The private folder's rules: which base folders may hold it, that nothing planted in its
// path is followed, that a folder is stale exactly when its lock can be taken (from any
// PID namespace), and that the four ending signals take the plaintext with them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/quarn_handles.h"
#include "fixture/backup_builder.h"
#include "fixture/content_list_helpers.h"
#include "fixture/protected_backup.h"
#include "fixture/unprivileged_run.h"
#include "protection/private_folder.h"
#include "service/service.h"

namespace {

using fixture::ManifestKind;
using fixture::ProtectedBackup;

const int kNoNamespace = 77;

bool IsDir(const std::string& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::vector<std::string> PrivateFoldersIn(const std::string& base) {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(base)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("quarn-", 0) == 0) found.push_back(entry.path().string());
    }
    return found;
}

// Sets or clears an environment variable for its lifetime.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        const char* old = std::getenv(name);
        had_ = old != nullptr;
        if (had_) old_ = old;
        if (value != nullptr) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedEnv() {
        if (had_) {
            setenv(name_, old_.c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }

  private:
    const char* name_;
    std::string old_;
    bool had_ = false;
};

// A child that makes a private folder, writes a file into it and tells its path through
// a pipe; then, while the parent keeps its end of the second pipe open, it waits, and
// ends by SIGKILL, as a killed run does, without any clean-up.
class FolderChild {
  public:
    // inNewNamespace: the folder is made by the first process of a new PID namespace.
    explicit FolderChild(bool inNewNamespace = false) {
        int report[2];
        int hold[2];
        if (pipe(report) != 0 || pipe(hold) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            // Nothing of other children (their pipes) stays open here.
            for (int fd = 3; fd < 1024; ++fd) {
                if (fd != report[1] && fd != hold[0]) close(fd);
            }
            if (inNewNamespace) EnterNamespace(report[1], hold[0]);
            RunChild(report[1], hold[0]);
        }
        close(report[1]);
        close(hold[0]);
        hold_ = hold[1];
        char buffer[512];
        ssize_t got = 0;
        while ((got = read(report[0], buffer, sizeof buffer)) > 0) path_.append(buffer, got);
        close(report[0]);
    }
    ~FolderChild() { End(); }

    // "" when the child could not make its folder.
    const std::string& path() const { return path_; }
    bool noNamespace() const { return status_ == kNoNamespace; }

    // Lets the child end (by SIGKILL) and waits for it.
    void End() {
        if (hold_ >= 0) close(hold_);
        hold_ = -1;
        if (pid_ > 0) waitpid(pid_, &status_, 0);
        if (pid_ > 0 && WIFEXITED(status_)) status_ = WEXITSTATUS(status_);
        pid_ = -1;
    }

  private:
    // Returns only in the first process of a new PID namespace; the process between
    // waits for it and passes its end on.
    static void EnterNamespace(int report, int hold) {
        if (unshare(CLONE_NEWPID) != 0) _exit(kNoNamespace);
        const pid_t first = fork();
        if (first == 0) return;
        close(report);
        close(hold);
        int status = 0;
        waitpid(first, &status, 0);
        _exit(0);
    }

    [[noreturn]] static void RunChild(int report, int hold) {
        auto* folder = new PrivateFolder;  // never freed: the child is killed
        const std::string path = folder->Path();
        const int fd = folder->CreateFile("f-plain");
        if (fd >= 0) {
            (void)!write(fd, "plaintext", 9);
            close(fd);
        }
        (void)!write(report, path.data(), path.size());
        close(report);
        char c = 0;
        (void)!read(hold, &c, 1);
        raise(SIGKILL);
        _exit(1);
    }

    pid_t pid_ = -1;
    int hold_ = -1;
    int status_ = 0;
    std::string path_;
};

TEST(PrivateFolderStale, AFolderIsStaleExactlyWhenItsLockCanBeTaken) {
    fixture::TempDir runtime;
    fixture::ScopedRuntimeDir scoped(runtime.path());
    FolderChild killed;
    FolderChild running;
    ASSERT_FALSE(killed.path().empty());
    ASSERT_FALSE(running.path().empty());
    killed.End();
    // Made by a run killed before it could lock, long ago, and a moment ago.
    const std::string lockless = runtime.Path("quarn-12345-oldone");
    const std::string fresh = runtime.Path("quarn-12346-fresh1");
    ASSERT_TRUE(fixture::MakeDirs(lockless) && fixture::MakeDirs(fresh));
    ASSERT_TRUE(fixture::WriteFile(lockless + "/f-1", "plaintext"));
    struct timespec old[2] = {{std::time(nullptr) - 3600, 0}, {std::time(nullptr) - 3600, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, lockless.c_str(), old, 0), 0);
    // A link in a folder's place is never followed into what it names.
    fixture::TempDir elsewhere;
    ASSERT_TRUE(fixture::WriteFile(elsewhere.Path("keep"), "mine"));
    ASSERT_EQ(symlink(elsewhere.path().c_str(), runtime.Path("quarn-1-linked").c_str()), 0);

    // What each program's start does.
    DataRecoveryService* service = CreateDataRecoveryService();
    FreeiDeviceBackupService(service);
    EXPECT_FALSE(IsDir(killed.path())) << "the folder of a killed run goes at the next start";
    EXPECT_TRUE(IsDir(running.path())) << "a running process keeps its folder";
    EXPECT_EQ(fixture::ReadFile(running.path() + "/f-plain"), "plaintext");
    EXPECT_FALSE(IsDir(lockless));
    EXPECT_TRUE(IsDir(fresh)) << "a folder being made is left alone";
    EXPECT_EQ(fixture::ReadFile(elsewhere.Path("keep")), "mine");
    running.End();
    PrivateFolder::RemoveStale();
    EXPECT_FALSE(IsDir(running.path()));
}

TEST(PrivateFolderStale, ProcessesInDifferentPidNamespacesKeepEachOthersFolders) {
    fixture::TempDir runtime;
    fixture::ScopedRuntimeDir scoped(runtime.path());
    FolderChild inside(true);
    if (inside.path().empty()) {
        inside.End();
        if (inside.noNamespace()) GTEST_SKIP() << "no new PID namespace may be made here";
        FAIL() << "the child in its namespace made no folder";
    }
    // Its process is the first of its namespace: here that number names another process
    // or none, which is no sign of its life or death.
    EXPECT_NE(inside.path().find("/quarn-1-"), std::string::npos) << inside.path();
    PrivateFolder::RemoveStale();
    EXPECT_TRUE(IsDir(inside.path()));
    {
        // And the other way round: this process's folder outlives a sweep from there.
        PrivateFolder mine;
        ASSERT_FALSE(mine.Path().empty());
        FolderChild sweeper(true);
        EXPECT_TRUE(IsDir(mine.Path()));
    }
    inside.End();
    PrivateFolder::RemoveStale();
    EXPECT_FALSE(IsDir(inside.path()));
}

TEST(PrivateFolderBase, OnlyAFolderOfThisUsersOwnIsUsed) {
    fixture::TempDir tmp;
    fixture::TempDir rootOwned;  // stays with the user running the tests
    ASSERT_EQ(chmod(rootOwned.path().c_str(), 0755), 0);
    const std::string mine = tmp.Path("mine");
    const std::string shared = tmp.Path("shared");
    const std::string sticky = tmp.Path("sticky");
    ASSERT_TRUE(fixture::MakeDirs(mine) && fixture::MakeDirs(shared) && fixture::MakeDirs(sticky));
    ASSERT_EQ(chmod(tmp.path().c_str(), 0755), 0);
    ASSERT_EQ(symlink(mine.c_str(), tmp.Path("link").c_str()), 0);
    const bool asRoot = geteuid() == 0;
    const fixture::UnprivilegedResult result = fixture::RunUnprivileged(tmp.path(), [&] {
        // The hand-over keeps modes; these are set as the new owner.
        if (chmod(shared.c_str(), 0777) != 0 || chmod(sticky.c_str(), 01777) != 0) return false;
        bool ok = true;
        auto expect = [&ok](bool value, const char* what) {
            if (!value) std::fprintf(stderr, "failed: %s\n", what);
            ok = ok && value;
        };
        std::string why;
        expect(PrivateFolder::Usable(mine, false, &why), "a folder of one's own");
        expect(!PrivateFolder::Usable(shared, false, &why), "a folder anyone may write");
        expect(!PrivateFolder::Usable(shared, true, &why), "a shared temporary folder");
        expect(PrivateFolder::Usable(sticky, true, &why), "one's own sticky temporary folder");
        expect(!PrivateFolder::Usable(sticky, false, &why), "a sticky runtime folder");
        expect(!PrivateFolder::Usable(tmp.Path("link"), false, &why), "a link");
        expect(!PrivateFolder::Usable(tmp.Path("none"), true, &why), "nothing");
        if (asRoot) {
            expect(!PrivateFolder::Usable(rootOwned.path(), false, &why), "another user's folder");
        }
        why.clear();
        {
            ScopedEnv runtime("XDG_RUNTIME_DIR", shared.c_str());
            ScopedEnv temp("TMPDIR", mine.c_str());
            expect(PrivateFolder::BaseFolder(&why) == mine, "the next candidate");
            expect(why.find(shared + " may be written by other users") != std::string::npos,
                   "the refusal is told");
            PrivateFolder folder;
            expect(folder.Path().rfind(mine + "/quarn-", 0) == 0, "the folder is made there");
        }
        if (asRoot) {
            ScopedEnv runtime("XDG_RUNTIME_DIR", rootOwned.path().c_str());
            ScopedEnv temp("TMPDIR", rootOwned.path().c_str());
            why.clear();
            expect(PrivateFolder::BaseFolder(&why) == "/tmp", "the last candidate");
            expect(why.find("belongs to another user") != std::string::npos, "told why");
        }
        return ok;
    });
    if (result == fixture::UnprivilegedResult::NoUser) GTEST_SKIP() << "no unprivileged user";
    EXPECT_EQ(result, fixture::UnprivilegedResult::Passed);
}

TEST(PrivateFolderBase, NoUsableBaseMeansNoFolderAndAClearUnlockAnswer) {
    // /tmp is the last candidate; where it is a folder of this user's own or a sticky one
    // (everywhere tests run) the answer is only seen with it gone, in a mount namespace.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (unshare(CLONE_NEWNS) != 0 ||
            mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", "/tmp", "tmpfs", 0, "mode=0777") != 0) {
            _exit(kNoNamespace);
        }
        unsetenv("TMPDIR");
        fixture::TempDir shared;
        chmod(shared.path().c_str(), 0777);
        ProtectedBackup backup(ManifestKind::Db);
        if (!backup.ok()) _exit(2);
        ScopedEnv runtime("XDG_RUNTIME_DIR", shared.path().c_str());
        ScopedEnv temp("TMPDIR", nullptr);
        std::string why;
        const bool none = PrivateFolder::BaseFolder(&why).empty() && !why.empty();
        fixture::DevicePtr device = backup.Listed();
        DataRecoveryService* service = CreateDataRecoveryService();
        const int answer = service->UnlockBackup(device.get(), backup.options().password.c_str());
        FreeiDeviceBackupService(service);
        _exit(none && answer == 3 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == kNoNamespace) GTEST_SKIP() << "no mount namespace here";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(PrivateFolderSwap, ALinkOrFolderPlantedInItsPathIsNeverFollowed) {
    fixture::TempDir runtime;
    fixture::TempDir trap;
    fixture::ScopedRuntimeDir scoped(runtime.Path("base"));
    ASSERT_TRUE(fixture::MakeDirs(runtime.Path("base")));
    ASSERT_EQ(chmod(runtime.Path("base").c_str(), 0700), 0);
    PrivateFolder folder;
    const std::string path = folder.Path();
    ASSERT_FALSE(path.empty());
    const std::string name = path.substr(path.rfind('/') + 1);
    // The private folder moved away and a link to the trap left in its place; then the
    // base folder itself swapped for a link to a folder holding a look-alike.
    ASSERT_EQ(rename(path.c_str(), runtime.Path("moved").c_str()), 0);
    ASSERT_EQ(symlink(trap.path().c_str(), path.c_str()), 0);
    int fd = folder.CreateFile("f-one");
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "secret", 6), 6);
    close(fd);
    ASSERT_EQ(rename(runtime.Path("base").c_str(), runtime.Path("base-moved").c_str()), 0);
    ASSERT_TRUE(fixture::MakeDirs(trap.Path("base/" + name)));
    ASSERT_EQ(symlink(trap.Path("base").c_str(), runtime.Path("base").c_str()), 0);
    fd = folder.CreateFile("f-two");
    ASSERT_GE(fd, 0);
    close(fd);
    EXPECT_TRUE(IsDir(trap.Path("base/" + name)));
    EXPECT_FALSE(std::filesystem::exists(trap.Path("f-one")));
    EXPECT_FALSE(std::filesystem::exists(trap.Path("base/" + name + "/f-two")));
    EXPECT_EQ(fixture::ReadFile(runtime.Path("moved/f-one")), "secret");
    EXPECT_TRUE(std::filesystem::exists(runtime.Path("moved/f-two")));
    folder.RemoveFile("f-two");
    EXPECT_FALSE(std::filesystem::exists(runtime.Path("moved/f-two")));
}

TEST(PrivateFolderSwap, ThroughTheRealUnlockNothingIsWrittenWhereALinkPoints) {
    fixture::TempDir runtime;
    fixture::TempDir trap;
    fixture::ScopedRuntimeDir scoped(runtime.path());
    ProtectedBackup backup(ManifestKind::Db);
    ASSERT_TRUE(backup.ok());
    fixture::DevicePtr device = backup.Listed();
    DataRecoveryService* service = CreateDataRecoveryService();
    ASSERT_EQ(service->UnlockBackup(device.get(), backup.options().password.c_str()), 0);
    const std::vector<std::string> made = PrivateFoldersIn(runtime.path());
    ASSERT_EQ(made.size(), 1u);
    ASSERT_EQ(rename(made[0].c_str(), runtime.Path("moved").c_str()), 0);
    ASSERT_EQ(symlink(trap.path().c_str(), made[0].c_str()), 0);
    service->AnalyzeBackup(device.get());
    PlistPtr contacts(service->GetContentList(device.get(), CT_CONTACT));
    EXPECT_TRUE(std::filesystem::is_empty(trap.path())) << "no plaintext where the link points";
    EXPECT_FALSE(std::filesystem::is_empty(runtime.Path("moved")));
    contacts.reset();
    device.reset();
    FreeiDeviceBackupService(service);
    EXPECT_TRUE(std::filesystem::is_empty(trap.path()));
}

// Each of the four signals, from a process that has read a protected backup.
TEST(PrivateFolderSignals, EachEndingSignalRemovesThePlaintextAndEndsAsTheSignalWould) {
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "ThreadSanitizer takes the signals over: a child cannot end as the signal "
                    "would";
#endif
    fixture::TempDir runtime;
    fixture::ScopedRuntimeDir scoped(runtime.path());
    ProtectedBackup backup(ManifestKind::Mbdb);
    ASSERT_TRUE(backup.ok());
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        SCOPED_TRACE(strsignal(signal));
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // No core file for SIGQUIT.
            struct rlimit none = {0, 0};
            setrlimit(RLIMIT_CORE, &none);
            static BackupDevice* held = nullptr;
            held = backup.Listed().release();
            DataRecoveryService* service = CreateDataRecoveryService();
            if (service->UnlockBackup(held, backup.options().password.c_str()) != 0 ||
                service->AnalyzeBackup(held) != 1) {
                _exit(3);
            }
            PlistPtr list(service->GetContentList(held, CT_CONTACT));
            if (PrivateFoldersIn(runtime.path()).size() != 1) _exit(4);
            raise(signal);
            _exit(5);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "exit " << WEXITSTATUS(status);
        EXPECT_EQ(WTERMSIG(status), signal);
        EXPECT_TRUE(PrivateFoldersIn(runtime.path()).empty());
    }
}

TEST(PrivateFolderSignals, RemovePrivateFoldersEmptiesEveryFolderAtOnce) {
    fixture::TempDir runtime;
    fixture::ScopedRuntimeDir scoped(runtime.path());
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The program's forced exit: tasks still running, no destructor will run.
        auto* first = new PrivateFolder;
        auto* second = new PrivateFolder;
        const bool made =
            !first->Path().empty() && !second->Path().empty() && first->CreateFile("f-1") >= 0;
        RemovePrivateFolders();
        _exit(made ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(PrivateFoldersIn(runtime.path()).empty());
}

}  // namespace
