#include "recovery/recovery_engine.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "recovery/record_codec.h"

namespace {

const char kFreeblock[] = "freeblock";
const char kUnallocated[] = "unallocated";
const char kFreePage[] = "free-page";
const char kOverflow[] = "overflow";
const char kWal[] = "wal";
const char kJournal[] = "journal";

// sqlite_master itself: type, name, tbl_name, rootpage, sql.
TableSchema MasterSchema() {
    TableSchema master;
    master.name = "sqlite_master";
    master.rootPage = 1;
    using A = TableSchema::Affinity;
    master.columns = {A::Text, A::Text, A::Text, A::Integer, A::Text};
    return master;
}

const std::string* TextAt(const std::vector<RecordValue>& values, size_t i) {
    if (i >= values.size() || values[i].kind != RecordValue::Kind::Text) return nullptr;
    return &values[i].bytes;
}

bool EndsInInteger(const std::vector<uint64_t>& types) {
    return RecordCodec::KindOf(types.back()) == RecordValue::Kind::Integer;
}

uint64_t Mix(uint64_t a, uint64_t b) {
    return (a ^ (b + 0x9E3779B97F4A7C15ull + (a << 6) + (a >> 2))) * 0xFF51AFD7ED558CCDull;
}

}  // namespace

RecoveryEngine::RecoveryEngine() = default;
RecoveryEngine::~RecoveryEngine() = default;

bool RecoveryEngine::Run(const std::string& path, std::vector<RecoveredRecord>* records) {
    return Run(path, path + "-wal", records);
}

bool RecoveryEngine::Run(const std::string& path, const std::string& walPath,
                         std::vector<RecoveredRecord>* records) {
    records->clear();
    pages_.reset(new PageSource);
    if (!pages_->Open(path, walPath)) return false;
    const uint32_t count = pages_->pageCount();
    roles_.assign(size_t(count) + 1, CellCarver::kUnknown);
    image_.assign(pages_->pageSize(), 0);
    current_.assign(pages_->pageSize(), 0);
    pageTables_.assign(size_t(count) + 1, -1);
    for (uint32_t page = 2; page <= count; ++page) {
        if (pages_->header().IsPointerMap(page)) roles_[page] = CellCarver::kPointerMap;
    }
    // The page holding the bytes at 1 GiB is never used by a database.
    const uint64_t lockPage = (uint64_t(1) << 30) / pages_->pageSize() + 1;
    if (lockPage <= count) roles_[size_t(lockPage)] = CellCarver::kPointerMap;

    tables_.assign(1, MasterSchema());
    carver_.reset(new CellCarver(*pages_, tables_, roles_));
    walker_.reset(new TreeWalker(*pages_));
    ReadSchema();
    AddDroppedTables();
    WalkLiveTrees();
    MarkFreelist();
    CarveFreePages();
    CarveOlderImages();

    std::vector<int> assigned(candidates_.size());
    for (size_t i = 0; i < candidates_.size(); ++i) assigned[i] = Assign(candidates_[i]);
    DropLiveRows(assigned);
    Report(assigned, records);
    return true;
}

