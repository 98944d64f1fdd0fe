#include "export/backup_file_index.h"

#include <ctime>

#include "base/quarn_handles.h"

namespace {

std::string Text(plist_t dict, const char* key) {
    plist_t node = plist_dict_get_item(dict, key);
    if (node == nullptr || plist_get_node_type(node) != PLIST_STRING) return std::string();
    uint64_t length = 0;
    const char* value = plist_get_string_ptr(node, &length);
    return value != nullptr ? std::string(value, length) : std::string();
}

// "2024-11-10T16:20:00+01:00" back to seconds since 1970; 0 when it is no such text.
int64_t Seconds(const std::string& iso) {
    int year, month, day, hour, minute, second, offsetHours, offsetMinutes;
    char sign;
    if (std::sscanf(iso.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c%2d:%2d", &year, &month, &day, &hour,
                    &minute, &second, &sign, &offsetHours, &offsetMinutes) != 9 ||
        (sign != '+' && sign != '-')) {
        return 0;
    }
    struct tm utc = {};
    utc.tm_year = year - 1900;
    utc.tm_mon = month - 1;
    utc.tm_mday = day;
    utc.tm_hour = hour;
    utc.tm_min = minute;
    utc.tm_sec = second;
    const int64_t offset = (offsetHours * 3600 + offsetMinutes * 60) * (sign == '-' ? -1 : 1);
    return static_cast<int64_t>(timegm(&utc)) - offset;
}

const char* const kHomePrefixes[] = {"/var/mobile/", "/private/var/mobile/", "~/"};

}  // namespace

BackupFileIndex::BackupFileIndex(plist_t list) {
    if (list == nullptr || plist_get_node_type(list) != PLIST_ARRAY) return;
    const uint32_t count = plist_array_get_size(list);
    files_.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        plist_t dict = plist_array_get_item(list, i);
        if (plist_get_node_type(dict) != PLIST_DICT || Text(dict, "kind") != "file") continue;
        File file;
        file.domain = Text(dict, "domain");
        file.path = Text(dict, "path");
        file.fileId = Text(dict, "file_id");
        plist_t size = plist_dict_get_item(dict, "size");
        if (size != nullptr && plist_get_node_type(size) == PLIST_UINT)
            plist_get_uint_val(size, &file.size);
        file.modified = Seconds(Text(dict, "modified"));
        byPath_[file.path] = files_.size();
        byId_[file.fileId] = files_.size();
        files_.push_back(std::move(file));
    }
}

const BackupFileIndex::File* BackupFileIndex::Find(const std::string& devicePath,
                                                   const std::string& sourcePath) const {
    std::vector<std::string> tries = {devicePath, "Media/" + devicePath};
    for (const char* prefix : kHomePrefixes) {
        const std::string home = prefix;
        if (devicePath.compare(0, home.size(), home) == 0)
            tries.push_back(devicePath.substr(home.size()));
    }
    for (const std::string& path : tries) {
        auto found = byPath_.find(path);
        if (!path.empty() && found != byPath_.end()) return &files_[found->second];
    }
    std::string stored = sourcePath.substr(sourcePath.rfind('/') + 1);
    if (stored.compare(0, 2, "f-") == 0) stored.erase(0, 2);
    auto found = byId_.find(stored);
    return found != byId_.end() ? &files_[found->second] : nullptr;
}
