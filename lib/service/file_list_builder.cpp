#include "service/file_list_builder.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <new>
#include <system_error>
#include <thread>

#include "base/spare_cores.h"

namespace {

// Below this many records a thread costs more than it saves.
constexpr size_t kRowsPerThread = 4096;

const char* KindName(BackupFile::Kind kind) {
    switch (kind) {
        case BackupFile::Kind::Folder:
            return "folder";
        case BackupFile::Kind::Link:
            return "link";
        case BackupFile::Kind::File:
            break;
    }
    return "file";
}

// "2024-11-10T16:20:00+01:00": the instant in the process's zone with its offset.
plist_t IsoTime(int64_t seconds) {
    const time_t t = static_cast<time_t>(seconds);
    struct tm local;
    if (localtime_r(&t, &local) == nullptr) return nullptr;
    const long offset = local.tm_gmtoff;
    const long minutes = (offset < 0 ? -offset : offset) / 60;
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02ld:%02ld",
                  local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                  local.tm_min, local.tm_sec, offset < 0 ? '-' : '+', minutes / 60, minutes % 60);
    return plist_new_string(text);
}

// Joins the threads it holds on every way out of the scope.
struct Joiner {
    ~Joiner() {
        for (std::thread& thread : threads) thread.join();
    }
    std::vector<std::thread> threads;
};

}  // namespace

FileListBuilder::FileListBuilder(bool isProtected) : protected_(isProtected) {}

void FileListBuilder::Add(const BackupFile& file) {
    Row row;
    row.textAt = texts_.size();
    row.domainSize = static_cast<uint32_t>(file.domain.size());
    row.pathSize = static_cast<uint32_t>(file.relativePath.size());
    row.idSize = static_cast<uint32_t>(file.fileID.size());
    // Each text ends in a NUL, so that libplist takes it as it lies.
    texts_.append(file.domain).push_back('\0');
    texts_.append(file.relativePath).push_back('\0');
    texts_.append(file.fileID).push_back('\0');
    row.kind = file.kind;
    row.size = file.size;
    row.modified = file.modified;
    row.protection = file.protection;
    rows_.push_back(row);
}

plist_t FileListBuilder::Dictionary(const Row& row) const {
    const char* domain = texts_.data() + row.textAt;
    const char* path = domain + row.domainSize + 1;
    const char* id = path + row.pathSize + 1;
    plist_t dict = plist_new_dict();
    plist_dict_set_item(dict, "domain", plist_new_string(domain));
    plist_dict_set_item(dict, "path", plist_new_string(path));
    plist_dict_set_item(dict, "file_id", plist_new_string(id));
    plist_dict_set_item(dict, "kind", plist_new_string(KindName(row.kind)));
    plist_dict_set_item(dict, "size", plist_new_uint(row.size));
    if (row.modified > 0) {
        if (plist_t time = IsoTime(row.modified)) plist_dict_set_item(dict, "modified", time);
    }
    if (protected_) plist_dict_set_item(dict, "protection", plist_new_uint(row.protection));
    return dict;
}

bool FileListBuilder::Build(size_t begin, size_t end, std::vector<plist_t>& dicts) const {
    for (size_t i = begin; i < end; ++i) {
        dicts[i] = Dictionary(rows_[i]);
        if (dicts[i] == nullptr) return false;
    }
    return true;
}

plist_t FileListBuilder::Finish() {
    std::vector<plist_t> dicts(rows_.size(), nullptr);
    const size_t wanted = rows_.size() / kRowsPerThread;
    const size_t threads = std::min<size_t>(SpareCores::Count(), wanted > 0 ? wanted - 1 : 0);
    const size_t share = rows_.size() / (threads + 1);
    std::atomic<bool> failed{false};
    {
        Joiner joiner;
        size_t begin = 0;
        try {
            for (size_t t = 0; t < threads; ++t, begin += share) {
                joiner.threads.emplace_back([this, begin, share, &dicts, &failed] {
                    if (!Build(begin, begin + share, dicts)) failed = true;
                });
            }
        } catch (const std::system_error&) {
            // The caller makes what no thread could be started for.
        }
        if (!Build(begin, rows_.size(), dicts)) failed = true;
    }
    plist_t list = failed ? nullptr : plist_new_array();
    for (plist_t dict : dicts) {
        if (list != nullptr && dict != nullptr) {
            plist_array_append_item(list, dict);
        } else if (dict != nullptr) {
            plist_free(dict);
        }
    }
    return list;
}