void RecoveryEngine::ReadSchema() {
    std::vector<CarvedCell> rows;
    walker_->Walk(
        1, &roles_, CellCarver::kLiveTree,
        [this, &rows](uint32_t page, const uint8_t* image, const BtreePage& header) {
            if (!header.leaf()) return;
            masterLeaves_.push_back(page);
            std::vector<uint8_t> payload;
            for (uint32_t i = 0; i < header.cellCount(); ++i) {
                TreeWalker::Payload cell;
                const uint32_t offset = header.CellOffset(image, i);
                if (offset == 0 || !walker_->CellPayload(image, offset, header.type(), &cell))
                    continue;
                walker_->MarkChain(cell, &roles_, CellCarver::kLiveOverflow);
                if (!walker_->ReadPayload(image, cell, &payload)) continue;
                CarvedCell row;
                uint64_t headerSize = 0;
                const uint8_t* end = payload.data() + payload.size();
                const size_t c = RecordCodec::ReadVarint(payload.data(), end, &headerSize);
                std::vector<uint64_t> types;
                if (c == 0 || headerSize > payload.size() ||
                    !RecordCodec::ReadTypes(payload.data() + c, payload.data() + headerSize, 64,
                                            &types))
                    continue;
                const int64_t body = RecordCodec::BodySize(types);
                if (body < 0 || headerSize + uint64_t(body) != payload.size()) continue;
                if (!RecordCodec::DecodeBody(types, payload.data() + headerSize,
                                             pages_->header().encoding(), false, &row.values))
                    continue;
                rows.push_back(std::move(row));
            }
        });
    for (const CarvedCell& row : rows) {
        const std::vector<RecordValue>& v = row.values;
        if (v.size() < 5 || v[3].kind != RecordValue::Kind::Integer || v[3].integer <= 1 ||
            v[3].integer > int64_t(pages_->pageCount()))
            continue;
        const std::string* type = TextAt(v, 0);
        const std::string* sql = TextAt(v, 4);
        Root root{uint32_t(v[3].integer), -1};
        TableSchema schema;
        if (type != nullptr && *type == "table" && sql != nullptr &&
            TableSchema::FromSql(*sql, &schema)) {
            schema.rootPage = root.page;
            if (const std::string* name = TextAt(v, 1)) schema.name = *name;
            root.table = int(tables_.size());
            tables_.push_back(std::move(schema));
        }
        roots_.push_back(root);
    }
}

void RecoveryEngine::AddDroppedTables() {
    const size_t before = candidates_.size();
    std::unordered_set<uint32_t> masterPages(masterLeaves_.begin(), masterLeaves_.end());
    for (uint32_t page : masterLeaves_) {
        if (!pages_->ReadCurrent(page, image_.data())) continue;
        BtreePage header;
        if (!header.Parse(image_.data(), pages_->usableSize(), page == 1)) continue;
        CarveLivePage(page, image_.data(), header, 0);
    }
    for (const WalFile::Frame& frame : pages_->wal().frames()) {
        if (masterPages.count(frame.page) && pages_->ReadLogImage(frame.offset, image_.data()))
            CarveImage(image_.data(), frame.page, kWal);
    }
    for (const JournalFile::Image& old : pages_->journal().images()) {
        if (masterPages.count(old.page) && pages_->ReadJournalImage(old.offset, image_.data()))
            CarveImage(image_.data(), old.page, kJournal);
    }
    std::unordered_set<std::string> known;
    for (const TableSchema& table : tables_) known.insert(table.name + '\n' + table.sql);
    for (size_t i = before; i < candidates_.size(); ++i) {
        const CarvedCell& cell = candidates_[i].cell;
        if (!carver_->Fits(0, cell.types, false)) continue;
        const std::string* type = TextAt(cell.values, 0);
        const std::string* sql = TextAt(cell.values, 4);
        if (type == nullptr || *type != "table" || sql == nullptr) continue;
        TableSchema schema;
        if (!TableSchema::FromSql(*sql, &schema)) continue;
        if (const std::string* name = TextAt(cell.values, 1)) schema.name = *name;
        if (!known.insert(schema.name + '\n' + schema.sql).second) continue;
        schema.rootPage = 0;
        tables_.push_back(std::move(schema));
    }
}

void RecoveryEngine::WalkLiveTrees() {
    for (const Root& root : roots_) {
        walker_->Walk(root.page, &roles_, CellCarver::kLiveTree,
                      [this, &root](uint32_t page, const uint8_t* image, const BtreePage& header) {
                          if (header.type() != BtreePage::kInteriorTable) {
                              for (uint32_t i = 0; i < header.cellCount(); ++i) {
                                  TreeWalker::Payload cell;
                                  const uint32_t offset = header.CellOffset(image, i);
                                  if (offset != 0 &&
                                      walker_->CellPayload(image, offset, header.type(), &cell))
                                      walker_->MarkChain(cell, &roles_, CellCarver::kLiveOverflow);
                              }
                          }
                          const bool rows = WithoutRowid(root.table);
                          if (header.table() || rows)
                              CarveLivePage(page, image, header, root.table);
                          if (header.leaf() && root.table >= 0) pageTables_[page] = root.table;
                          if (header.type() == BtreePage::kLeafIndex && !rows)
                              NoteIndexShape(image, header);
                      });
    }
}

