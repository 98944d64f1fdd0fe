/*
 * Owning handles for the C resources the library and the program work with, so every
 * early return releases what it holds. Header-only: the program includes it too, so both
 * sides free SQLite statements, plist trees and iterators, files and malloc'd texts the
 * same way.
 */
#ifndef QUARN_QUARN_HANDLES_H
#define QUARN_QUARN_HANDLES_H

#include <plist/plist.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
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

struct StatementFinalizer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using StatementPtr = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

struct BlobCloser {
    void operator()(sqlite3_blob* blob) const { sqlite3_blob_close(blob); }
};
using BlobPtr = std::unique_ptr<sqlite3_blob, BlobCloser>;

// A block from malloc: the texts of the support routines and libplist's iterators and
// string copies.
struct MallocFreer {
    void operator()(void* block) const { std::free(block); }
};
using MallocText = std::unique_ptr<char, MallocFreer>;
using PlistIterPtr = std::unique_ptr<void, MallocFreer>;

#endif
