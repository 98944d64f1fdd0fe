#include "protection/private_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>

namespace {

const char kPrefix[] = "quarn-";

// The folders of this process that still exist. At normal exit (or when the library is
// unloaded) the ones the owners have not removed go; a program may keep its records until
// it ends. The table itself is never destroyed, so owners that go after that handler (the
// unlock registry's static table, say) can still report their removal.
class LiveFolders {
  public:
    void Add(const std::string& path) {
        std::lock_guard<std::mutex> lock(mutex_);
        paths_.insert(path);
    }
    void Remove(const std::string& path) {
        std::lock_guard<std::mutex> lock(mutex_);
        paths_.erase(path);
    }
    void RemoveAll() {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const std::string& path : paths_) PrivateFolder::RemoveTree(path);
        paths_.clear();
    }

  private:
    std::mutex mutex_;
    std::set<std::string> paths_;
};

LiveFolders& Live() {
    static LiveFolders* const live = [] {
        auto* folders = new LiveFolders;
        std::atexit([] { Live().RemoveAll(); });
        return folders;
    }();
    return *live;
}

std::string NonEmptyEnv(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0' ? value : "";
}

bool IsFolder(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The process id in "quarn-<pid>-XXXXXX", or 0 when the name is not of that form.
pid_t OwnerOf(const char* name) {
    if (std::strncmp(name, kPrefix, sizeof kPrefix - 1) != 0) return 0;
    const char* digits = name + sizeof kPrefix - 1;
    char* end = nullptr;
    errno = 0;
    const long pid = std::strtol(digits, &end, 10);
    if (end == digits || *end != '-' || errno != 0 || pid <= 0) return 0;
    return static_cast<pid_t>(pid);
}

// A zombie has ended: only its parent's wait is missing. Its state is the field after
// the command name, which is in parentheses and may itself hold ") ".
bool IsZombie(pid_t pid) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
    FILE* file = std::fopen(path, "r");
    if (file == nullptr) return false;
    char buffer[512];
    const size_t read = std::fread(buffer, 1, sizeof buffer - 1, file);
    std::fclose(file);
    buffer[read] = '\0';
    const char* close = std::strrchr(buffer, ')');
    return close != nullptr && close[1] == ' ' && close[2] == 'Z';
}

bool HasEnded(pid_t pid) {
    if (kill(pid, 0) != 0 && errno == ESRCH) return true;
    return IsZombie(pid);
}

}  // namespace

PrivateFolder::~PrivateFolder() {
    if (path_.empty()) return;
    RemoveTree(path_);
    Live().Remove(path_);
}

const std::string& PrivateFolder::Path() {
    if (!path_.empty()) return path_;
    std::string pattern = BaseFolder() + "/" + kPrefix + std::to_string(getpid()) + "-XXXXXX";
    if (mkdtemp(&pattern[0]) == nullptr) return path_;
    if (chmod(pattern.c_str(), 0700) != 0) {
        rmdir(pattern.c_str());
        return path_;
    }
    Live().Add(pattern);
    path_ = pattern;
    return path_;
}

int PrivateFolder::CreateFile(const std::string& name) {
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") {
        return -1;
    }
    const std::string& folder = Path();
    if (folder.empty()) return -1;
    return open((folder + "/" + name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                0600);
}

void PrivateFolder::RemoveFile(const std::string& name) {
    if (path_.empty() || name.empty() || name.find('/') != std::string::npos) return;
    unlink((path_ + "/" + name).c_str());
}

std::string PrivateFolder::BaseFolder() {
    const std::string runtime = NonEmptyEnv("XDG_RUNTIME_DIR");
    if (!runtime.empty() && IsFolder(runtime)) return runtime;
    const std::string temp = NonEmptyEnv("TMPDIR");
    if (!temp.empty() && IsFolder(temp)) return temp;
    return "/tmp";
}

void PrivateFolder::RemoveStale() {
    const std::string base = BaseFolder();
    DIR* dir = opendir(base.c_str());
    if (dir == nullptr) return;
    while (struct dirent* entry = readdir(dir)) {
        const pid_t owner = OwnerOf(entry->d_name);
        if (owner == 0 || owner == getpid() || !HasEnded(owner)) continue;
        const std::string path = base + "/" + entry->d_name;
        struct stat info;
        if (lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid()) {
            continue;
        }
        RemoveTree(path);
    }
    closedir(dir);
}

void PrivateFolder::RemoveTree(const std::string& path) {
    struct stat info;
    if (lstat(path.c_str(), &info) != 0) return;
    if (!S_ISDIR(info.st_mode)) {
        unlink(path.c_str());
        return;
    }
    if (DIR* dir = opendir(path.c_str())) {
        while (struct dirent* entry = readdir(dir)) {
            if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) {
                continue;
            }
            RemoveTree(path + "/" + entry->d_name);
        }
        closedir(dir);
    }
    rmdir(path.c_str());
}
