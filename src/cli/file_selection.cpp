#include "cli/file_selection.h"

#include <fnmatch.h>

#include "base/quarn_handles.h"

FileSelection::FileSelection(std::string domain, std::vector<std::string> globs,
                             std::vector<std::string> fileIds)
    : domain_(std::move(domain)),
      globs_(std::move(globs)),
      fileIds_(fileIds.begin(), fileIds.end()) {}

std::string FileSelection::Text(plist_t record, const char* key) {
    plist_t node = plist_dict_get_item(record, key);
    if (node == nullptr || plist_get_node_type(node) != PLIST_STRING) return std::string();
    char* raw = nullptr;
    plist_get_string_val(node, &raw);
    MallocText owned(raw);
    return raw != nullptr ? raw : "";
}

uint64_t FileSelection::Number(plist_t record, const char* key) {
    plist_t node = plist_dict_get_item(record, key);
    uint64_t value = 0;
    if (node != nullptr && plist_get_node_type(node) == PLIST_UINT)
        plist_get_uint_val(node, &value);
    return value;
}

bool FileSelection::Selects(plist_t record) const {
    if (!fileIds_.empty() && fileIds_.count(Text(record, "file_id")) != 0) return true;
    const bool filtered = !domain_.empty() || !globs_.empty();
    if (!filtered) return fileIds_.empty();
    if (!domain_.empty() && Text(record, "domain") != domain_) return false;
    if (globs_.empty()) return true;
    const std::string path = Text(record, "path");
    for (const std::string& glob : globs_) {
        if (fnmatch(glob.c_str(), path.c_str(), 0) == 0) return true;
    }
    return false;
}

std::vector<std::string> FileSelection::Unknown(plist_t list) const {
    std::set<std::string> missing = fileIds_;
    for (uint32_t i = 0; i < plist_array_get_size(list) && !missing.empty(); ++i) {
        missing.erase(Text(plist_array_get_item(list, i), "file_id"));
    }
    return std::vector<std::string>(missing.begin(), missing.end());
}
