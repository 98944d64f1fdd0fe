/*
 * Opening a backup's SQLite files. The path travels as a file: URI so that SQLite can be
 * told the file is read-only and immutable: it then takes no locks and never creates a
 * journal, -wal or -shm file, which lets it read backups on read-only media and WAL-mode
 * databases copied without their side files.
 */
#include "base/backup_database.h"

#include <cstdio>
#include <cstring>

#include "base/thread_stop.h"
#include "base/vq_tool.h"
#include "base/wal_image.h"

namespace {

// Asked by SQLite every kStopCheck steps, on the thread that runs the statement: each
// step answers to the stop of the thread taking it.
const int kStopCheck = 1000;
int StopRequested(void*) {
    return ThreadStop::Requested() ? 1 : 0;
}

// Everything but unreserved characters and "/" is percent-encoded, byte by byte, so that
// "?", "#", "%", blanks and UTF-8 in folder names reach the file system unchanged.
std::string EncodeUriPath(const std::string& path) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(path.size() * 3);
    for (unsigned char c : path) {
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                     c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
        if (plain) {
            encoded += static_cast<char>(c);
        } else {
            encoded += '%';
            encoded += kHex[c >> 4];
            encoded += kHex[c & 0x0F];
        }
    }
    return encoded;
}

}  // namespace

SqlitePtr OpenBackupDatabase(const std::string& path) {
    // SQLite would follow a link and block on a FIFO: only a regular file is opened.
    if (path.empty() || !VQIsFileExists(path.c_str())) return nullptr;
    std::string uri = "file:" + EncodeUriPath(path) + "?mode=ro&immutable=1";
    sqlite3* db = nullptr;
    // A connection is used by one thread at a time (most by the one thread that opens
    // them; a protected backup's manifest by its file lookups in turn, under their lock),
    // so the connection's own mutex (taken on every step and column read) is dropped.
    int result = sqlite3_open_v2(
        uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
    SqlitePtr handle(db);
    if (result != SQLITE_OK) return nullptr;
    sqlite3_progress_handler(db, kStopCheck, &StopRequested, nullptr);
    return handle;
}

SqlitePtr OpenBackupDatabase(const std::string& path, const std::string& walPath) {
    if (walPath.empty()) return OpenBackupDatabase(path);
    std::string image;
    bool applied = false;
    if (!WalImage::Build(path, walPath, &image, &applied)) return nullptr;
    if (!applied) return OpenBackupDatabase(path);
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) !=
        SQLITE_OK) {
        sqlite3_close(db);
        return nullptr;
    }
    SqlitePtr handle(db);
    auto* bytes = static_cast<unsigned char*>(sqlite3_malloc64(image.size()));
    if (bytes == nullptr) return nullptr;
    std::memcpy(bytes, image.data(), image.size());
    // SQLite owns the copy from here on and frees it with the connection.
    if (sqlite3_deserialize(db, "main", bytes, static_cast<sqlite3_int64>(image.size()),
                            static_cast<sqlite3_int64>(image.size()),
                            SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_READONLY) !=
        SQLITE_OK) {
        return nullptr;
    }
    sqlite3_progress_handler(db, kStopCheck, &StopRequested, nullptr);
    return handle;
}
