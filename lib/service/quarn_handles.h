/*
 * Owning handles for the C resources the library works with, so every early return
 * releases what it holds.
 */
#ifndef QUARN_QUARN_HANDLES_H
#define QUARN_QUARN_HANDLES_H

#include <plist/plist.h>
#include <sqlite3.h>

#include <cstdio>
#include <memory>

struct PlistDeleter {
    void operator()(plist_t node) const {
        if (node != nullptr) plist_free(node);
    }
};
using PlistPtr = std::unique_ptr<void, PlistDeleter>;

struct FileCloser {
    void operator()(FILE* file) const {
        if (file != nullptr) fclose(file);
    }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

struct SqliteCloser {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
using SqlitePtr = std::unique_ptr<sqlite3, SqliteCloser>;

#endif
