#include "protection/private_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>

namespace {

const char kPrefix[] = "quarn-";
const char kLock[] = "lock";
const char kNewLock[] = "lock.new";
// A folder without its lock is being made; one that stayed so this long never will be.
const time_t kUnlockedGraceSeconds = 10;
const int kTries = 16;
const int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// The live folders of this process as the signal handler sees them: plain descriptors and
// a name in fixed slots, claimed and released with atomic state changes, so that walking
// them needs no lock and no memory.
enum SlotState : int { kFree = 0, kFilling = 1, kLive = 2, kTaken = 3 };
struct Slot {
    std::atomic<int> state{kFree};
    pid_t owner = 0;  // a child made by fork inherits the table, not the folders
    int base = -1;
    int dir = -1;
    char name[64] = {};
};
const int kSlots = 32;
Slot gSlots[kSlots];

struct LinuxDirent64 {
    uint64_t ino;
    int64_t off;
    unsigned short reclen;
    unsigned char type;
    char name[1];
};

bool IsDots(const char* name) {
    return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0;
}

// Unlinks every entry of the open folder dir, walking it with getdents64 through a
// descriptor of its own (the caller's offset stays). Async-signal-safe.
void EmptyFolder(int dir) {
    const int walk = openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (walk < 0) return;
    alignas(8) char buffer[4096];
    for (;;) {
        const long got = syscall(SYS_getdents64, walk, buffer, sizeof buffer);
        if (got <= 0) break;
        for (long at = 0; at < got;) {
            const auto* entry = reinterpret_cast<const LinuxDirent64*>(buffer + at);
            at += entry->reclen;
            if (IsDots(entry->name)) continue;
            if (unlinkat(dir, entry->name, 0) != 0 && errno == EISDIR) {
                unlinkat(dir, entry->name, AT_REMOVEDIR);
            }
        }
    }
    close(walk);
}

// Empties and removes the folder name of base, open as dir. Another thread may still be
// writing a file into it, so a folder that is not empty yet is emptied again.
void RemoveFolderAt(int base, int dir, const char* name) {
    for (int i = 0; i < kTries; ++i) {
        EmptyFolder(dir);
        if (unlinkat(base, name, AT_REMOVEDIR) == 0 || errno != ENOTEMPTY) return;
    }
}

void OnSignal(int signal) {
    PrivateFolder::RemoveAllNow();
    // Ends with the signal's own action: the signal is blocked while this handler runs,
    // so it is delivered, by default, as the handler returns.
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    raise(signal);
}

// Once a folder exists: every signal of kSignals that still has its default action
// removes the folders before it ends the process. A host's own handler is left alone.
void CoverSignals() {
    static std::once_flag once;
    std::call_once(once, [] {
        for (int signal : kSignals) {
            struct sigaction old = {};
            if (sigaction(signal, nullptr, &old) != 0) continue;
            if ((old.sa_flags & SA_SIGINFO) != 0 || old.sa_handler != SIG_DFL) continue;
            struct sigaction action = {};
            action.sa_handler = &OnSignal;
            sigemptyset(&action.sa_mask);
            for (int other : kSignals) sigaddset(&action.sa_mask, other);
            sigaction(signal, &action, nullptr);
        }
        std::atexit(&PrivateFolder::RemoveAllNow);
    });
}

int Publish(int base, int dir, const std::string& name) {
    if (name.size() >= sizeof(Slot::name)) return -1;
    for (int i = 0; i < kSlots; ++i) {
        int expected = kFree;
        if (!gSlots[i].state.compare_exchange_strong(expected, kFilling)) continue;
        gSlots[i].owner = getpid();
        gSlots[i].base = base;
        gSlots[i].dir = dir;
        std::memcpy(gSlots[i].name, name.c_str(), name.size() + 1);
        gSlots[i].state.store(kLive, std::memory_order_release);
        return i;
    }
    return -1;
}

// True when the owner may close the folder's descriptors: RemoveAllNow is not using them.
bool Withdraw(int slot) {
    if (slot < 0) return true;
    int expected = kLive;
    if (!gSlots[slot].state.compare_exchange_strong(expected, kTaken)) return false;
    gSlots[slot].state.store(kFree, std::memory_order_release);
    return true;
}

std::string NonEmptyEnv(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0' ? value : "";
}

int OpenFolder(int at, const char* path) {
    return openat(at, path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// The base folder, open, when it is usable; checked again on the open descriptor, so what
// was checked is what is used.
int OpenBase(const std::string& path, bool temporary, std::string* why) {
    if (!PrivateFolder::Usable(path, temporary, why)) return -1;
    const int fd = OpenFolder(AT_FDCWD, path.c_str());
    struct stat info;
    if (fd >= 0 && fstat(fd, &info) == 0 && info.st_uid == geteuid() && (info.st_mode & 022) == 0) {
        return fd;
    }
    if (fd >= 0 && fstat(fd, &info) == 0 && temporary && (info.st_mode & S_ISVTX) != 0 &&
        (info.st_uid == 0 || info.st_uid == geteuid())) {
        return fd;
    }
    if (fd >= 0) close(fd);
    if (why != nullptr) *why += path + " changed while it was checked; ";
    return -1;
}

struct Candidate {
    std::string path;
    bool temporary;
};

std::vector<Candidate> Candidates() {
    std::vector<Candidate> candidates;
    const std::string runtime = NonEmptyEnv("XDG_RUNTIME_DIR");
    if (!runtime.empty()) candidates.push_back({runtime, false});
    const std::string temp = NonEmptyEnv("TMPDIR");
    if (!temp.empty()) candidates.push_back({temp, true});
    candidates.push_back({"/tmp", true});
    return candidates;
}

// The first usable base folder, open, with its path; -1 when there is none.
int OpenFirstBase(std::string& path, std::string* why) {
    for (const Candidate& candidate : Candidates()) {
        const int fd = OpenBase(candidate.path, candidate.temporary, why);
        if (fd < 0) continue;
        path = candidate.path;
        while (path.size() > 1 && path.back() == '/') path.pop_back();
        return fd;
    }
    return -1;
}

std::string RandomSuffix() {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    unsigned char bytes[6] = {};
    if (getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
        const uint64_t mix = static_cast<uint64_t>(std::time(nullptr)) ^
                             (uint64_t(getpid()) << 20) ^ reinterpret_cast<uintptr_t>(&bytes);
        std::memcpy(bytes, &mix, sizeof bytes);
    }
    std::string suffix;
    for (unsigned char b : bytes) suffix += kLetters[b % (sizeof kLetters - 1)];
    return suffix;
}

// Makes the lock file of the open folder dir and locks it, under a passing name first so
// that a lock file seen by RemoveStale is always a taken one. Its descriptor, or -1.
int MakeLock(int dir) {
    const int fd = openat(dir, kNewLock, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 || renameat(dir, kNewLock, dir, kLock) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Whether the folder dir (open) belongs to a process that has ended. lock receives the
// taken lock's descriptor, which the caller keeps until the folder is gone.
bool IsStale(int dir, int& lock) {
    lock = openat(dir, kLock, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (lock >= 0) {
        if (flock(lock, LOCK_EX | LOCK_NB) == 0) return true;
        close(lock);
        lock = -1;
        return false;
    }
    if (errno != ENOENT) return false;
    struct stat info;
    return fstat(dir, &info) == 0 && info.st_mtime + kUnlockedGraceSeconds < std::time(nullptr);
}

}  // namespace

PrivateFolder::~PrivateFolder() {
    if (dir_ < 0) return;
    RemoveFolderAt(base_, dir_, path_.c_str() + path_.rfind('/') + 1);
    if (!Withdraw(slot_)) return;  // RemoveAllNow holds the descriptors
    close(lock_);
    close(dir_);
    close(base_);
}

bool PrivateFolder::Usable(const std::string& path, bool temporary, std::string* why) {
    struct stat info;
    auto refuse = [&](const char* what) {
        if (why != nullptr) *why += path + " " + what + "; ";
        return false;
    };
    if (lstat(path.c_str(), &info) != 0) return refuse("does not exist");
    if (S_ISLNK(info.st_mode)) return refuse("is a symbolic link");
    if (!S_ISDIR(info.st_mode)) return refuse("is not a folder");
    const bool ours = info.st_uid == geteuid();
    if (ours && (info.st_mode & 022) == 0) return true;
    if (temporary && (info.st_mode & S_ISVTX) != 0 && (ours || info.st_uid == 0)) return true;
    if (!ours && !(temporary && info.st_uid == 0)) return refuse("belongs to another user");
    return refuse("may be written by other users");
}

std::string PrivateFolder::BaseFolder(std::string* why) {
    std::string path;
    const int fd = OpenFirstBase(path, why);
    if (fd < 0) return "";
    close(fd);
    return path;
}

const std::string& PrivateFolder::Path() {
    if (dir_ < 0 && !Make()) path_.clear();
    return path_;
}

bool PrivateFolder::Make() {
    std::string basePath;
    base_ = OpenFirstBase(basePath, nullptr);
    if (base_ < 0) return false;
    RemoveStale();
    std::string name;
    for (int i = 0; i < kTries && dir_ < 0; ++i) {
        name = kPrefix + std::to_string(getpid()) + "-" + RandomSuffix();
        if (mkdirat(base_, name.c_str(), 0700) != 0) {
            if (errno == EEXIST) continue;
            break;
        }
        dir_ = OpenFolder(base_, name.c_str());
        struct stat info;
        if (dir_ < 0 || fstat(dir_, &info) != 0 || info.st_uid != geteuid() ||
            fchmod(dir_, 0700) != 0 || (lock_ = MakeLock(dir_)) < 0) {
            if (dir_ >= 0) RemoveFolderAt(base_, dir_, name.c_str());
            if (dir_ >= 0) close(dir_);
            dir_ = -1;
            break;
        }
    }
    if (dir_ < 0) {
        close(base_);
        base_ = -1;
        return false;
    }
    CoverSignals();
    slot_ = Publish(base_, dir_, name);
    path_ = basePath + "/" + name;
    return true;
}

int PrivateFolder::CreateFile(const std::string& name) {
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == ".." ||
        name == kLock || name == kNewLock || Path().empty()) {
        return -1;
    }
    return openat(dir_, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
}

int PrivateFolder::CreateUnnamed() {
    if (Path().empty()) return -1;
    return openat(dir_, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
}

void PrivateFolder::RemoveFile(const std::string& name) {
    if (dir_ < 0 || name.empty() || name.find('/') != std::string::npos || name == kLock) return;
    unlinkat(dir_, name.c_str(), 0);
}

void PrivateFolder::RemoveStale() {
    std::string basePath;
    const int base = OpenFirstBase(basePath, nullptr);
    if (base < 0) return;
    const int walk = openat(base, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* listing = walk >= 0 ? fdopendir(walk) : nullptr;
    if (listing == nullptr) {
        if (walk >= 0) close(walk);
        close(base);
        return;
    }
    while (struct dirent* entry = readdir(listing)) {
        if (std::strncmp(entry->d_name, kPrefix, sizeof kPrefix - 1) != 0) continue;
        const int dir = OpenFolder(base, entry->d_name);
        struct stat info;
        int lock = -1;
        if (dir >= 0 && fstat(dir, &info) == 0 && info.st_uid == geteuid() && IsStale(dir, lock)) {
            RemoveFolderAt(base, dir, entry->d_name);
        }
        if (lock >= 0) close(lock);
        if (dir >= 0) close(dir);
    }
    closedir(listing);
    close(base);
}

void PrivateFolder::RemoveAllNow() {
    const pid_t self = getpid();
    for (Slot& slot : gSlots) {
        if (slot.state.load(std::memory_order_acquire) != kLive || slot.owner != self) continue;
        int expected = kLive;
        if (!slot.state.compare_exchange_strong(expected, kTaken)) continue;
        RemoveFolderAt(slot.base, slot.dir, slot.name);
    }
}
