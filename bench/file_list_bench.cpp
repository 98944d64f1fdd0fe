/*
 * Listing every file of a large backup (GetBackupFileList): 300,000 manifest rows, each
 * with the keyed archive of its file description as real backups have it, as Manifest.db
 * and as Manifest.mbdb. Each iteration times the list and, in the same run, the bare Files
 * query that reads the same columns (archive included) through the plain SQLite API, or
 * for Manifest.mbdb the bare read of the file. Reported: both times, their ratio (target
 * 1.5), the manifest's own pass without the tree (visit_ms), and the caller's plist_free
 * afterwards.
 *
 *     build/bin/file_list_bench --benchmark_repetitions=3
 */
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

#include "base/quarn_handles.h"
#include "fixture/analyzed_device.h"
#include "fixture/backup_builder.h"
#include "manifest/backup_manifest.h"
#include "service/service.h"

namespace {

constexpr uint32_t kRows = 300000;

double Seconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct Row {
    std::string domain;
    std::string path;
    bool isFile;
};

Row MakeRow(uint32_t i) {
    char text[160];
    Row row;
    row.isFile = i % 3 != 0;
    row.domain = "AppDomain-com.vendor" + std::to_string(i % 97) + ".app";
    std::snprintf(text, sizeof text, "Library/Application Support/data/%08X/%u", i * 2654435761u,
                  i);
    row.path = text;
    return row;
}

struct Backups {
    fixture::TempDir tmp;
    std::string dbFolder = tmp.Path("db") + "/";
    std::string mbdbFolder = tmp.Path("mbdb") + "/";
    bool ok = true;

    Backups() { ok = WriteDb() && WriteMbdb(); }

