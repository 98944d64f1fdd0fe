#include "recovery/cell_carver.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>

#include "recovery/record_codec.h"

namespace {

const int kWeak = -2;  // a cell too plain to report

size_t VarintLength(uint64_t value) {
    size_t length = 1;
    while (length < 9 && value >= (uint64_t(1) << (7 * length))) ++length;
    return length;
}

// The fixed-size serial types a lost first column may have had: none but NULL for a rowid
// alias, every fixed-size type for a number. A lost text or blob takes its size from where
// the cell ends instead.
void LostTypeChoices(const TableSchema& table, std::vector<uint64_t>* choices) {
    for (uint64_t type = 0; type <= 9; ++type) {
        if (table.Accepts(0, RecordCodec::KindOf(type))) choices->push_back(type);
    }
}

}  // namespace

CellCarver::CellCarver(const PageSource& pages, const std::vector<TableSchema>& tables,
                       const std::vector<uint8_t>& roles)
    : pages_(pages), tables_(tables), roles_(roles), scratch_(pages.pageSize()) {
    NewPage();
}

void CellCarver::NewPage(bool indexCells) {
    budget_ = int64_t(pages_.usableSize()) * 4;
    indexCells_ = indexCells;
}

uint32_t CellCarver::LocalSize(uint64_t payload) const {
    const uint64_t usable = pages_.usableSize();
    // An index cell keeps less of its payload on its page than a table-leaf cell.
    const uint64_t most = indexCells_ ? (usable - 12) * 64 / 255 - 23 : usable - 35;
    if (payload <= most) return uint32_t(payload);
    const uint64_t least = (usable - 12) * 32 / 255 - 23;
    const uint64_t local = least + (payload - least) % (usable - 4);
    return uint32_t(local <= most ? local : least);
}

bool CellCarver::Fits(int table, const std::vector<uint64_t>& types, bool allowShort,
                      bool index) const {
    if (table < 0 || size_t(table) >= tables_.size()) return false;
    const TableSchema& schema = tables_[size_t(table)];
    if (schema.withoutRowid != index) return false;
    const size_t count = types.size();
    if (count == 0 || count > schema.columns.size()) return false;
    if (count < schema.columns.size() && !allowShort) return false;
    for (size_t i = 0; i < count; ++i) {
        if (!schema.Accepts(i, RecordCodec::KindOf(types[i]))) return false;
    }
    return true;
}

bool CellCarver::Finish(const std::vector<uint64_t>& types, const uint8_t* body, uint32_t bodySize,
                        CarvedCell* cell) {
    if (bodySize == 0 ||
        !RecordCodec::DecodeBody(types, body, pages_.header().encoding(), true, &cell->values))
        return false;
    // Zeroed bytes (secure deletion, cleared pages) read as records of NULLs, zeros and
    // empty texts; such a record, or one without a body, tells nothing and is far likelier
    // a phantom than a row.
    bool empty = true;
    for (const RecordValue& value : cell->values) {
        switch (value.kind) {
            case RecordValue::Kind::Null:
                break;
            case RecordValue::Kind::Integer:
                empty = empty && value.integer == 0;
                break;
            case RecordValue::Kind::Real:
                empty = empty && value.real == 0;
                break;
            case RecordValue::Kind::Text:
            case RecordValue::Kind::Blob:
                empty = empty && value.bytes.find_first_not_of('\0') == std::string::npos;
                break;
        }
    }
    if (empty) return false;
    cell->types = types;
    cell->hash = RecordCodec::Hash(types, body, bodySize);
    cell->lead = RecordCodec::Lead(body, bodySize);
    return true;
}

