/*
 * Reading the manifest of a large backup: 300,000 rows, two thirds of them files present
 * in the backup, once as Manifest.db and once as Manifest.mbdb. Each iteration times
 * AnalyzeBackup with every row read and, in the same run, a baseline that does the least any reader
 * must: the bare query of the same rows through the plain SQLite API (or the same file read and its
 * names hashed). The analysis tests no backup file, so neither does the baseline. Reported per
 * manifest kind: both times, their ratio (target: at most 1.2), and the heap bytes per manifest row
 * at the peak of the analysis and after it, counted by replacing operator new and by SQLite's own
 * memory statistics.
 *
 *     build/bin/manifest_bench --benchmark_min_time=3x
 */
#include <benchmark/benchmark.h>
#include <gcrypt.h>
#include <malloc.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "fixture/analyzed_device.h"
#include "fixture/backup_builder.h"
#include "manifest/manifest_db.h"
#include "manifest/mbdb.h"
#include "service/service.h"

// ---- heap accounting: every C++ allocation, in allocator chunk bytes ----------------

namespace {

std::atomic<int64_t> gLiveBytes{0};
std::atomic<int64_t> gPeakBytes{0};

int64_t ChunkBytes(void* p) {
    return static_cast<int64_t>(malloc_usable_size(p)) + 8;
}

void* Allocate(size_t size) {
    void* p = malloc(size == 0 ? 1 : size);
    if (p == nullptr) std::abort();
    int64_t live = gLiveBytes.fetch_add(ChunkBytes(p), std::memory_order_relaxed) + ChunkBytes(p);
    int64_t peak = gPeakBytes.load(std::memory_order_relaxed);
    while (live > peak && !gPeakBytes.compare_exchange_weak(peak, live)) {
    }
    return p;
}

void Release(void* p) {
    if (p == nullptr) return;
    gLiveBytes.fetch_sub(ChunkBytes(p), std::memory_order_relaxed);
    free(p);
}

}  // namespace

void* operator new(size_t size) {
    return Allocate(size);
}
void* operator new[](size_t size) {
    return Allocate(size);
}
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size);
}
void operator delete(void* p) noexcept {
    Release(p);
}
void operator delete[](void* p) noexcept {
    Release(p);
}
void operator delete(void* p, size_t) noexcept {
    Release(p);
}
void operator delete[](void* p, size_t) noexcept {
    Release(p);
}

