/*
 * Reads back the deleted and overwritten rows of one SQLite database file, with the
 * write-ahead log and rollback journal beside it, without writing anything and without
 * SQLite's pager for the free parts:
 *  1. the header, the log's committed state and the journal's images (PageSource);
 *  2. the live schema from the sqlite_master tree, and the CREATE TABLE texts of dropped
 *     tables carved from the free space of its pages and from their older images;
 *  3. a walk of every live b-tree, marking its pages and the overflow pages of its cells,
 *     carving the freeblocks and unallocated space of its pages;
 *  4. the freelist's trunk and leaf pages and pages nobody claims, carved whole;
 *  5. older images: log frames other than a page's current one, the main file's image of a
 *     page the log replaces, and the journal's page images (cells the current image of the
 *     same page still holds byte for byte are live rows and are not read);
 *  6. a table for each record (by column count and types, the page's own table first),
 *     one report per record found in several places, and no record equal to a live row of
 *     its table (same rowid and values), checked by a second walk of those tables that
 *     reads only the live rows whose rowid, or first body bytes, a record shares.
 * A table without rowid keeps its rows in an index b-tree: its leaf pages, and older or
 * freed index-leaf pages whose every cell fits it and no other table, are read for whole
 * index cells; an ordinary index's records are never reported.
 * Pointer-map pages and the lock-byte page are never read as records; reserved bytes at
 * the end of each page are never part of any cell. Memory: a few page buffers, five bytes
 * a page of bookkeeping and the recovered records. Time: linear in the size of the files.
 */
#ifndef QUARN_RECOVERY_RECOVERY_ENGINE_H
#define QUARN_RECOVERY_RECOVERY_ENGINE_H

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "recovery/carved_cell.h"
#include "recovery/cell_carver.h"
#include "recovery/page_source.h"
#include "recovery/recovered_record.h"
#include "recovery/table_schema.h"
#include "recovery/tree_walker.h"

class RecoveryEngine {
  public:
    RecoveryEngine();
    ~RecoveryEngine();

    // Recovers the records of the database at path into records (replacing them). False
    // when path cannot be read or is not a SQLite database; a damaged database gives what
    // can be read.
    bool Run(const std::string& path, std::vector<RecoveredRecord>* records);
    // The same with the database's log at walPath ("" for none) rather than beside it.
    bool Run(const std::string& path, const std::string& walPath,
             std::vector<RecoveredRecord>* records);

  private:
    struct Candidate {
        CarvedCell cell;
        const char* source;
        uint32_t page;
        int context;  // the table whose page held it, -1 when unknown
        int vote;     // the table most whole cells of its page image fit, -1 when none
    };
    struct Root {
        uint32_t page;
        int table;  // index in tables_, -1 for an index or a table the carver cannot use
    };

    void ReadSchema();
    void AddDroppedTables();
    void WalkLiveTrees();
    void MarkFreelist();
    void CarveFreePages();
    void CarveOlderImages();
    void CarveLivePage(uint32_t page, const uint8_t* image, const BtreePage& header, int table);
    void CarveImage(const uint8_t* image, uint32_t page, const char* source);
    // The whole cells of an index-leaf image, as rows of the one table without rowid that
    // every one of them fits.
    void CarveIndexImage(const uint8_t* image, uint32_t page, const BtreePage& header,
                         const char* source);
    bool WithoutRowid(int table) const;
    // Keeps the number of values of an ordinary index's records, read from its first cell.
    void NoteIndexShape(const uint8_t* image, const BtreePage& header);
    void CarveFreeblocks(const uint8_t* image, const BtreePage& header, int context,
                         std::vector<CarvedCell>* cells);
    void Add(std::vector<CarvedCell>* cells, const char* source, uint32_t page, int context,
             int vote);
    // The table most cells fit (counting extraCount more cells for extraTable), -1 on a tie.
    int Vote(const std::vector<CarvedCell>& cells, int extraTable = -1,
             size_t extraCount = 0) const;
    // Reads the current image of page and keeps the hashes of its cells when it is a live
    // table leaf; returns its table, or -1 (and keeps none).
    int CurrentCells(uint32_t page);
    // Whether the cell at offset of an older image lies byte for byte in the current one.
    bool Unchanged(const uint8_t* image, uint32_t offset) const;
    // A hash of a cell's bytes without overflow, 0 for a cell with overflow or out of range.
    uint64_t CellHash(const uint8_t* image, uint32_t offset) const;
    int Assign(const Candidate& candidate) const;
    void DropLiveRows(const std::vector<int>& tables);
    // Moves the reported records' values out of the candidates.
    void Report(const std::vector<int>& tables, std::vector<RecoveredRecord>* records);

    std::unique_ptr<PageSource> pages_;
    std::unique_ptr<CellCarver> carver_;
    std::unique_ptr<TreeWalker> walker_;
    std::vector<TableSchema> tables_;
    std::vector<Root> roots_;
    std::vector<uint8_t> roles_;
    std::vector<uint32_t> masterLeaves_;
    std::deque<Candidate> candidates_;  // grows without moving what it holds
    std::vector<bool> live_;            // per candidate: equal to a live row
    std::vector<uint8_t> image_;
    std::vector<uint8_t> current_;        // the current image of the page an older one shows
    std::vector<uint64_t> currentCells_;  // sorted cell hashes of current_
    std::vector<int> pageTables_;         // per page: the table of a live leaf, or -1
    // values in a record of a live ordinary index -> whether one ends in other than an integer
    std::map<size_t, bool> indexShapes_;
};

#endif