bool CellCarver::ReadOverflow(uint32_t first, uint64_t total, uint32_t local,
                              std::vector<uint8_t>* payload) {
    const uint32_t chunk = pages_.usableSize() - 4;
    uint64_t remaining = total - local;
    uint64_t pagesLeft = (remaining + chunk - 1) / chunk;
    if (pagesLeft > pages_.pageCount()) return false;
    uint32_t page = first;
    while (remaining > 0) {
        if (page == 0 || page > pages_.pageCount() || pagesLeft-- == 0) return false;
        const uint8_t role = roles_[page];
        if (role == kLiveTree || role == kLiveOverflow || role == kFreeTrunk || role == kPointerMap)
            return false;
        if (!pages_.ReadCurrent(page, scratch_.data())) return false;
        const uint32_t next = RecordCodec::Get32(scratch_.data());
        const uint32_t take = uint32_t(remaining < chunk ? remaining : chunk);
        payload->insert(payload->end(), scratch_.data() + 4, scratch_.data() + 4 + take);
        remaining -= take;
        if (remaining == 0) return next == 0;
        if (next == page) return false;
        page = next;
    }
    return true;
}

bool CellCarver::WholeCell(const uint8_t* image, uint32_t offset, uint32_t limit,
                           CarvedCell* cell) {
    const uint8_t* p = image + offset;
    const uint8_t* end = image + limit;
    uint64_t payload = 0;
    const size_t a = RecordCodec::ReadVarint(p, end, &payload);
    if (a == 0 || payload < 2 || payload > (uint64_t(1) << 30)) return false;
    uint64_t rowid = 0;
    const size_t b = indexCells_ ? 0 : RecordCodec::ReadVarint(p + a, end, &rowid);
    if (b == 0 && !indexCells_) return false;
    const uint8_t* record = p + a + b;
    const uint32_t local = LocalSize(payload);
    const bool overflow = local < payload;
    const uint64_t cellSize = a + b + local + (overflow ? 4 : 0);
    if (offset + cellSize > limit) return false;
    uint64_t headerSize = 0;
    const size_t c = RecordCodec::ReadVarint(record, record + local, &headerSize);
    if (c == 0 || headerSize < 2 || headerSize > local) return false;
    if (!RecordCodec::ReadTypes(record + c, record + headerSize, 4096, &types_) || types_.empty())
        return false;
    const int64_t body = RecordCodec::BodySize(types_);
    if (body < 0 || headerSize + uint64_t(body) != payload) return false;
    const uint8_t* bytes = record;
    if (overflow) {
        payload_.assign(record, record + local);
        if (!ReadOverflow(RecordCodec::Get32(record + local), payload, local, &payload_))
            return false;
        bytes = payload_.data();
    }
    if (!Finish(types_, bytes + headerSize, uint32_t(body), cell)) return false;
    cell->hasRowid = !indexCells_;
    cell->rowid = int64_t(rowid);
    cell->index = indexCells_;
    cell->length = uint32_t(cellSize);
    cell->overflowed = overflow;
    cell->table = -1;
    return true;
}

bool CellCarver::StrongEnough(const CarvedCell& cell, int context) const {
    if (cell.rowid < 1 && !cell.index) return false;
    if (cell.types.size() >= 4) return true;
    if (cell.types.size() < 2) return false;
    for (size_t t = 0; t < tables_.size(); ++t) {
        if (Fits(int(t), cell.types, int(t) == context && !cell.index, cell.index)) return true;
    }
    return false;
}

void CellCarver::TryDamaged(const uint8_t* block, uint32_t pos, uint32_t size, int table,
                            uint32_t prefix, uint32_t headerSize,
                            const std::vector<uint64_t>& types, std::vector<CarvedCell>* options) {
    const uint32_t avail = size - pos;
    const int64_t body = RecordCodec::BodySize(types);
    if (body < 0 || --budget_ <= 0) return;
    const uint64_t payload = headerSize + uint64_t(body);
    if (payload > pages_.usableSize() - 35) return;  // a rebuilt record never overflows
    if (VarintLength(payload) >= prefix) return;     // the rowid needs a byte of the prefix
    const uint64_t length = prefix + payload;
    if (length > avail) return;
    CarvedCell cell;
    if (!Finish(types, block + pos + prefix + headerSize, uint32_t(body), &cell)) return;
    cell.length = uint32_t(length);
    cell.table = table;
    cell.headerRead = prefix >= 4;
    options->push_back(std::move(cell));
}