namespace {

// Peak and retained heap growth of one call, C++ heap and SQLite's heap together.
struct MemoryUse {
    int64_t peak = 0;
    int64_t retained = 0;
};

template <class Fn>
MemoryUse Measure(Fn fn) {
    const int64_t liveBefore = gLiveBytes.load();
    const int64_t sqliteBefore = sqlite3_memory_used();
    gPeakBytes.store(liveBefore);
    sqlite3_memory_highwater(1);
    fn();
    MemoryUse use;
    use.peak = (gPeakBytes.load() - liveBefore) + (sqlite3_memory_highwater(0) - sqliteBefore);
    use.retained = (gLiveBytes.load() - liveBefore) + (sqlite3_memory_used() - sqliteBefore);
    return use;
}

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// ---- the generated backups -----------------------------------------------------------

constexpr int kRows = 300000;

struct Row {
    std::string domain;
    std::string relativePath;
    bool isFile;
};

// Domains and paths shaped like a real backup's: many app domains, paths of 20 to 90
// bytes, one folder per two files. Deterministic, so runs compare.
std::vector<Row> MakeRows() {
    std::vector<Row> rows;
    rows.reserve(kRows);
    uint32_t state = 2026;
    auto next = [&state]() {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    char text[160];
    for (int i = 0; i < kRows; ++i) {
        Row row;
        row.isFile = i % 3 != 2;
        uint32_t r = next();
        switch (r % 4) {
            case 0:
                row.domain = "CameraRollDomain";
                snprintf(text, sizeof text, "Media/DCIM/%03uAPPLE/IMG_%06d.JPG", 100 + r % 40, i);
                break;
            case 1:
                row.domain = "HomeDomain";
                snprintf(text, sizeof text, "Library/Caches/com.apple.cache%u/Cache.db-%u", r % 50,
                         i);
                break;
            default:
                snprintf(text, sizeof text, "AppDomain-com.vendor%u.app%u", r % 97, r % 13);
                row.domain = text;
                snprintf(text, sizeof text, "Library/Application Support/data/%08X-%04X-%04X/%u",
                         next(), r & 0xFFFF, next() & 0xFFFF, i);
                break;
        }
        row.relativePath = text;
        rows.push_back(std::move(row));
    }
    rows[0] = Row{"HomeDomain", "Library/SMS/sms.db", true};
    return rows;
}

bool Touch(const std::string& path) {
    FILE* file = fopen(path.c_str(), "wb");
    return file != nullptr && fclose(file) == 0;
}

using fixture::PutText;
using fixture::PutU16;

struct Backups {
    fixture::TempDir tmp;
    std::string dbFolder = tmp.Path("db") + "/";
    std::string mbdbFolder = tmp.Path("mbdb") + "/";
    bool ok = true;

    Backups() {
        const std::vector<Row> rows = MakeRows();
        ok = fixture::MakeDirs(dbFolder) && fixture::MakeDirs(mbdbFolder) && WriteDb(rows) &&
             WriteMbdb(rows);
    }

    bool WriteDb(const std::vector<Row>& rows) {
        static const char kHex[] = "0123456789abcdef";
        for (int i = 0; i < 256; ++i) {
            if (!fixture::MakeDirs(dbFolder + kHex[i >> 4] + kHex[i & 15])) return false;
        }
        sqlite3* db = nullptr;
        if (sqlite3_open((dbFolder + "Manifest.db").c_str(), &db) != SQLITE_OK) return false;
        sqlite3_exec(db,
                     "CREATE TABLE Files (fileID TEXT PRIMARY KEY, domain TEXT, relativePath "
                     "TEXT, flags INTEGER, file BLOB); BEGIN;",
                     nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO Files VALUES (?,?,?,?,?)", -1, &insert, nullptr);
        const std::string blob(120, '\x42');  // stands for the archived file description
        bool ok = true;
        for (const Row& row : rows) {
            const std::string id = fixture::FileIdFor(row.domain, row.relativePath);
            sqlite3_bind_text(insert, 1, id.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 2, row.domain.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 3, row.relativePath.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(insert, 4, row.isFile ? 1 : 2);
            sqlite3_bind_blob(insert, 5, blob.data(), static_cast<int>(blob.size()), SQLITE_STATIC);
            ok = ok && sqlite3_step(insert) == SQLITE_DONE;
            sqlite3_reset(insert);
            if (row.isFile) ok = ok && Touch(dbFolder + id.substr(0, 2) + "/" + id);
        }
        sqlite3_finalize(insert);
        ok = ok && sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr) == SQLITE_OK;
        sqlite3_close(db);
        return ok;
    }

    bool WriteMbdb(const std::vector<Row>& rows) {
        std::string bytes("mbdb\x05\x00", 6);
        uint32_t state = 7;
        for (const Row& row : rows) {
            PutText(bytes, row.domain);
            PutText(bytes, row.relativePath);
            PutU16(bytes, 0xFFFF);
            std::string digest;
            for (int i = 0; row.isFile && i < 20; ++i) {
                state = state * 1664525u + 1013904223u;
                digest += static_cast<char>(state >> 24);
            }
            PutText(bytes, digest);
            PutU16(bytes, 0xFFFF);
            PutU16(bytes, row.isFile ? 0100644 : 040755);
            bytes.append(37, '\0');  // inode to protection class
            bytes += '\0';           // no properties
            if (row.isFile) {
                if (!Touch(mbdbFolder + fixture::FileIdFor(row.domain, row.relativePath))) {
                    return false;
                }
            }
        }
        return fixture::WriteFile(mbdbFolder + "Manifest.mbdb", bytes);
    }
};

Backups& TheBackups() {
    static Backups backups;
    return backups;
}

bool Exists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

// ---- baselines -------------------------------------------------------------------------

// Each returns the number of rows, or with testFiles the number of rows whose backup file
// is present.
size_t BaselineDb(const std::string& folder, bool testFiles) {
    sqlite3* db = nullptr;
    std::string uri = "file:" + folder + "Manifest.db?mode=ro&immutable=1";
    sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    sqlite3_stmt* query = nullptr;
    sqlite3_prepare_v2(db, "select fileID,domain,relativePath,flags from Files", -1, &query,
                       nullptr);
    size_t present = 0;
    std::string path;
    while (sqlite3_step(query) == SQLITE_ROW) {
        const char* id = reinterpret_cast<const char*>(sqlite3_column_text(query, 0));
        benchmark::DoNotOptimize(sqlite3_column_text(query, 1));
        benchmark::DoNotOptimize(sqlite3_column_text(query, 2));
        benchmark::DoNotOptimize(sqlite3_column_int(query, 3));
        if (!testFiles) {
            ++present;
            continue;
        }
        path.assign(folder).append(id, 2).append("/").append(id);
        present += Exists(path) ? 1 : 0;
    }
    sqlite3_finalize(query);
    sqlite3_close(db);
    return present;
}

size_t BaselineMbdb(const std::string& folder, bool testFiles) {
    const std::string bytes = fixture::ReadFile(folder + "Manifest.mbdb");
    const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t end = bytes.size();
    size_t at = 6;
    size_t present = 0;
    std::string key, path;
    auto text = [&](std::string* into) {
        if (at + 2 > end) return false;
        size_t n = static_cast<size_t>(p[at] << 8 | p[at + 1]);
        at += 2;
        if (n == 0xFFFF) n = 0;
        if (at + n > end) return false;
        if (into != nullptr) into->append(bytes, at, n);
        at += n;
        return true;
    };
    static const char kHex[] = "0123456789abcdef";
    while (at < end) {
        key.clear();
        if (!text(&key)) break;
        key += '-';
        if (!text(&key) || !text(nullptr) || !text(nullptr) || !text(nullptr) || at + 40 > end) {
            break;
        }
        int properties = p[at + 39];
        at += 40;
        for (int i = 0; i < properties; ++i) {
            if (!text(nullptr) || !text(nullptr)) return present;
        }
        unsigned char digest[20];
        gcry_md_hash_buffer(GCRY_MD_SHA1, digest, key.data(), key.size());
        path = folder;
        for (unsigned char c : digest) {
            path += kHex[c >> 4];
            path += kHex[c & 15];
        }
        present += !testFiles || Exists(path) ? 1 : 0;
    }
    return present;
}

// ---- the benchmarks ----------------------------------------------------------------

// Tests every backup file, as the plain reading did.
size_t KeptRecords(const BackupDevice* device) {
    const auto* manifest = static_cast<const BackupManifest*>(device->manifest);
    size_t kept = 0;
    for (size_t i = 0; i < manifest->RecordCount(); ++i) kept += manifest->IsPresent(i) ? 1 : 0;
    return kept;
}

void RunAnalysis(benchmark::State& state, const std::string& folder, fixture::ManifestKind kind,
                 size_t (*baseline)(const std::string&, bool)) {
    if (!TheBackups().ok) {
        state.SkipWithError("could not generate the backup");
        return;
    }
    DataRecoveryService* service = CreateDataRecoveryService();
    double analysisSeconds = 0;
    double baselineSeconds = 0;
    MemoryUse memory;
    size_t kept = 0;
    size_t rows = 0;
    const size_t present = baseline(folder, true);
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        rows = baseline(folder, false);
        baselineSeconds += Seconds(start);

        fixture::DevicePtr device = fixture::ListedDevice(folder, kind);
        int result = 0;
        start = std::chrono::steady_clock::now();
        // An analysis reads the databases' records only; the rows follow when a search by
        // path first needs them, and are counted with it.
        memory = Measure([&] {
            result = service->AnalyzeBackup(device.get());
            static_cast<const BackupManifest*>(device->manifest)->RecordCount();
        });
        double elapsed = Seconds(start);
        analysisSeconds += elapsed;
        state.SetIterationTime(elapsed);
        kept = KeptRecords(device.get());
        if (result != 1 || kept != present) state.SkipWithError("analysis and baseline disagree");
    }
    FreeiDeviceBackupService(service);
    const double n = static_cast<double>(state.iterations());
    state.counters["analysis_ms"] = 1000 * analysisSeconds / n;
    state.counters["baseline_ms"] = 1000 * baselineSeconds / n;
    state.counters["ratio"] = analysisSeconds / baselineSeconds;
    state.counters["kept"] = static_cast<double>(kept);
    state.counters["peak_B_per_row"] = static_cast<double>(memory.peak) / rows;
    state.counters["kept_B_per_row"] = static_cast<double>(memory.retained) / rows;
}

void BM_AnalyzeManifestDb(benchmark::State& state) {
    RunAnalysis(state, TheBackups().dbFolder, fixture::ManifestKind::Db, &BaselineDb);
}

void BM_AnalyzeManifestMbdb(benchmark::State& state) {
    RunAnalysis(state, TheBackups().mbdbFolder, fixture::ManifestKind::Mbdb, &BaselineMbdb);
}

BENCHMARK(BM_AnalyzeManifestDb)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_AnalyzeManifestMbdb)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace

BENCHMARK_MAIN();
