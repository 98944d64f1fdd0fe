#include "cli/safe_tree.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "common/file_util.h"
#include "common/platform.h"
#include "common/string_util.h"

namespace {

// Folders kept open at once; a walk past that closes them all and starts again.
constexpr size_t kOpenFolders = 512;

std::string Escaped(unsigned char c) {
    char text[4];
    std::snprintf(text, sizeof text, "%%%02X", c);
    return text;
}

// The folder component inside parent, made when missing; never through a link.
int OpenOrMake(int parent, const std::string& name) {
    int fd = openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0 || errno != ENOENT) return fd;
    if (mkdirat(parent, name.c_str(), 0777) != 0 && errno != EEXIST) return -1;
    return openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

}  // namespace

SafeTree::~SafeTree() {
    CloseFolders();
    if (root_ >= 0) close(root_);
}

void SafeTree::CloseFolders() {
    for (const auto& entry : folders_) close(entry.second);
    folders_.clear();
}

bool SafeTree::Open(const std::string& root) {
    if (!Platform::MakeDirectories(StringUtil::FromUtf8(root))) return false;
    root_ = open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return root_ >= 0;
}

std::string SafeTree::SafeComponent(std::string_view component) {
    if (component.empty() || component == ".") return std::string();
    if (component == "..") return "%2E%2E";
    std::string safe;
    for (char c : component) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            safe += Escaped(byte);
        } else {
            safe += c;
        }
    }
    return FileUtil::FitName(safe);
}

std::vector<std::string> SafeTree::Components(std::string_view domain, std::string_view path) {
    std::vector<std::string> components;
    std::string first = SafeComponent(domain);
    if (!first.empty()) components.push_back(std::move(first));
    size_t start = 0;
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string_view::npos) slash = path.size();
        std::string safe = SafeComponent(path.substr(start, slash - start));
        if (!safe.empty()) components.push_back(std::move(safe));
        start = slash + 1;
    }
    return components;
}

std::string SafeTree::Joined(const std::vector<std::string>& components) {
    std::string joined;
    for (const std::string& component : components) {
        if (!joined.empty()) joined += '/';
        joined += component;
    }
    return joined;
}

int SafeTree::Folder(const std::vector<std::string>& components) {
    if (root_ < 0) return -1;
    if (components.empty()) return root_;
    const std::string key = Joined(components);
    auto cached = folders_.find(key);
    if (cached != folders_.end()) return cached->second;
    if (folders_.size() >= kOpenFolders) CloseFolders();
    int parent = root_;
    int fd = -1;
    for (const std::string& component : components) {
        fd = OpenOrMake(parent, component);
        if (parent != root_) close(parent);
        if (fd < 0) return -1;
        parent = fd;
    }
    folders_[key] = fd;
    return fd;
}

std::string SafeTree::PathIn(int folder, const std::string& name) {
    return "/proc/self/fd/" + std::to_string(folder) + "/" + name;
}