void CellCarver::DamagedOptions(const uint8_t* block, uint32_t pos, uint32_t size, int table,
                                std::vector<CarvedCell>* options) {
    --budget_;
    const TableSchema& schema = tables_[size_t(table)];
    const size_t columns = schema.columns.size();
    const uint32_t avail = size - pos;
    const uint8_t* g = block + pos;
    const uint8_t* end = block + size;
    if (avail < 5 || columns + 4 > avail) return;
    std::vector<uint64_t>& types = readTypes_;

    // The record header survived whole: the prefix (payload length and rowid) took r >= 4
    // bytes, and the bytes between 4 and r are the end of the rowid's varint.
    for (uint32_t r = 4; r <= 13 && r < avail; ++r) {
        if (r > 4) {
            if (g[r - 1] & 0x80) continue;
            bool continued = true;
            for (uint32_t k = 4; k + 1 < r; ++k) continued = continued && (g[k] & 0x80);
            if (!continued) continue;
        }
        uint64_t headerSize = 0;
        const size_t c = RecordCodec::ReadVarint(g + r, end, &headerSize);
        if (c == 0 || headerSize < 2 || headerSize > avail - r) continue;
        if (!RecordCodec::ReadTypes(g + r + c, g + r + headerSize, columns, &types)) continue;
        if (!Fits(table, types, false)) continue;
        TryDamaged(block, pos, size, table, r, uint32_t(headerSize), types, options);
    }

    // Reads exactly count serial types from g + from into types after its first keep, each
    // one its column takes; their bytes go to *bytes.
    auto readTypes = [&](uint32_t from, size_t count, uint32_t* bytes, size_t keep = 0) {
        types.resize(keep);
        uint32_t at = from;
        for (size_t i = 0; i < count; ++i) {
            uint64_t type = 0;
            const size_t length = RecordCodec::ReadVarint(g + at, end, &type);
            if (length == 0 || RecordCodec::SerialSize(type) < 0 ||
                !schema.Accepts(keep + i, RecordCodec::KindOf(type)))
                return false;
            types.push_back(type);
            at += uint32_t(length);
        }
        *bytes = at - from;
        return true;
    };
    uint32_t visible = 0;

    // Prefix of 3 bytes: the one-byte header size was lost, every type is visible.
    if (readTypes(4, columns, &visible) && 1 + visible < 128 && Fits(table, types, false)) {
        TryDamaged(block, pos, size, table, 3, 1 + visible, types, options);
    }
    // Prefix of 3 bytes and a two-byte header size whose low byte survived at byte 4.
    if (g[4] < 0x80 && readTypes(5, columns, &visible)) {
        const uint32_t headerSize = 2 + visible;
        if (headerSize >= 128 && headerSize < 16384 && (headerSize & 0x7F) == g[4] &&
            Fits(table, types, false)) {
            TryDamaged(block, pos, size, table, 3, headerSize, types, options);
        }
    }
    // Prefix of 2 bytes: the header size and the first serial type were lost. The type took
    // one byte, or two whose low byte survived at byte 4 (a text or blob of 58 bytes or
    // more). A fixed-size type is tried among those the column takes; a text or blob gets
    // the size that ends the record where the cell ends (the next cell boundary).
    for (uint32_t typeBytes = 1; typeBytes <= 2 && columns >= 1; ++typeBytes) {
        if (typeBytes == 2 && g[4] >= 0x80) break;
        // types[0] is the lost type's place.
        if (!readTypes(4 + typeBytes - 1, columns - 1, &visible, 1)) continue;
        const uint32_t headerSize = 1 + typeBytes + visible;
        if (headerSize >= 128) continue;
        types[0] = 0;
        const int64_t restBody = RecordCodec::BodySize(types);
        std::vector<uint64_t>& choices = choices_;
        choices.clear();
        if (typeBytes == 1) LostTypeChoices(schema, &choices);
        // A lone text or blob would be any bytes at all.
        const bool sized = restBody >= 0 && columns >= 2 &&
                           (schema.Accepts(0, RecordValue::Kind::Text) ||
                            schema.Accepts(0, RecordValue::Kind::Blob));
        const int64_t open =
            sized ? int64_t(NextBoundary(pos)) - pos - 2 - headerSize - restBody : -1;
        if (open >= 0) {
            for (uint64_t base : {uint64_t(12), uint64_t(13)}) {
                const uint64_t type = base + 2 * uint64_t(open);
                if (!schema.Accepts(0, RecordCodec::KindOf(base)) ||
                    VarintLength(type) != typeBytes || (typeBytes == 2 && (type & 0x7F) != g[4]))
                    continue;
                choices.push_back(type);
            }
        }
        for (uint64_t choice : choices) {
            types[0] = choice;
            const size_t before = options->size();
            if (Fits(table, types, false))
                TryDamaged(block, pos, size, table, 2, headerSize, types, options);
            if (options->size() == before) continue;
            CarvedCell& cell = options->back();
            cell.guessed = schema.rowidColumn != 0;
            cell.bounded = IsBoundary(pos + cell.length);
        }
    }
}

