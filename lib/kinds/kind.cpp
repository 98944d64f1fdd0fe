#include "kind.h"

#include <sqlite3.h>

#include <cstdlib>

std::vector<std::string> Kind::DatabasePaths(const BackupDevice* device, MbdbKey mbdbKey,
                                             ManifestDbKey dbKey) {
    std::vector<std::string> paths;
    if (device == nullptr || device->manifest == nullptr) return paths;
    const std::vector<std::string>* keys = nullptr;
    if (device->manifestKind == 1) {
        keys = &(static_cast<const ManifestDb*>(device->manifest)->*dbKey)();
    } else if (device->manifestKind == 0) {
        keys = &(static_cast<const Mbdb*>(device->manifest)->*mbdbKey)();
    } else {
        return paths;
    }
    paths.reserve(keys->size());
    for (const std::string& id : *keys) paths.push_back(BackupFilePath(device, id));
    return paths;
}

std::string Kind::BackupFilePath(const BackupDevice* device, const std::string& fileID) {
    if (device == nullptr || device->manifest == nullptr) return "";
    if (device->manifestKind == 1) {
        std::string path = device->backupPath != nullptr ? device->backupPath : "";
        return path + fileID.substr(0, 2) + "/" + fileID;
    }
    if (device->manifestKind == 0) {
        return static_cast<const Mbdb*>(device->manifest)->GetBackupPath() + fileID;
    }
    return "";
}

bool Kind::RunQuery(sqlite3* db, const char* sql, RowCallback callback, void* context) {
    if (db == nullptr) return false;
    char* error = nullptr;
    int rc = sqlite3_exec(db, sql, callback, context, &error);
    sqlite3_free(error);
    return rc == SQLITE_OK;
}

std::string Kind::TakeText(char* text) {
    if (text == nullptr) return "";
    std::string copy(text);
    free(text);
    return copy;
}
