#include "recovery/tree_walker.h"

#include "recovery/record_codec.h"

TreeWalker::TreeWalker(const PageSource& pages)
    : pages_(pages), image_(pages.pageSize()), chain_(pages.pageSize()) {}

uint32_t TreeWalker::LocalSize(uint64_t payload, bool table) const {
    const uint64_t usable = pages_.usableSize();
    const uint64_t most = table ? usable - 35 : (usable - 12) * 64 / 255 - 23;
    if (payload <= most) return uint32_t(payload);
    const uint64_t least = (usable - 12) * 32 / 255 - 23;
    const uint64_t local = least + (payload - least) % (usable - 4);
    return uint32_t(local <= most ? local : least);
}

void TreeWalker::Walk(uint32_t root, std::vector<uint8_t>* seen, uint8_t mark,
                      const Visitor& visit) {
    std::vector<uint32_t> pending{root};
    bool table = true;
    bool first = true;
    while (!pending.empty()) {
        const uint32_t page = pending.back();
        pending.pop_back();
        if (page == 0 || page > pages_.pageCount() || page >= seen->size() || (*seen)[page] != 0)
            continue;
        if (!pages_.ReadCurrent(page, image_.data())) continue;
        BtreePage header;
        if (!header.Parse(image_.data(), pages_.usableSize(), page == 1)) continue;
        if (first) {
            table = header.table();
            first = false;
        } else if (header.table() != table) {
            continue;
        }
        (*seen)[page] = mark;
        visit(page, image_.data(), header);
        if (header.leaf()) continue;
        pending.push_back(header.rightChild());
        for (uint32_t i = header.cellCount(); i-- > 0;) {
            const uint32_t offset = header.CellOffset(image_.data(), i);
            if (offset != 0 && offset + 4 <= pages_.usableSize())
                pending.push_back(RecordCodec::Get32(image_.data() + offset));
        }
    }
}

bool TreeWalker::CellPayload(const uint8_t* image, uint32_t offset, uint8_t type,
                             Payload* payload) const {
    const uint8_t* end = image + pages_.usableSize();
    const uint8_t* p = image + offset;
    if (type == BtreePage::kInteriorTable) return false;
    if (type == BtreePage::kInteriorIndex) p += 4;
    if (p >= end) return false;
    const size_t a = RecordCodec::ReadVarint(p, end, &payload->size);
    if (a == 0) return false;
    p += a;
    payload->rowid = 0;
    if (type == BtreePage::kLeafTable) {
        uint64_t rowid = 0;
        const size_t b = RecordCodec::ReadVarint(p, end, &rowid);
        if (b == 0) return false;
        payload->rowid = int64_t(rowid);
        p += b;
    }
    const bool table = type == BtreePage::kLeafTable;
    payload->localSize = LocalSize(payload->size, table);
    payload->localOffset = uint32_t(p - image);
    const bool overflow = payload->localSize < payload->size;
    if (p + payload->localSize + (overflow ? 4 : 0) > end) return false;
    payload->overflow = overflow ? RecordCodec::Get32(p + payload->localSize) : 0;
    return true;
}

void TreeWalker::MarkChain(const Payload& payload, std::vector<uint8_t>* seen, uint8_t mark) const {
    const uint64_t chunk = pages_.usableSize() - 4;
    uint64_t left = (payload.size - payload.localSize + chunk - 1) / chunk;
    uint32_t page = payload.overflow;
    while (left-- > 0 && page != 0 && page <= pages_.pageCount() && page < seen->size() &&
           (*seen)[page] == 0) {
        (*seen)[page] = mark;
        uint32_t next = 0;
        if (!pages_.ReadCurrentLink(page, &next)) return;
        page = next;
    }
}

bool TreeWalker::ReadPayload(const uint8_t* image, const Payload& payload,
                             std::vector<uint8_t>* bytes) {
    bytes->assign(image + payload.localOffset, image + payload.localOffset + payload.localSize);
    const uint64_t chunk = pages_.usableSize() - 4;
    uint64_t remaining = payload.size - payload.localSize;
    uint64_t left = (remaining + chunk - 1) / chunk;
    uint32_t page = payload.overflow;
    while (remaining > 0) {
        if (left-- == 0 || !pages_.ReadCurrent(page, chain_.data())) return false;
        const uint64_t take = remaining < chunk ? remaining : chunk;
        bytes->insert(bytes->end(), chain_.data() + 4, chain_.data() + 4 + take);
        remaining -= take;
        page = RecordCodec::Get32(chain_.data());
    }
    return true;
}