    bool WriteDb() const {
        if (!fixture::MakeDirs(dbFolder)) return false;
        sqlite3* db = nullptr;
        if (sqlite3_open((dbFolder + "Manifest.db").c_str(), &db) != SQLITE_OK) return false;
        sqlite3_exec(db,
                     "CREATE TABLE Files (fileID TEXT PRIMARY KEY, domain TEXT, relativePath "
                     "TEXT, flags INTEGER, file BLOB); BEGIN;",
                     nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO Files VALUES (?,?,?,?,?)", -1, &insert, nullptr);
        bool ok = true;
        for (uint32_t i = 0; i < kRows && ok; ++i) {
            const Row row = MakeRow(i);
            const std::string id = fixture::FileIdFor(row.domain, row.path);
            const std::string archive =
                fixture::MbFileArchive(row.path, row.isFile ? i : 0, 3,
                                       row.isFile ? 0100644 : 040755, 1700000000 + i, nullptr);
            sqlite3_bind_text(insert, 1, id.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 2, row.domain.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 3, row.path.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(insert, 4, row.isFile ? 1 : 2);
            sqlite3_bind_blob(insert, 5, archive.data(), static_cast<int>(archive.size()),
                              SQLITE_TRANSIENT);
            ok = sqlite3_step(insert) == SQLITE_DONE;
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        ok = ok && sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr) == SQLITE_OK;
        sqlite3_close(db);
        return ok;
    }

    bool WriteMbdb() const {
        if (!fixture::MakeDirs(mbdbFolder)) return false;
        std::string bytes("mbdb\x05\x00", 6);
        for (uint32_t i = 0; i < kRows; ++i) {
            const Row row = MakeRow(i);
            fixture::PutText(bytes, row.domain);
            fixture::PutText(bytes, row.path);
            fixture::PutU16(bytes, 0xFFFF);
            fixture::PutU16(bytes, 0xFFFF);
            fixture::PutU16(bytes, 0xFFFF);
            fixture::PutU16(bytes, row.isFile ? 0100644 : 040755);
            fixture::PutU64(bytes, i);
            fixture::PutU32(bytes, 501);
            fixture::PutU32(bytes, 501);
            for (int t = 0; t < 3; ++t) fixture::PutU32(bytes, 1700000000 + i);
            fixture::PutU64(bytes, row.isFile ? i : 0);
            bytes += '\x03';
            bytes += '\0';
        }
        return fixture::WriteFile(mbdbFolder + "Manifest.mbdb", bytes);
    }
};

Backups& TheBackups() {
    static Backups backups;
    return backups;
}

size_t BareDbQuery(const std::string& folder) {
    SqlitePtr db;
    sqlite3* raw = nullptr;
    const std::string uri = "file:" + folder + "Manifest.db?mode=ro&immutable=1";
    sqlite3_open_v2(uri.c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    db.reset(raw);
    sqlite3_stmt* query = nullptr;
    sqlite3_prepare_v2(raw, "select fileID,domain,relativePath,flags,file from Files", -1, &query,
                       nullptr);
    StatementPtr statement(query);
    size_t rows = 0;
    while (sqlite3_step(query) == SQLITE_ROW) {
        benchmark::DoNotOptimize(sqlite3_column_text(query, 0));
        benchmark::DoNotOptimize(sqlite3_column_text(query, 1));
        benchmark::DoNotOptimize(sqlite3_column_text(query, 2));
        benchmark::DoNotOptimize(sqlite3_column_int(query, 3));
        benchmark::DoNotOptimize(sqlite3_column_blob(query, 4));
        ++rows;
    }
    return rows;
}

size_t BareMbdbRead(const std::string& folder) {
    const std::string bytes = fixture::ReadFile(folder + "Manifest.mbdb");
    benchmark::DoNotOptimize(bytes.data());
    return bytes.size();
}

void RunList(benchmark::State& state, const std::string& folder, fixture::ManifestKind kind,
             size_t (*bare)(const std::string&)) {
    if (!TheBackups().ok) {
        state.SkipWithError("could not generate the backup");
        return;
    }
    DataRecoveryService* service = CreateDataRecoveryService();
    fixture::DevicePtr device = fixture::AnalyzedDevice(folder, kind);
    double listSeconds = 0, bareSeconds = 0, freeSeconds = 0, visitSeconds = 0;
    const auto* manifest = static_cast<const BackupManifest*>(device->manifest);
    uint32_t listed = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        bare(folder);
        bareSeconds += Seconds(start);
        // The manifest's own pass, archives read, without the tree.
        start = std::chrono::steady_clock::now();
        size_t visited = 0;
        manifest->VisitFiles([&visited](const BackupFile&) { ++visited; });
        visitSeconds += Seconds(start);
        benchmark::DoNotOptimize(visited);
        start = std::chrono::steady_clock::now();
        plist_t list = service->GetBackupFileList(device.get());
        const double elapsed = Seconds(start);
        listSeconds += elapsed;
        state.SetIterationTime(elapsed);
        listed = list != nullptr ? plist_array_get_size(list) : 0;
        start = std::chrono::steady_clock::now();
        plist_free(list);
        freeSeconds += Seconds(start);
        if (listed != kRows) state.SkipWithError("not every row was listed");
    }
    FreeiDeviceBackupService(service);
    const double n = static_cast<double>(state.iterations());
    state.counters["list_ms"] = 1000 * listSeconds / n;
    state.counters["bare_ms"] = 1000 * bareSeconds / n;
    state.counters["ratio"] = listSeconds / bareSeconds;
    state.counters["free_ms"] = 1000 * freeSeconds / n;
    state.counters["visit_ms"] = 1000 * visitSeconds / n;
    state.counters["rows"] = listed;
}

void BM_FileListManifestDb(benchmark::State& state) {
    RunList(state, TheBackups().dbFolder, fixture::ManifestKind::Db, &BareDbQuery);
}

void BM_FileListManifestMbdb(benchmark::State& state) {
    RunList(state, TheBackups().mbdbFolder, fixture::ManifestKind::Mbdb, &BareMbdbRead);
}

BENCHMARK(BM_FileListManifestDb)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_FileListManifestMbdb)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace

BENCHMARK_MAIN();
