/*
 * Walks the live b-trees of a database through the current page images: each page of a
 * tree once (a page already seen, in this tree or another, is not entered again, so a
 * cycle or a page claimed by two trees ends there), children only within the page count,
 * and every page checked to be of its tree's kind. Also reads the payload of a live cell,
 * following its overflow chain with the same bounds.
 */
#ifndef QUARN_RECOVERY_TREE_WALKER_H
#define QUARN_RECOVERY_TREE_WALKER_H

#include <cstdint>
#include <functional>
#include <vector>

#include "recovery/btree_page.h"
#include "recovery/page_source.h"

class TreeWalker {
  public:
    // A cell's payload: where its local part lies, its total size and first overflow page.
    struct Payload {
        int64_t rowid = 0;
        uint64_t size = 0;
        uint32_t localOffset = 0;
        uint32_t localSize = 0;
        uint32_t overflow = 0;  // 0: none
    };

    using Visitor = std::function<void(uint32_t page, const uint8_t* image, const BtreePage&)>;

    // pages: not owned.
    explicit TreeWalker(const PageSource& pages);

    // Walks the tree at root (a table or an index tree, as its root page says), marking
    // each page in seen (one byte a page, 0 for unseen) with mark and calling visit on it.
    void Walk(uint32_t root, std::vector<uint8_t>* seen, uint8_t mark, const Visitor& visit);

    // The payload of the cell at offset of a page of the given type; false when it does not
    // fit the page.
    bool CellPayload(const uint8_t* image, uint32_t offset, uint8_t type, Payload* payload) const;

    // Marks the overflow chain of payload in seen with mark, stopping at a page out of range
    // or already seen.
    void MarkChain(const Payload& payload, std::vector<uint8_t>* seen, uint8_t mark) const;

    // The whole payload of a cell into bytes; false when its chain is broken.
    bool ReadPayload(const uint8_t* image, const Payload& payload, std::vector<uint8_t>* bytes);

  private:
    uint32_t LocalSize(uint64_t payload, bool table) const;

    const PageSource& pages_;
    std::vector<uint8_t> image_;
    std::vector<uint8_t> chain_;
};

#endif