bool CellCarver::StaleHeaderAt(uint32_t at, uint32_t* end) const {
    if (at + 4 > blockSize_) return false;
    const uint32_t next = RecordCodec::Get16(block_ + at);
    const uint32_t length = RecordCodec::Get16(block_ + at + 2);
    if (length < 4 || at + length > blockSize_) return false;
    if (next != 0 && (next < blockOffset_ + at + length || next >= pages_.usableSize()))
        return false;
    *end = at + length;
    return true;
}

bool CellCarver::IsBoundary(uint32_t at) {
    // Cells freed one after another merge into one freeblock, each keeping the header it got
    // when it was freed: its size reached the end of the block of that time, the start of a
    // cell freed before it or the end of the block now. A long chain is looked up in the
    // block's boundaries, read once, so that a hostile block costs time linear in its size.
    for (uint32_t steps = 0; steps < 64; ++steps) {
        if (at == blockSize_) return true;
        if (at < 4 || !StaleHeaderAt(at, &at)) return false;
    }
    ReadBounds();
    return std::binary_search(bounds_.begin(), bounds_.end(), at);
}

void CellCarver::ReadBounds() {
    if (boundsRead_) return;
    // Read from the end, so that each header's end is known before it is reached.
    bounds_.assign(1, blockSize_);  // descending while it is read
    for (uint32_t at = blockSize_ >= 8 ? blockSize_ - 4 : 0; at >= 4; --at) {
        uint32_t end = 0;
        if (StaleHeaderAt(at, &end) &&
            std::binary_search(bounds_.begin(), bounds_.end(), end, std::greater<uint32_t>()))
            bounds_.push_back(at);
    }
    std::reverse(bounds_.begin(), bounds_.end());
    boundsRead_ = true;
}

uint32_t CellCarver::NextBoundary(uint32_t pos) {
    ReadBounds();
    const auto next = std::upper_bound(bounds_.begin(), bounds_.end(), pos + 4);
    return next == bounds_.end() ? pos : *next;
}

void CellCarver::StartBlock(const uint8_t* block, uint32_t offset, uint32_t size) {
    block_ = block;
    blockOffset_ = offset;
    blockSize_ = size;
    boundsRead_ = false;
}

