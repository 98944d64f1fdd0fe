/*
 * Linux implementation of the platform layer. The executable path comes from
 * /proc/self/exe; the per-user folder follows the XDG base-directory rules; log lines go
 * to syslog with the identifier "kelvane".
 */
#include "common/platform.h"

#include <malloc.h>
#include <pwd.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <syslog.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <string>
#include <thread>

#include "common/string_util.h"

// Nice value of background workers: low enough that the GUI thread always gets its turn.
static const int kBackgroundNice = 10;

wxString Platform::ApplicationIdentifier() {
    return wxString("com.tarvix.kelvane");
}

wxString Platform::ExecutablePath() {
    std::string buffer(4096, '\0');
    ssize_t length = readlink("/proc/self/exe", &buffer[0], buffer.size());
    if (length <= 0 || static_cast<size_t>(length) >= buffer.size()) {
        return wxString();
    }
    buffer.resize(static_cast<size_t>(length));
    return StringUtil::FromUtf8(buffer);
}

static std::string HomeDirectory() {
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') {
        return home;
    }
    const passwd* entry = getpwuid(getuid());
    if (entry != nullptr && entry->pw_dir != nullptr && entry->pw_dir[0] == '/') {
        return entry->pw_dir;
    }
    return std::string();
}

wxString Platform::UserDataDirectory() {
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data != nullptr && data[0] == '/') {
        return StringUtil::FromUtf8(data);
    }
    std::string home = HomeDirectory();
    if (home.empty()) {
        return wxString();
    }
    return StringUtil::FromUtf8(home + "/.local/share");
}

wxString Platform::BackupRoot() {
    const std::string home = HomeDirectory();
    if (home.empty()) {
        return wxString();
    }
    return StringUtil::FromUtf8(home + "/Library/Application Support/MobileSync/Backup");
}

bool Platform::MakeDirectories(const wxString& path) {
    std::string bytes = StringUtil::ToUtf8(path);
    if (bytes.empty()) {
        return false;
    }
    for (size_t slash = bytes.find('/', 1);; slash = bytes.find('/', slash + 1)) {
        std::string part = bytes.substr(0, slash);
        if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) {
            return false;
        }
        if (slash == std::string::npos) {
            break;
        }
    }
    struct stat info;
    return stat(bytes.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

void Platform::Log(const char* format, ...) {
    openlog("kelvane", LOG_PID, LOG_USER);
    va_list arguments;
    va_start(arguments, format);
    vsyslog(LOG_NOTICE, format, arguments);
    va_end(arguments);
}

int Platform::UsableCores() {
    cpu_set_t cores;
    CPU_ZERO(&cores);
    const int count = sched_getaffinity(0, sizeof(cores), &cores) == 0
                          ? CPU_COUNT(&cores)
                          : static_cast<int>(std::thread::hardware_concurrency());
    return count > 0 ? count : 1;
}

void Platform::FreeMemoryPromptly() {
    // A size limit of 0 turns glibc's "fast bins" off; the per-thread caches still take
    // the most frequent small frees without any lock.
    mallopt(M_MXFAST, 0);
}

void Platform::LowerThreadPriority() {
    // On Linux the nice value belongs to the thread, so only this worker is lowered.
    setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), kBackgroundNice);
}
