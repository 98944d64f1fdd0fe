/*
 * The list of every file of a backup as a plist array, built fast enough for backups of
 * several hundred thousand files. Making the dictionaries (libplist: thirteen nodes and
 * some forty allocations a record) costs twice reading the manifest, so the two run side
 * by side: with a spare core the manifest is read on a thread of its own, its records
 * copied in chunks of a few thousand (their texts packed in one block a chunk), while the
 * caller makes the dictionaries of each full chunk; the reader, once done, and the other
 * spare cores make them too. The caller's thread makes most of them, in the heap it uses
 * anyway. They are appended in manifest order. Times are written digit by digit, their
 * zone offset looked up once an hour of records. Every thread is joined before Make
 * returns.
 */
#ifndef QUARN_FILE_LIST_BUILDER_H
#define QUARN_FILE_LIST_BUILDER_H

#include <plist/plist.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "manifest/backup_file.h"

class FileListBuilder {
  public:
    using Visit = std::function<void(const BackupFile&)>;
    // Calls visit for every record in manifest order; false when the manifest could not
    // be read to its end.
    using Read = std::function<bool(const Visit& visit)>;

    // A new array (the caller frees it) of one dictionary per record read calls for, in
    // order, with the protection class when isProtected; null when read fails or memory
    // ran out. read runs on another thread when a spare core allows.
    static plist_t Make(bool isProtected, const Read& read);

  private:
    struct Row {
        size_t textAt;
        uint32_t domainSize, pathSize, idSize;
        BackupFile::Kind kind;
        uint64_t size;
        int64_t modified;
        uint32_t protection;
    };
    // Records in manifest order; their texts, and their dictionaries once made.
    struct Chunk {
        std::vector<Row> rows;
        std::string texts;
        std::vector<plist_t> dicts;
    };
    class Times;

    explicit FileListBuilder(bool isProtected);
    ~FileListBuilder();
    FileListBuilder(const FileListBuilder&) = delete;
    FileListBuilder& operator=(const FileListBuilder&) = delete;

    // An empty chunk with room for a full one of usual records.
    static std::unique_ptr<Chunk> NewChunk();

    // Reads every record into chunks, then closes the queue; whether read succeeded.
    bool ReadAll(const Read& read);
    // Copies one record.
    void Add(const BackupFile& file);
    // Hands the chunk being filled to the builders.
    void Hand();
    void Close();
    // Builds handed chunks until the queue is closed and none is left.
    void Work();
    plist_t Dictionary(const Chunk& chunk, const Row& row, Times& times) const;
    // Makes the chunk's dictionaries and frees its records; false when memory ran out.
    bool Build(Chunk& chunk) const;
    // The dictionaries made, in order, as one array (they move into it); null on failure.
    plist_t Take();

    bool protected_;
    std::unique_ptr<Chunk> filling_;
    std::deque<std::unique_ptr<Chunk>> chunks_;  // handed, in manifest order
    std::mutex mutex_;
    std::condition_variable handed_;
    size_t next_ = 0;  // the first handed chunk no builder has taken
    bool closed_ = false;
    std::atomic<bool> failed_{false};
};

#endif