void RecoveryEngine::CarveLivePage(uint32_t page, const uint8_t* image, const BtreePage& header,
                                   int table) {
    // The interior pages of a table without rowid hold whole rows too: a freed one loses
    // only its child pointer to the freeblock header.
    const bool rows = header.leaf() || !header.table();
    carver_->NewPage(!header.table());
    std::vector<CarvedCell> cells;
    if (rows) {
        CarveFreeblocks(image, header, table, &cells);
        Add(&cells, kFreeblock, page, table, -1);
    }
    carver_->ScanRegion(image, header.pointerEnd(), header.contentStart(), rows ? table : -1, true,
                        &cells);
    Add(&cells, kUnallocated, page, rows ? table : -1, -1);
}

void RecoveryEngine::CarveFreeblocks(const uint8_t* image, const BtreePage& header, int context,
                                     std::vector<CarvedCell>* cells) {
    const uint32_t usable = pages_->usableSize();
    uint32_t block = header.firstFreeblock();
    // freeblock: 2-byte offset of the next (ascending, 0 at the end), 2-byte size.
    for (uint32_t steps = 0; block != 0 && steps < usable / 4; ++steps) {
        if (block < header.contentStart() || block + 4 > usable) return;
        const uint32_t next = RecordCodec::Get16(image + block);
        const uint32_t size = RecordCodec::Get16(image + block + 2);
        if (size < 4 || block + size > usable) return;
        carver_->Freeblock(image, block, size, context, cells);
        if (next != 0 && next < block + size) return;
        block = next;
    }
}

void RecoveryEngine::MarkFreelist() {
    const uint32_t count = pages_->pageCount();
    const uint32_t perTrunk = pages_->usableSize() / 4 - 2;
    uint32_t trunk = pages_->header().firstTrunk();
    for (uint32_t steps = 0; trunk != 0 && trunk <= count && steps < count; ++steps) {
        if (roles_[trunk] != CellCarver::kUnknown) return;  // a cycle or a live page
        if (!pages_->ReadCurrent(trunk, image_.data())) return;
        roles_[trunk] = CellCarver::kFreeTrunk;
        const uint32_t leaves = RecordCodec::Get32(image_.data() + 4);
        if (leaves > perTrunk) return;
        for (uint32_t i = 0; i < leaves; ++i) {
            const uint32_t leaf = RecordCodec::Get32(image_.data() + 8 + 4 * i);
            if (leaf != 0 && leaf <= count && roles_[leaf] == CellCarver::kUnknown)
                roles_[leaf] = CellCarver::kFreeLeaf;
        }
        trunk = RecordCodec::Get32(image_.data());
    }
}

void RecoveryEngine::CarveFreePages() {
    const uint32_t usable = pages_->usableSize();
    for (uint32_t page = 1; page <= pages_->pageCount(); ++page) {
        const uint8_t role = roles_[page];
        if (role != CellCarver::kFreeTrunk && role != CellCarver::kFreeLeaf &&
            role != CellCarver::kUnknown)
            continue;
        if (!pages_->ReadCurrent(page, image_.data())) continue;
        if (role != CellCarver::kFreeTrunk) {
            CarveImage(image_.data(), page, kFreePage);
            continue;
        }
        // trunk: next trunk, leaf count, leaf numbers; the rest still holds older bytes.
        carver_->NewPage();
        const uint32_t leaves = std::min(RecordCodec::Get32(image_.data() + 4), usable / 4 - 2);
        // A freed leaf page that became a trunk lost its b-tree header, but the rest of its
        // cell pointer array still names where its cells lie.
        std::vector<uint32_t> anchors;
        for (uint32_t at = 8 + 4 * leaves; at + 2 <= usable; at += 2) {
            const uint32_t pointer = RecordCodec::Get16(image_.data() + at);
            if (pointer <= at || pointer >= usable) break;
            anchors.push_back(pointer);
        }
        std::vector<CarvedCell> cells;
        carver_->ScanRegion(image_.data(), 8 + 4 * leaves, usable, -1, false, &cells, anchors);
        Add(&cells, kFreePage, page, -1, -1);
    }
}

