/*
 * The header of one b-tree page image, checked against the page: the page type (2 interior
 * index, 5 interior table, 10 leaf index, 13 leaf table), the first freeblock, the cell
 * count, the start of the cell content area (0 standing for 65536), the fragmented bytes
 * and, on interior pages, the right-most child. The header begins at byte 100 of page 1 and
 * at byte 0 of every other page; only the first usableSize bytes of a page are its own (the
 * rest is reserved and never read as content).
 */
#ifndef QUARN_RECOVERY_BTREE_PAGE_H
#define QUARN_RECOVERY_BTREE_PAGE_H

#include <cstdint>

class BtreePage {
  public:
    enum Type : uint8_t {
        kInteriorIndex = 2,
        kInteriorTable = 5,
        kLeafIndex = 10,
        kLeafTable = 13,
    };

    // Reads the header of image (usableSize bytes belong to the page); false when the type
    // is not a b-tree page's or the cell pointer array and content start do not fit.
    bool Parse(const uint8_t* image, uint32_t usableSize, bool firstPage);

    uint8_t type() const { return type_; }
    bool leaf() const { return type_ == kLeafIndex || type_ == kLeafTable; }
    bool table() const { return type_ == kInteriorTable || type_ == kLeafTable; }
    uint32_t cellCount() const { return cellCount_; }
    uint32_t firstFreeblock() const { return firstFreeblock_; }
    uint32_t contentStart() const { return contentStart_; }
    uint32_t rightChild() const { return rightChild_; }
    // End of the cell pointer array: unallocated space runs from here to contentStart.
    uint32_t pointerEnd() const { return pointerEnd_; }

    // Offset of cell i, or 0 when the pointer lies outside [pointerEnd, usableSize).
    uint32_t CellOffset(const uint8_t* image, uint32_t i) const;

  private:
    uint8_t type_ = 0;
    uint32_t headerStart_ = 0;
    uint32_t usableSize_ = 0;
    uint32_t cellCount_ = 0;
    uint32_t firstFreeblock_ = 0;
    uint32_t contentStart_ = 0;
    uint32_t rightChild_ = 0;
    uint32_t pointerEnd_ = 0;
};

#endif
