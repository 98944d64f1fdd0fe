/*
 * Reads table-leaf cells out of page bytes that are no longer part of a live b-tree:
 *  - whole cells (payload-length varint, rowid varint, record header, body), as they lie in
 *    unallocated space, on freed pages and in older page images. A cell is accepted only
 *    when its header's serial types and the body sizes they imply add up exactly to the
 *    payload length and every value decodes (valid text, no NaN);
 *  - freed cells in freeblocks, whose first four bytes SQLite overwrote with the
 *    freeblock's next-offset and size: the lost payload length, rowid and start of the
 *    record header are rebuilt from a table's column count and types, trying every
 *    plausible header, and a record is accepted only when it fills the block exactly, ends
 *    where the stale header of the next freed cell of the block begins, or leaves a rest
 *    that is itself freed cells or at most three bytes of fragment. Cells freed one after
 *    another merge into one freeblock whose inner cells keep the headers they got when
 *    freed; those headers mark where each cell ends, which gives a lost text or blob its
 *    size and lets a record of numbers alone be read when it fills its cell exactly.
 * Index-leaf pages (the rows of a table without rowid) are read for whole cells only
 * (payload-length varint, record), with the local sizes of index cells; their freed cells
 * are not rebuilt.
 * A payload that continues on overflow pages is completed from the chain when every page
 * of it is free (not part of the live database), in range and visited once, and the last
 * page ends the chain.
 */
#ifndef QUARN_RECOVERY_CELL_CARVER_H
#define QUARN_RECOVERY_CELL_CARVER_H

#include <cstdint>
#include <map>
#include <vector>

#include "recovery/carved_cell.h"
#include "recovery/page_source.h"
#include "recovery/table_schema.h"

class CellCarver {
  public:
    // What each page of the database is now, as the engine's walk found it.
    enum Role : uint8_t {
        kUnknown = 0,
        kLiveTree,
        kLiveOverflow,
        kFreeTrunk,
        kFreeLeaf,
        kPointerMap,
    };

    // pages, tables and roles are not owned and must outlive the carver.
    CellCarver(const PageSource& pages, const std::vector<TableSchema>& tables,
               const std::vector<uint8_t>& roles);

    // Starts the work allowance of a new page image: rebuilding freed cells tries at most a
    // few readings per byte of a page, so a hostile page costs time linear in its size.
    // indexCells: the image is an index-leaf page, whose cells have no rowid.
    void NewPage(bool indexCells = false);

    // The whole cell at image[offset, limit), or false.
    bool WholeCell(const uint8_t* image, uint32_t offset, uint32_t limit, CarvedCell* cell);

    // The cells of the freeblock image[offset, offset + size). context: the table whose
    // page this is (-1: unknown, every table is tried).
    void Freeblock(const uint8_t* image, uint32_t offset, uint32_t size, int context,
                   std::vector<CarvedCell>* cells);

    // Every cell found in image[begin, end): whole cells and, in the unallocated space of a
    // b-tree page (stale true), freed cells behind the freeblock headers it keeps where it
    // swallowed a freeblock. anchors: offsets that an older cell pointer array names, whose
    // cells are kept even where a later reading overlaps them.
    void ScanRegion(const uint8_t* image, uint32_t begin, uint32_t end, int context, bool stale,
                    std::vector<CarvedCell>* cells, std::vector<uint32_t> anchors = {});

    // Whether a table accepts the types (a shorter record only in the context table,
    // whose columns may have been added after the row was written), of an index cell (index)
    // only a table without rowid, of a table cell only one with.
    bool Fits(int table, const std::vector<uint64_t>& types, bool allowShort,
              bool index = false) const;

  private:
    // Whether a rebuilt record holds a text or blob of 4 bytes or more past its first column.
    static bool HasBytes(const CarvedCell& cell);
    // Sets the freeblock being solved: size bytes at block, offset bytes into its page.
    void StartBlock(const uint8_t* block, uint32_t offset, uint32_t size);
    // Whether the block holds a stale freeblock header at at, and where it ends.
    bool StaleHeaderAt(uint32_t at, uint32_t* end) const;
    // Whether a freed cell of the block begins at at (or at is its end): a chain of stale
    // headers leads from at to the block's end.
    bool IsBoundary(uint32_t at);
    // Reads every boundary of the block into bounds_, once a block.
    void ReadBounds();
    // The first cell boundary past the cell that begins at pos (pos itself when none).
    uint32_t NextBoundary(uint32_t pos);
    bool StaleFreeblock(const uint8_t* block, uint32_t pos, uint32_t size) const;
    bool Solve(const uint8_t* block, uint32_t pos, uint32_t size, bool first, bool staleBlock,
               int context, std::map<uint32_t, bool>* failed, std::vector<CarvedCell>* cells);
    void DamagedOptions(const uint8_t* block, uint32_t pos, uint32_t size, int table,
                        std::vector<CarvedCell>* options);
    void TryDamaged(const uint8_t* block, uint32_t pos, uint32_t size, int table, uint32_t prefix,
                    uint32_t headerSize, const std::vector<uint64_t>& types,
                    std::vector<CarvedCell>* options);
    bool Finish(const std::vector<uint64_t>& types, const uint8_t* body, uint32_t bodySize,
                CarvedCell* cell);
    bool ReadOverflow(uint32_t first, uint64_t total, uint32_t local,
                      std::vector<uint8_t>* payload);
    uint32_t LocalSize(uint64_t payload) const;
    bool StrongEnough(const CarvedCell& cell, int context) const;

    const PageSource& pages_;
    const std::vector<TableSchema>& tables_;
    const std::vector<uint8_t>& roles_;
    std::vector<uint8_t> scratch_;
    std::vector<uint8_t> payload_;
    std::vector<uint64_t> types_;
    std::vector<uint64_t> readTypes_;  // DamagedOptions' serial types
    std::vector<uint64_t> choices_;    // and the types a lost one may have had
    const uint8_t* block_ = nullptr;
    uint32_t blockOffset_ = 0;
    uint32_t blockSize_ = 0;
    bool boundsRead_ = false;
    std::vector<uint32_t> bounds_;  // the block's boundaries, once NextBoundary needed them
    int64_t budget_ = 0;
    bool indexCells_ = false;
};

#endif
