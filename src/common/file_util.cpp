/*
 * File helpers. Names are tested with lstat(), so anything at a path makes the name
 * taken, a dangling link included: a copy must never be written through a link that
 * happens to lie in the output folder.
 */
#include "common/file_util.h"

#include <sys/stat.h>

bool FileUtil::Exists(const std::string& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

std::string FileUtil::GetNewFileName(const char* path) {
    if (path == nullptr) {
        return std::string();
    }
    const std::string original(path);
    if (!Exists(original)) {
        return original;
    }
    size_t separator = original.rfind('\\');
    if (separator == std::string::npos) {
        separator = original.rfind('/');
    }
    if (separator == std::string::npos) {
        return original;
    }
    const std::string folder = original.substr(0, separator + 1);
    const std::string name = original.substr(separator + 1);
    // A name without an extension gets its number at the end: handing back the taken name
    // would make the copy that asked for a free one overwrite or lose a recovered file.
    const size_t dot = name.rfind('.');
    const std::string base = dot == std::string::npos ? name : name.substr(0, dot);
    const std::string extension = dot == std::string::npos ? "" : name.substr(dot);
    for (int n = 1; n <= 999; ++n) {
        std::string candidate = folder + base + "(" + std::to_string(n) + ")" + extension;
        if (!Exists(candidate)) {
            return candidate;
        }
    }
    return original;
}

wxString FileUtil::ZLGetFormatSizeFromBytes(unsigned long long bytes) {
    const double k = 1.0 / 1024.0;
    const double b = static_cast<double>(bytes);
    if (b * k < 1) {
        return wxString::Format("%.1f B", b);
    }
    if (b * k * k < 1) {
        return wxString::Format("%.1f KB", b * k);
    }
    if (b * k * k * k < 1) {
        return wxString::Format("%.1f MB", b * k * k);
    }
    return wxString::Format("%.1f GB", b * k * k * k);
}

FILE* FileUtil::WXfopen(const char* path, const char* mode) {
    if (path == nullptr || mode == nullptr) {
        return nullptr;
    }
    return std::fopen(path, mode);
}

namespace {

// The longest extension kept whole when a name is shortened.
constexpr size_t kMaxExtensionBytes = 16;

// The largest cut at or below at that leaves no UTF-8 sequence in two.
size_t CharacterBoundary(const std::string& text, size_t at) {
    while (at > 0 && at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) {
        --at;
    }
    return at;
}

}  // namespace

std::string FileUtil::FitName(const std::string& name, size_t maxBytes) {
    if (name.size() <= maxBytes) return name;
    const size_t dot = name.rfind('.');
    std::string extension;
    if (dot != std::string::npos && dot > 0 && name.size() - dot <= kMaxExtensionBytes &&
        name.size() - dot < maxBytes) {
        extension = name.substr(dot);
    }
    const size_t room = maxBytes - extension.size();
    return name.substr(0, CharacterBoundary(name, room)) + extension;
}