bool CellCarver::HasBytes(const CarvedCell& cell) {
    for (size_t i = 1; i < cell.values.size(); ++i) {
        const RecordValue::Kind kind = cell.values[i].kind;
        if ((kind == RecordValue::Kind::Text || kind == RecordValue::Kind::Blob) &&
            cell.values[i].bytes.size() >= 4)
            return true;
    }
    return false;
}

bool CellCarver::StaleFreeblock(const uint8_t* block, uint32_t pos, uint32_t size) const {
    if (pos + 4 > size) return false;
    const uint32_t next = RecordCodec::Get16(block + pos);
    const uint32_t length = RecordCodec::Get16(block + pos + 2);
    return length >= 4 && length <= pages_.usableSize() && next < pages_.usableSize();
}

bool CellCarver::Solve(const uint8_t* block, uint32_t pos, uint32_t size, bool first,
                       bool staleBlock, int context, std::map<uint32_t, bool>* failed,
                       std::vector<CarvedCell>* cells) {
    if (size - pos <= 3) return !first;
    if (failed->count(pos) != 0 || budget_ <= 0) return false;
    std::vector<CarvedCell> options;
    if (!first) {
        CarvedCell whole;
        if (WholeCell(block, pos, size, &whole)) options.push_back(std::move(whole));
    }
    if (context >= 0) {
        DamagedOptions(block, pos, size, context, &options);
    } else {
        for (size_t t = 0; t < tables_.size(); ++t)
            DamagedOptions(block, pos, size, int(t), &options);
    }
    // Readings rank by what follows them: the block's end or the start of the next freed
    // cell, more freed cells, a fragment of at most three bytes, or the stale header of a
    // freeblock whose cell a later cell partly overwrote. Only the best rank counts, and it
    // must give one record.
    int best = -1;
    bool found = false;
    std::vector<CarvedCell> chosen;
    for (CarvedCell& option : options) {
        std::vector<CarvedCell> rest;
        const uint32_t after = pos + option.length;
        int rank = -1;
        // A rebuilt record never spans the start of another freed cell.
        if (option.table >= 0 && !option.headerRead && NextBoundary(pos) < after) continue;
        if (after == size) {
            rank = 3;
        } else if (IsBoundary(after)) {
            // The end of a freed cell, as its successor's stale header shows: as good as the
            // block's end, whether or not that successor can be read.
            rank = 3;
            Solve(block, after, size, false, staleBlock, context, failed, &rest);
        } else if (Solve(block, after, size, false, staleBlock, context, failed, &rest)) {
            rank = rest.empty() ? 1 : 2;
        } else if (StaleFreeblock(block, after, size)) {
            rank = 0;
        }
        // A guessed type needs the strongest evidence: the block's end or cells after it, a
        // text or blob of its own record beside the guess (numbers alone fit anywhere), and
        // never in a block that only a stale header found. Any rebuilt record whose header
        // was not read whole needs such a text or blob.
        if (option.guessed && (rank < 2 || (first && staleBlock))) rank = -1;
        // Numbers alone may instead fill a freed cell of a freeblock exactly, from the start
        // of one cell to the next, and then give way to any reading with more evidence.
        const bool bounded = option.bounded && !staleBlock && (pos == 0 || IsBoundary(pos));
        const bool plain = option.table >= 0 && !option.headerRead && !HasBytes(option);
        if (plain && !bounded) rank = -1;
        if (rank < 0) continue;
        rank = 2 * rank + (plain ? 0 : 1);
        if (rank < best) continue;
        if (rank == best && found) {
            // Two readings of the same bytes: the same record in two tables of one shape
            // leaves the table open; different records mean the bytes decide nothing.
            if (chosen[0].hash != option.hash || chosen[0].length != option.length) {
                found = false;
            } else if (chosen[0].table != option.table) {
                chosen[0].table = -1;
            }
            continue;
        }
        if (rank == best) continue;  // this rank is already ambiguous
        best = rank;
        found = true;
        chosen.clear();
        chosen.push_back(std::move(option));
        chosen.insert(chosen.end(), std::make_move_iterator(rest.begin()),
                      std::make_move_iterator(rest.end()));
    }
    if (!found) {
        (*failed)[pos] = true;
        return false;
    }
    cells->insert(cells->end(), std::make_move_iterator(chosen.begin()),
                  std::make_move_iterator(chosen.end()));
    return true;
}

