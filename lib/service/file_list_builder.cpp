#include "service/file_list_builder.h"

#include <ctime>
#include <system_error>
#include <thread>

#include "base/spare_cores.h"

namespace {

// Records a chunk holds: below this a thread costs more than it saves.
constexpr size_t kChunkRows = 4096;
constexpr int64_t kHour = 3600;
// Bytes a record's three texts take on most devices (domain, path and identifier).
constexpr size_t kTextBytes = 128;

const char* KindName(BackupFile::Kind kind) {
    switch (kind) {
        case BackupFile::Kind::Folder:
            return "folder";
        case BackupFile::Kind::Link:
            return "link";
        case BackupFile::Kind::File:
            break;
    }
    return "file";
}

// Writes value with width digits (leading zeros) at out; returns the end.
char* PutDigits(char* out, unsigned value, int width) {
    for (int i = width - 1; i >= 0; --i) {
        out[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    return out + width;
}

// The UTC offset the process's zone has at t, in seconds east; false when t is out of its
// range.
bool OffsetAt(int64_t t, long* offset) {
    const time_t instant = static_cast<time_t>(t);
    struct tm local;
    if (localtime_r(&instant, &local) == nullptr) return false;
    *offset = local.tm_gmtoff;
    return true;
}

// Joins the threads it holds on every way out of the scope.
struct Joiner {
    ~Joiner() {
        for (std::thread& thread : threads) thread.join();
    }
    std::vector<std::thread> threads;
};

}  // namespace

std::unique_ptr<FileListBuilder::Chunk> FileListBuilder::NewChunk() {
    auto chunk = std::make_unique<Chunk>();
    chunk->rows.reserve(kChunkRows);
    chunk->texts.reserve(kChunkRows * kTextBytes);
    return chunk;
}

// "2024-11-10T16:20:00+01:00": instants in the process's zone with its offset. The
// offset is asked of the zone once an hour of records (records of one backup cluster in
// time); an hour holding a change of offset is asked of the zone for each record.
class FileListBuilder::Times {
  public:
    plist_t Text(int64_t seconds) {
        long offset = 0;
        if (!Offset(seconds, &offset)) return nullptr;
        int64_t local = seconds + offset;
        int64_t days = local / 86400;
        int64_t clock = local % 86400;
        if (clock < 0) {
            clock += 86400;
            --days;
        }
        // Civil date of a day count since 1970 (the proleptic Gregorian calendar).
        const int64_t z = days + 719468;
        const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
        const int64_t dayOfEra = z - era * 146097;
        const int64_t yearOfEra =
            (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
        const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
        const int64_t shifted = (5 * dayOfYear + 2) / 153;
        const int64_t day = dayOfYear - (153 * shifted + 2) / 5 + 1;
        const int64_t month = shifted < 10 ? shifted + 3 : shifted - 9;
        const int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
        if (year < 1 || year > 9999) return nullptr;
        const long east = offset < 0 ? -offset : offset;
        char text[32];
        char* end = PutDigits(text, static_cast<unsigned>(year), 4);
        *end++ = '-';
        end = PutDigits(end, static_cast<unsigned>(month), 2);
        *end++ = '-';
        end = PutDigits(end, static_cast<unsigned>(day), 2);
        *end++ = 'T';
        end = PutDigits(end, static_cast<unsigned>(clock / 3600), 2);
        *end++ = ':';
        end = PutDigits(end, static_cast<unsigned>(clock / 60 % 60), 2);
        *end++ = ':';
        end = PutDigits(end, static_cast<unsigned>(clock % 60), 2);
        *end++ = offset < 0 ? '-' : '+';
        end = PutDigits(end, static_cast<unsigned>(east / 3600), 2);
        *end++ = ':';
        end = PutDigits(end, static_cast<unsigned>(east / 60 % 60), 2);
        *end = '\0';
        return plist_new_string(text);
    }

  private:
    bool Offset(int64_t seconds, long* offset) {
        const int64_t hour = seconds / kHour - (seconds % kHour < 0 ? 1 : 0);
        if (known_ && hour == hour_) {
            *offset = offset_;
            return true;
        }
        if (!OffsetAt(seconds, offset)) return false;
        long last = 0;
        // The hour's offset is kept only when it is the same at both of its ends.
        known_ = OffsetAt(hour * kHour, &offset_) && OffsetAt(hour * kHour + kHour - 1, &last) &&
                 last == offset_;
        hour_ = hour;
        return true;
    }

    bool known_ = false;
    int64_t hour_ = 0;
    long offset_ = 0;
};

FileListBuilder::FileListBuilder(bool isProtected)
    : protected_(isProtected), filling_(NewChunk()) {}

FileListBuilder::~FileListBuilder() {
    for (const std::unique_ptr<Chunk>& chunk : chunks_) {
        for (plist_t dict : chunk->dicts) plist_free(dict);
    }
}

plist_t FileListBuilder::Make(bool isProtected, const Read& read) {
    FileListBuilder builder(isProtected);
    const unsigned spare = SpareCores::Count();
    std::atomic<bool> readOk{false};
    {
        Joiner joiner;
        try {
            if (spare > 0) {
                joiner.threads.emplace_back([&builder, &read, &readOk] {
                    readOk = builder.ReadAll(read);
                    builder.Work();
                });
            }
            for (unsigned t = 1; t < spare; ++t)
                joiner.threads.emplace_back([&builder] { builder.Work(); });
        } catch (const std::system_error&) {
            // The caller does what no thread could be started for.
        }
        if (joiner.threads.empty()) readOk = builder.ReadAll(read);
        builder.Work();
    }
    return readOk ? builder.Take() : nullptr;
}

bool FileListBuilder::ReadAll(const Read& read) {
    const bool ok = read([this](const BackupFile& file) { Add(file); });
    if (!filling_->rows.empty()) Hand();
    Close();
    return ok;
}

void FileListBuilder::Add(const BackupFile& file) {
    Chunk& chunk = *filling_;
    Row row;
    row.textAt = chunk.texts.size();
    row.domainSize = static_cast<uint32_t>(file.domain.size());
    row.pathSize = static_cast<uint32_t>(file.relativePath.size());
    row.idSize = static_cast<uint32_t>(file.fileID.size());
    // Each text ends in a NUL, so that libplist takes it as it lies.
    chunk.texts.append(file.domain).push_back('\0');
    chunk.texts.append(file.relativePath).push_back('\0');
    chunk.texts.append(file.fileID).push_back('\0');
    row.kind = file.kind;
    row.size = file.size;
    row.modified = file.modified;
    row.protection = file.protection;
    chunk.rows.push_back(row);
    if (chunk.rows.size() == kChunkRows) Hand();
}

void FileListBuilder::Hand() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        chunks_.push_back(std::move(filling_));
    }
    filling_ = NewChunk();
    handed_.notify_one();
}

void FileListBuilder::Close() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        closed_ = true;
    }
    handed_.notify_all();
}