void RecoveryEngine::CarveOlderImages() {
    const DatabaseHeader& header = pages_->header();
    // The main file's image of pages the log replaces, and pages past the database's end.
    for (uint32_t page = 1; page <= pages_->mainFilePages(); ++page) {
        const bool replaced = page <= pages_->pageCount() && pages_->InLog(page);
        if (!replaced && page <= pages_->pageCount()) continue;
        if (header.IsPointerMap(page)) continue;
        if (pages_->ReadMainPage(page, image_.data()))
            CarveImage(image_.data(), page, replaced ? kWal : kFreePage);
    }
    const auto& committed = pages_->wal().committed();
    for (const WalFile::Frame& frame : pages_->wal().frames()) {
        const auto current = committed.find(frame.page);
        if (current != committed.end() && current->second == frame.offset) continue;
        if (header.IsPointerMap(frame.page)) continue;
        if (pages_->ReadLogImage(frame.offset, image_.data()))
            CarveImage(image_.data(), frame.page, kWal);
    }
    for (const JournalFile::Image& old : pages_->journal().images()) {
        if (header.IsPointerMap(old.page)) continue;
        if (pages_->ReadJournalImage(old.offset, image_.data()))
            CarveImage(image_.data(), old.page, kJournal);
    }
}

void RecoveryEngine::CarveImage(const uint8_t* image, uint32_t page, const char* source) {
    carver_->NewPage();
    const uint32_t usable = pages_->usableSize();
    BtreePage header;
    std::vector<CarvedCell> cells;
    if (!header.Parse(image, usable, page == 1)) {
        carver_->ScanRegion(image, page == 1 ? 100 : 0, usable, -1, false, &cells);
        Add(&cells, source, page, -1, Vote(cells));
        return;
    }
    if (!header.table()) {
        CarveIndexImage(image, page, header, source);
        return;
    }
    int vote = -1;
    if (header.leaf()) {
        // Cells the page still holds byte for byte in its current image are live rows: they
        // are skipped unread, and count for the table of that page.
        const int current = CurrentCells(page);
        size_t unchanged = 0;
        for (uint32_t i = 0; i < header.cellCount(); ++i) {
            const uint32_t offset = header.CellOffset(image, i);
            if (offset == 0) continue;
            if (current >= 0 && Unchanged(image, offset)) {
                ++unchanged;
                continue;
            }
            CarvedCell cell;
            if (carver_->WholeCell(image, offset, usable, &cell)) cells.push_back(std::move(cell));
        }
        vote = Vote(cells, current, unchanged);
        CarveFreeblocks(image, header, vote, &cells);
    }
    carver_->ScanRegion(image, header.pointerEnd(), header.contentStart(), vote, true, &cells);
    Add(&cells, source, page, -1, vote);
}

void RecoveryEngine::CarveIndexImage(const uint8_t* image, uint32_t page, const BtreePage& header,
                                     const char* source) {
    // An ordinary index's records hold its columns and the rowid, and may fit a table
    // without rowid by shape alone: the cells of an older or freed index page are read as
    // that table's rows only when every cell of the page fits it and no other, and, on a
    // page that is not now that table's, when no live index has records of its length (or
    // such an index ends its records with the rowid and one of the page's does not).
    carver_->NewPage(true);
    const uint32_t usable = pages_->usableSize();
    const uint32_t child = header.leaf() ? 0 : 4;  // an interior cell's child pointer
    std::vector<CarvedCell> cells;
    for (uint32_t i = 0; i < header.cellCount(); ++i) {
        const uint32_t offset = header.CellOffset(image, i);
        CarvedCell cell;
        if (offset != 0 && offset + child < usable &&
            carver_->WholeCell(image, offset + child, usable, &cell))
            cells.push_back(std::move(cell));
    }
    CarveFreeblocks(image, header, -1, &cells);
    carver_->ScanRegion(image, header.pointerEnd(), header.contentStart(), -1, true, &cells);
    int only = -1;
    for (size_t t = 0; t < tables_.size() && !cells.empty(); ++t) {
        const bool all = std::all_of(cells.begin(), cells.end(), [this, t](const CarvedCell& cell) {
            return carver_->Fits(int(t), cell.types, false, true);
        });
        if (!all) continue;
        if (only >= 0) return;
        only = int(t);
    }
    if (only < 0) return;
    // A page that is not now the table's own may have been an ordinary index's: when a live
    // index's records have as many values as the table's, its cells prove nothing.
    const bool own = page < pageTables_.size() && pageTables_[page] == only;
    const auto shape = indexShapes_.find(tables_[size_t(only)].columns.size());
    // The index of a table with rowid ends its records with the rowid: a page with one
    // record that ends otherwise is none of its pages.
    const bool integers = std::all_of(cells.begin(), cells.end(), [](const CarvedCell& cell) {
        return EndsInInteger(cell.types);
    });
    if (!own && shape != indexShapes_.end() && (shape->second || integers)) return;
    for (CarvedCell& cell : cells) cell.table = only;
    Add(&cells, source, page, only, only);
}

