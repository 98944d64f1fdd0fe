#include "recovery/btree_page.h"

#include "recovery/record_codec.h"

bool BtreePage::Parse(const uint8_t* image, uint32_t usableSize, bool firstPage) {
    headerStart_ = firstPage ? 100 : 0;
    usableSize_ = usableSize;
    const uint8_t* h = image + headerStart_;
    type_ = h[0];
    if (type_ != kInteriorIndex && type_ != kInteriorTable && type_ != kLeafIndex &&
        type_ != kLeafTable)
        return false;
    const uint32_t headerSize = leaf() ? 8 : 12;
    firstFreeblock_ = RecordCodec::Get16(h + 1);
    cellCount_ = RecordCodec::Get16(h + 3);
    contentStart_ = RecordCodec::Get16(h + 5);
    if (contentStart_ == 0) contentStart_ = 65536;
    rightChild_ = leaf() ? 0 : RecordCodec::Get32(h + 8);
    pointerEnd_ = headerStart_ + headerSize + 2 * cellCount_;
    if (pointerEnd_ > usableSize_ || contentStart_ < pointerEnd_ || contentStart_ > usableSize_)
        return false;
    if (firstFreeblock_ != 0 && (firstFreeblock_ < contentStart_ || firstFreeblock_ >= usableSize_))
        return false;
    return true;
}

uint32_t BtreePage::CellOffset(const uint8_t* image, uint32_t i) const {
    if (i >= cellCount_) return 0;
    const uint32_t offset = RecordCodec::Get16(image + headerStart_ + (leaf() ? 8 : 12) + 2 * i);
    return offset >= pointerEnd_ && offset < usableSize_ ? offset : 0;
}
