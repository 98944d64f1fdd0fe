/*
 * libFuzzer target for every SQLite file a backup brings. The first input byte picks one
 * of the eleven device databases or Manifest.db itself, the rest becomes that file in a
 * scratch Manifest.db backup that lists all of them; then the backup is analysed and all
 * eleven content lists are read (every text of them read back with the plist library's
 * plain getters) and freed. The chosen file is put back as it was after each input.
 */
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/quarn_handles.h"
#include "fixture/fuzz_database_layout.h"
#include "fixture/plist_text.h"
#include "scratch_folder.h"
#include "service/backup_analysis.h"

namespace {

using Layout = fixture::FuzzDatabaseLayout;

const ScratchFolder& Folder() {
    static const ScratchFolder folder("sqlite_fuzz_");
    return folder;
}
std::string gManifest;  // the valid Manifest.db, put back after inputs that replace it

// The backup file of a database, inside the folder.
std::string StoredName(size_t index) {
    const std::string id = Layout::IdOf(index);
    return id.substr(0, 2) + "/" + id;
}

std::string ReadAll(const std::string& path) {
    std::string bytes;
    FilePtr file(fopen(path.c_str(), "rb"));
    if (!file) return bytes;
    char chunk[4096];
    size_t got = 0;
    while ((got = fread(chunk, 1, sizeof chunk, file.get())) > 0) bytes.append(chunk, got);
    return bytes;
}

void WriteManifest() {
    sqlite3* raw = nullptr;
    if (sqlite3_open((Folder().path() + "Manifest.db").c_str(), &raw) != SQLITE_OK) abort();
    SqlitePtr db(raw);
    std::string sql =
        "CREATE TABLE Files (fileID TEXT PRIMARY KEY, domain TEXT, relativePath TEXT, flags "
        "INTEGER, file BLOB);";
    for (size_t i = 0; i < Layout::kDatabaseCount; ++i) {
        sql += "INSERT INTO Files VALUES ('" + Layout::IdOf(i) + "','HomeDomain','" +
               Layout::kDatabases[i] + "',1,NULL);";
    }
    if (sqlite3_exec(db.get(), sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    for (size_t i = 0; i < Layout::kDatabaseCount; ++i) {
        mkdir((Folder().path() + Layout::IdOf(i).substr(0, 2)).c_str(), 0700);
        Folder().Write(StoredName(i), "", 0);
    }
    WriteManifest();
    gManifest = ReadAll(Folder().path() + "Manifest.db");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const size_t target = data[0] % (Layout::kDatabaseCount + 1);
    const std::string name = target < Layout::kDatabaseCount ? StoredName(target) : "Manifest.db";
    Folder().Write(name, data + 1, size - 1);

    auto* device = static_cast<BackupDevice*>(calloc(1, sizeof(BackupDevice)));
    device->backupPath = strdup(Folder().path().c_str());
    device->manifestKind = 1;
    AnalyzeBackup(device);
    for (int type = CT_CALL_HISTORY; type <= CT_PHOTO; ++type) {
        PlistPtr list(GetContentList(device, static_cast<iDeviceContentType>(type)));
        if (list) fixture::AllStrings(list.get());
    }
    FreeBackupDevice(device);

    if (target < Layout::kDatabaseCount) {
        Folder().Write(name, "", 0);
    } else {
        Folder().Write(name, gManifest.data(), gManifest.size());
    }
    return 0;
}