void RecoveryEngine::NoteIndexShape(const uint8_t* image, const BtreePage& header) {
    TreeWalker::Payload cell;
    const uint32_t offset = header.cellCount() > 0 ? header.CellOffset(image, 0) : 0;
    if (offset == 0 || !walker_->CellPayload(image, offset, header.type(), &cell)) return;
    const uint8_t* local = image + cell.localOffset;
    uint64_t headerSize = 0;
    const size_t c = RecordCodec::ReadVarint(local, local + cell.localSize, &headerSize);
    std::vector<uint64_t> types;
    if (c == 0 || headerSize > cell.localSize ||
        !RecordCodec::ReadTypes(local + c, local + headerSize, 4096, &types) || types.empty())
        return;
    indexShapes_[types.size()] |= !EndsInInteger(types);
}

bool RecoveryEngine::WithoutRowid(int table) const {
    return table >= 0 && tables_[size_t(table)].withoutRowid;
}

uint64_t RecoveryEngine::CellHash(const uint8_t* image, uint32_t offset) const {
    TreeWalker::Payload payload;
    if (!walker_->CellPayload(image, offset, BtreePage::kLeafTable, &payload) ||
        payload.overflow != 0)
        return 0;
    const uint32_t end = payload.localOffset + payload.localSize;
    static const std::vector<uint64_t> kNoTypes;
    return RecordCodec::Hash(kNoTypes, image + offset, end - offset);
}

int RecoveryEngine::CurrentCells(uint32_t page) {
    currentCells_.clear();
    if (page >= pageTables_.size() || pageTables_[page] < 0 ||
        !pages_->ReadCurrent(page, current_.data()))
        return -1;
    BtreePage header;
    if (!header.Parse(current_.data(), pages_->usableSize(), page == 1) ||
        header.type() != BtreePage::kLeafTable)
        return -1;
    for (uint32_t i = 0; i < header.cellCount(); ++i) {
        const uint32_t offset = header.CellOffset(current_.data(), i);
        const uint64_t hash = offset == 0 ? 0 : CellHash(current_.data(), offset);
        if (hash != 0) currentCells_.push_back(hash);
    }
    std::sort(currentCells_.begin(), currentCells_.end());
    return pageTables_[page];
}

bool RecoveryEngine::Unchanged(const uint8_t* image, uint32_t offset) const {
    const uint64_t hash = CellHash(image, offset);
    return hash != 0 && std::binary_search(currentCells_.begin(), currentCells_.end(), hash);
}

int RecoveryEngine::Vote(const std::vector<CarvedCell>& cells, int extraTable,
                         size_t extraCount) const {
    int best = -1;
    size_t bestCount = 0;
    bool tie = false;
    for (size_t t = 0; t < tables_.size(); ++t) {
        size_t fitting = int(t) == extraTable ? extraCount : 0;
        for (const CarvedCell& cell : cells)
            fitting += carver_->Fits(int(t), cell.types, false, cell.index);
        if (fitting > bestCount) {
            best = int(t);
            bestCount = fitting;
            tie = false;
        } else if (fitting == bestCount && fitting > 0) {
            tie = true;
        }
    }
    return tie ? -1 : best;
}