void FileListBuilder::Work() {
    for (;;) {
        Chunk* chunk = nullptr;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            handed_.wait(lock, [this] { return closed_ || next_ < chunks_.size(); });
            if (next_ == chunks_.size()) return;
            chunk = chunks_[next_++].get();
        }
        if (!failed_ && !Build(*chunk)) failed_ = true;
    }
}

plist_t FileListBuilder::Dictionary(const Chunk& chunk, const Row& row, Times& times) const {
    const char* domain = chunk.texts.data() + row.textAt;
    const char* path = domain + row.domainSize + 1;
    const char* id = path + row.pathSize + 1;
    plist_t dict = plist_new_dict();
    plist_dict_set_item(dict, "domain", plist_new_string(domain));
    plist_dict_set_item(dict, "path", plist_new_string(path));
    plist_dict_set_item(dict, "file_id", plist_new_string(id));
    plist_dict_set_item(dict, "kind", plist_new_string(KindName(row.kind)));
    plist_dict_set_item(dict, "size", plist_new_uint(row.size));
    if (row.modified > 0) {
        if (plist_t time = times.Text(row.modified)) plist_dict_set_item(dict, "modified", time);
    }
    if (protected_) plist_dict_set_item(dict, "protection", plist_new_uint(row.protection));
    return dict;
}

bool FileListBuilder::Build(Chunk& chunk) const {
    Times times;
    chunk.dicts.reserve(chunk.rows.size());
    for (const Row& row : chunk.rows) {
        plist_t dict = Dictionary(chunk, row, times);
        if (dict == nullptr) return false;
        chunk.dicts.push_back(dict);
    }
    std::vector<Row>().swap(chunk.rows);
    std::string().swap(chunk.texts);
    return true;
}

plist_t FileListBuilder::Take() {
    plist_t list = failed_ ? nullptr : plist_new_array();
    if (list == nullptr) return nullptr;
    for (const std::unique_ptr<Chunk>& chunk : chunks_) {
        for (plist_t& dict : chunk->dicts) {
            plist_array_append_item(list, dict);
            dict = nullptr;
        }
    }
    return list;
}