void CellCarver::Freeblock(const uint8_t* image, uint32_t offset, uint32_t size, int context,
                           std::vector<CarvedCell>* cells) {
    std::map<uint32_t, bool> failed;
    StartBlock(image + offset, offset, size);
    if (!indexCells_ && Solve(image + offset, 0, size, true, false, context, &failed, cells))
        return;
    // The first cell could not be rebuilt; cells freed after it may still lie whole.
    if (size > 4) ScanRegion(image, offset + 4, offset + size, context, false, cells);
}

void CellCarver::ScanRegion(const uint8_t* image, uint32_t begin, uint32_t end, int context,
                            bool stale, std::vector<CarvedCell>* cells,
                            std::vector<uint32_t> anchors) {
    std::sort(anchors.begin(), anchors.end());
    // Whole cells at every offset, and freed cells behind old freeblock headers. A stale
    // cell whose tail a later cell overwrote still parses (its header is intact) but
    // carries the later cell's bytes: where two cells overlap, the one that starts later
    // was written over the other, which is dropped; one lying wholly inside another could
    // be either, and both go.
    struct Found {
        uint32_t start;
        CarvedCell cell;
    };
    std::vector<Found> found;
    uint32_t at = begin;
    while (at + 4 <= end) {
        if (image[at] == 0) {
            // Never-written space is zeros: no cell starts with a zero byte, and a freeblock
            // header of next 0 starts at most three bytes before the bytes of its size.
            const uint8_t* nonzero =
                std::find_if(image + at, image + end, [](uint8_t byte) { return byte != 0; });
            const uint32_t skip = uint32_t(nonzero - image);
            if (skip >= at + 4) {
                at = skip - 3;
                continue;
            }
        }
        CarvedCell cell;
        if (WholeCell(image, at, end, &cell)) {
            // A weak cell is not reported, but still shows what it overwrote.
            cell.table = StrongEnough(cell, context) ? -1 : kWeak;
            found.push_back({at, std::move(cell)});
            ++at;
            continue;
        }
        const uint32_t next = RecordCodec::Get16(image + at);
        const uint32_t size = RecordCodec::Get16(image + at + 2);
        if (stale && !indexCells_ && size >= 6 && at + size <= end &&
            (next == 0 || next >= at + size)) {
            std::map<uint32_t, bool> failed;
            std::vector<CarvedCell> freed;
            StartBlock(image + at, at, size);
            if (Solve(image + at, 0, size, true, true, context, &failed, &freed)) {
                for (CarvedCell& one : freed) found.push_back({at, std::move(one)});
                at += size;
                continue;
            }
        }
        ++at;
    }
    std::vector<bool> dropped(found.size(), false);
    auto anchored = [&anchors, &found](size_t i) {
        return std::binary_search(anchors.begin(), anchors.end(), found[i].start);
    };
    for (size_t i = 0; i < found.size(); ++i) {
        const uint32_t endOfI = found[i].start + found[i].cell.length;
        for (size_t j = i + 1; j < found.size() && found[j].start < endOfI; ++j) {
            if (found[j].start == found[i].start) continue;  // cells of one freeblock
            // A weak reading inside a cell is no evidence that the cell was overwritten.
            if (found[j].cell.table == kWeak) continue;
            if (!anchored(i)) dropped[i] = true;
            if (found[j].start + found[j].cell.length <= endOfI && !anchored(j)) dropped[j] = true;
        }
    }
    for (size_t i = 0; i < found.size(); ++i) {
        if (!dropped[i] && found[i].cell.table != kWeak) cells->push_back(std::move(found[i].cell));
    }
}