void RecoveryEngine::Add(std::vector<CarvedCell>* cells, const char* source, uint32_t page,
                         int context, int vote) {
    for (CarvedCell& cell : *cells) {
        const char* where = cell.overflowed ? kOverflow : source;
        candidates_.push_back({std::move(cell), where, page, context, vote});
    }
    cells->clear();
}

int RecoveryEngine::Assign(const Candidate& candidate) const {
    const CarvedCell& cell = candidate.cell;
    if (cell.table >= 0) return cell.table;
    // A short index record may be an ordinary index's (a page reused by the table): the
    // rows of a table without rowid are taken whole only.
    if (candidate.context >= 0 &&
        carver_->Fits(candidate.context, cell.types, !cell.index, cell.index))
        return candidate.context;
    if (cell.index) return -1;
    int only = -1;
    bool voted = false;
    size_t fitting = 0;
    for (size_t t = 0; t < tables_.size(); ++t) {
        if (!carver_->Fits(int(t), cell.types, false, cell.index)) continue;
        ++fitting;
        only = int(t);
        voted = voted || int(t) == candidate.vote;
    }
    if (fitting == 1) return only;
    return voted ? candidate.vote : -1;
}

void RecoveryEngine::DropLiveRows(const std::vector<int>& tables) {
    live_.assign(candidates_.size(), false);
    // Per live table, sorted keys of its candidates: (rowid, record) for those read with a
    // rowid, (record) for the others. A record is compared with its own table and with
    // every live table it would fit, so that a copy of a live row whose table was left open
    // is not taken for a deleted one.
    struct Key {
        uint64_t key;
        size_t candidate;
        bool operator<(const Key& other) const { return key < other.key; }
    };
    std::vector<std::vector<Key>> byRowid(tables_.size());
    std::vector<std::vector<Key>> byRecord(tables_.size());
    for (size_t i = 0; i < candidates_.size(); ++i) {
        const CarvedCell& cell = candidates_[i].cell;
        for (size_t t = 0; t < tables_.size(); ++t) {
            if (tables_[t].rootPage == 0) continue;
            if (int(t) != tables[i] && !carver_->Fits(int(t), cell.types, true, cell.index))
                continue;
            if (cell.hasRowid) {
                byRowid[t].push_back({Mix(uint64_t(cell.rowid), cell.hash), i});
            } else {
                byRecord[t].push_back({cell.hash, i});
            }
        }
    }
    std::vector<uint8_t> seen(roles_.size(), 0);
    std::vector<uint8_t> payload;
    std::vector<uint64_t> types;
    auto mark = [this](const std::vector<Key>& keys, uint64_t key) {
        auto range = std::equal_range(keys.begin(), keys.end(), Key{key, 0});
        for (auto it = range.first; it != range.second; ++it) live_[it->candidate] = true;
    };
    for (size_t t = 0; t < tables_.size(); ++t) {
        std::vector<Key>& rowids = byRowid[t];
        std::vector<Key>& records = byRecord[t];
        if (rowids.empty() && records.empty()) continue;
        std::sort(rowids.begin(), rowids.end());
        std::sort(records.begin(), records.end());
        // Rowids of the candidates, and the leads of the bodies of those without one, so
        // that a live row no candidate can equal is skipped unread.
        std::vector<int64_t> wanted;
        wanted.reserve(rowids.size());
        for (const Key& key : rowids) wanted.push_back(candidates_[key.candidate].cell.rowid);
        std::sort(wanted.begin(), wanted.end());
        std::vector<uint64_t> leads;
        leads.reserve(records.size());
        for (const Key& key : records) leads.push_back(candidates_[key.candidate].cell.lead);
        std::sort(leads.begin(), leads.end());
        // A table without rowid holds its rows in an index b-tree, in the cells of its
        // interior pages too.
        const bool indexTree = tables_[t].withoutRowid;
        auto visit = [&](uint32_t, const uint8_t* image, const BtreePage& header) {
            if (indexTree ? header.table() : header.type() != BtreePage::kLeafTable) return;
            for (uint32_t i = 0; i < header.cellCount(); ++i) {
                TreeWalker::Payload cell;
                const uint32_t offset = header.CellOffset(image, i);
                if (offset == 0 || !walker_->CellPayload(image, offset, header.type(), &cell))
                    continue;
                const bool byItsRowid =
                    std::binary_search(wanted.begin(), wanted.end(), cell.rowid);
                bool byLead = false;
                if (!leads.empty()) {
                    uint64_t headerSize = 0;
                    const uint8_t* local = image + cell.localOffset;
                    const size_t c =
                        RecordCodec::ReadVarint(local, local + cell.localSize, &headerSize);
                    const uint64_t body = cell.size - std::min(headerSize, cell.size);
                    byLead = c == 0 || headerSize + std::min<uint64_t>(body, 8) > cell.localSize ||
                             std::binary_search(leads.begin(), leads.end(),
                                                RecordCodec::Lead(local + headerSize, body));
                }
                if (!byItsRowid && !byLead) continue;
                if (!walker_->ReadPayload(image, cell, &payload)) continue;
                uint64_t headerSize = 0;
                const uint8_t* end = payload.data() + payload.size();
                const size_t c = RecordCodec::ReadVarint(payload.data(), end, &headerSize);
                if (c == 0 || headerSize > payload.size() ||
                    !RecordCodec::ReadTypes(payload.data() + c, payload.data() + headerSize, 4096,
                                            &types))
                    continue;
                const uint64_t hash = RecordCodec::Hash(types, payload.data() + headerSize,
                                                        payload.size() - headerSize);
                if (byItsRowid) mark(rowids, Mix(uint64_t(cell.rowid), hash));
                if (byLead) mark(records, hash);
            }
        };
        walker_->Walk(tables_[t].rootPage, &seen, 1, visit);
    }
}

