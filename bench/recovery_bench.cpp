/*
 * The recovery engine on a generated sms.db (chat, handle and message tables of the device's
 * schema, 30% of the messages deleted, a write-ahead log left beside it), against a plain
 * sequential read of every page plus a walk of every b-tree of the same file, and against
 * the sqlite3 shell's ".recover" (when the shell is installed) as a floor. A timed tool:
 *
 *   recovery_bench run DIR [MB]       one file of about MB megabytes (default 200)
 *   recovery_bench scaling DIR [MB]   files of MB x 1, 2, 4, 8 (default 12), growth exponent
 *   recovery_bench recover FILE       the engine alone, for peak memory (/usr/bin/time -v)
 *
 * Times are the best of three runs, the files warm in the page cache.
 */
#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "fixture/deleted_rows_fixture.h"
#include "fixture/sms_fixture.h"
#include "recovery/page_source.h"
#include "recovery/recovery_engine.h"
#include "recovery/tree_walker.h"

namespace {

double Seconds(const std::function<void()>& body) {
    double best = 1e30;
    for (int run = 0; run < 3; ++run) {
        const auto start = std::chrono::steady_clock::now();
        body();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    return best;
}

void Exec(sqlite3* db, const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", sql.substr(0, 60).c_str(), error);
        std::exit(1);
    }
}

// An sms.db of about megabytes MB: messages of 60-160 bytes of text and a 120-byte body,
// 30% deleted in rollback mode, then 1% more deleted in WAL mode, the log kept.
void Generate(const std::string& path, int megabytes) {
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) unlink((path + suffix).c_str());
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    Exec(db, "PRAGMA secure_delete=OFF");
    Exec(db, fixture::DeletedRowsFixture::SchemaOf(fixture::SmsFixture().Sql()));
    const int64_t messages = int64_t(megabytes) * 1024 * 1024 / 330;
    Exec(db, "BEGIN");
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO message(guid, text, handle_id, date, attributedBody, service) "
                       "VALUES(?1, ?2, ?3, ?4, ?5, 'iMessage')",
                       -1, &insert, nullptr);
    std::string body(120, 'b');
    for (int64_t i = 0; i < messages; ++i) {
        const std::string guid =
            "G-" + std::to_string(i * 2654435761u % 1000000007u) + "-" + std::to_string(i);
        std::string text = "Message number " + std::to_string(i) + " about the weekend plans ";
        text.append(size_t(i % 100), 'x');
        body[size_t(i % 120)] = char('a' + i % 26);
        sqlite3_bind_text(insert, 1, guid.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 2, text.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(insert, 3, 1 + i % 500);
        sqlite3_bind_int64(insert, 4, 599529600000000000 + i * 1000000007);
        sqlite3_bind_blob(insert, 5, body.data(), int(body.size()), SQLITE_TRANSIENT);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    Exec(db, "COMMIT");
    Exec(db, "DELETE FROM message WHERE ROWID % 10 < 3");
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    Exec(db, "PRAGMA journal_mode=WAL");
    Exec(db, "PRAGMA wal_autocheckpoint=0");
    Exec(db, "DELETE FROM message WHERE ROWID % 100 = 3");
    sqlite3_close(db);
}

// Reads every page once in file order and walks every b-tree of the schema.
size_t ReadAndWalk(const std::string& path) {
    PageSource pages;
    if (!pages.Open(path)) return 0;
    std::vector<uint8_t> image(pages.pageSize());
    size_t sum = 0;
    for (uint32_t page = 1; page <= pages.mainFilePages(); ++page) {
        pages.ReadMainPage(page, image.data());
        sum += image[page % image.size()];
    }
    sqlite3* db = nullptr;
    sqlite3_open_v2(("file:" + path + "?mode=ro&immutable=1").c_str(), &db,
                    SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    sqlite3_stmt* roots = nullptr;
    sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_master WHERE rootpage > 0", -1, &roots,
                       nullptr);
    std::vector<uint32_t> rootPages{1};
    while (sqlite3_step(roots) == SQLITE_ROW)
        rootPages.push_back(uint32_t(sqlite3_column_int64(roots, 0)));
    sqlite3_finalize(roots);
    sqlite3_close(db);
    TreeWalker walker(pages);
    std::vector<uint8_t> seen(size_t(pages.pageCount()) + 1, 0);
    for (uint32_t root : rootPages) {
        walker.Walk(root, &seen, 1, [&sum](uint32_t, const uint8_t*, const BtreePage& header) {
            sum += header.cellCount();
        });
    }
    return sum;
}

size_t Recover(const std::string& path) {
    std::vector<RecoveredRecord> records;
    RecoveryEngine engine;
    engine.Run(path, &records);
    return records.size();
}

double FileMegabytes(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return 0;
    std::fseek(file, 0, SEEK_END);
    const double size = double(std::ftell(file)) / 1e6;
    std::fclose(file);
    return size;
}

double ShellRecover(const std::string& path) {
    if (std::system("command -v sqlite3 >/dev/null 2>&1") != 0) return -1;
    // On a copy: the shell opens the database through SQLite, which may touch its files.
    const std::string copy = path + ".shell-copy";
    std::system(
        ("cp '" + path + "' '" + copy + "' && cp '" + path + "-wal' '" + copy + "-wal'").c_str());
    const double took = Seconds(
        [&copy] { std::system(("sqlite3 '" + copy + "' .recover > /dev/null 2>&1").c_str()); });
    for (const char* suffix : {"", "-wal", "-shm"}) unlink((copy + suffix).c_str());
    return took;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: recovery_bench run|scaling DIR [MB] | recover FILE\n");
        return 1;
    }
    const std::string mode = argv[1];
    if (mode == "recover") {
        const size_t records = Recover(argv[2]);
        struct rusage usage;
        getrusage(RUSAGE_SELF, &usage);
        std::printf("%zu records, peak resident %.1f MB\n", records,
                    double(usage.ru_maxrss) / 1024);
        return 0;
    }
    const std::string folder = argv[2];
    if (mode == "run") {
        const int megabytes = argc > 3 ? std::atoi(argv[3]) : 200;
        const std::string path = folder + "/sms.db";
        Generate(path, megabytes);
        size_t records = 0;
        const double baseline = Seconds([&path] { ReadAndWalk(path); });
        const double recovery = Seconds([&path, &records] { records = Recover(path); });
        const double shell = ShellRecover(path);
        std::printf("sms.db %.1f MB, -wal %.1f MB, %zu records recovered\n", FileMegabytes(path),
                    FileMegabytes(path + "-wal"), records);
        std::printf("read + walk %.3f s, recovery %.3f s, ratio %.2f, sqlite3 .recover %.3f s\n",
                    baseline, recovery, recovery / baseline, shell);
        return 0;
    }
    const int base = argc > 3 ? std::atoi(argv[3]) : 12;
    std::vector<double> times;
    for (int factor : {1, 2, 4, 8}) {
        const std::string path = folder + "/sms-x" + std::to_string(factor) + ".db";
        Generate(path, base * factor);
        size_t records = 0;
        const double baseline = Seconds([&path] { ReadAndWalk(path); });
        times.push_back(Seconds([&path, &records] { records = Recover(path); }));
        std::printf("x%d: %.1f MB, %zu records, read + walk %.3f s, recovery %.3f s\n", factor,
                    FileMegabytes(path), records, baseline, times.back());
        for (const char* suffix : {"", "-wal", "-shm"}) unlink((path + suffix).c_str());
    }
    std::printf("growth exponent x1 to x8: %.3f\n",
                std::log(times.back() / times.front()) / std::log(8.0));
    return 0;
}