void RecoveryEngine::Report(const std::vector<int>& tables, std::vector<RecoveredRecord>* records) {
    // One report per record: the first place it was found, a known rowid over an unknown.
    std::unordered_set<uint64_t> withRowid;     // (table, rowid, record) mixed
    std::unordered_set<uint64_t> known;         // hashes of records read with their rowid
    std::unordered_set<uint64_t> withoutRowid;  // (table, record) mixed
    for (const Candidate& candidate : candidates_) {
        if (candidate.cell.hasRowid) known.insert(candidate.cell.hash);
    }
    records->reserve(candidates_.size());
    withRowid.reserve(candidates_.size());
    known.reserve(candidates_.size());
    for (size_t i = 0; i < candidates_.size(); ++i) {
        if (live_[i]) continue;
        Candidate& candidate = candidates_[i];
        CarvedCell& cell = candidate.cell;
        const int t = tables[i];
        if (cell.index && t < 0) continue;  // an index's record, no table's row
        if (cell.hasRowid) {
            if (!withRowid.insert(Mix(Mix(uint64_t(t + 1), uint64_t(cell.rowid)), cell.hash))
                     .second)
                continue;
        } else {
            if (known.count(cell.hash) != 0) continue;
            if (!withoutRowid.insert(Mix(uint64_t(t + 1), cell.hash)).second) continue;
        }
        RecoveredRecord record;
        record.values = std::move(cell.values);
        if (t >= 0) {
            const TableSchema& schema = tables_[size_t(t)];
            record.table = schema.name;
            record.values.resize(schema.columns.size());
            if (cell.hasRowid && schema.rowidColumn >= 0) {
                RecordValue& alias = record.values[size_t(schema.rowidColumn)];
                alias.kind = RecordValue::Kind::Integer;
                alias.integer = cell.rowid;
            }
            if (schema.withoutRowid) {
                std::vector<RecordValue> declared(record.values.size());
                for (size_t c = 0; c < schema.declared.size(); ++c)
                    declared[schema.declared[c]] = std::move(record.values[c]);
                record.values = std::move(declared);
            }
        }
        record.hasRowid = cell.hasRowid;
        record.rowid = cell.rowid;
        record.source = candidate.source;
        record.page = candidate.page;
        records->push_back(std::move(record));
    }
}
