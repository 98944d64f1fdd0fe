/*
 * Content lists of the first four kinds on a large backup (10,000 contacts with 3 values
 * each, 50,000 calls, 100,000 messages in 2,000 conversations), each next to the bare
 * SQLite queries it runs, so the ratio shows what the extractor adds.
 */
#include <benchmark/benchmark.h>
#include <plist/plist.h>
#include <sqlite3.h>

#include <cstring>
#include <memory>
#include <string>

#include "base/backup_database.h"
#include "fixture/address_book_fixture.h"
#include "fixture/analyzed_device.h"
#include "fixture/backup_builder.h"
#include "fixture/call_history_fixture.h"
#include "fixture/sms_fixture.h"
#include "service/service.h"

namespace {

const char kBook[] = "Library/AddressBook/AddressBook.sqlitedb";
const char kStore[] = "Library/CallHistoryDB/CallHistory.storedata";
const char kSms[] = "Library/SMS/sms.db";

struct LargeBackup {
    fixture::TempDir tmp;
    std::unique_ptr<fixture::BackupBuilder> builder;
    int sources = 0;

    explicit LargeBackup(bool fill = true) {
        builder =
            std::make_unique<fixture::BackupBuilder>(tmp.Path("backup"), fixture::ManifestKind::Db);
        if (!fill) return;
        Add(kBook, fixture::AddressBookFixture::Generated(10000, 3).Sql());
        Add(kStore, fixture::CallHistoryStoreFixture::Generated(50000, 10000).Sql());
        Add(kSms, fixture::SmsFixture::Generated(100000, 2000).Sql());
        builder->Write();
    }
    void Add(const char* path, const std::string& sql) {
        std::string source = tmp.Path(std::to_string(sources++) + ".db");
        fixture::WriteSqliteDatabase(source, sql);
        builder->AddFileFromDisk("HomeDomain", path, source);
    }
    std::string Stored(const char* path) const { return builder->StoredPath("HomeDomain", path); }
};

LargeBackup& Backup() {
    static LargeBackup backup;
    return backup;
}

// The same 100,000 messages in 2,000 conversations on a newer schema, every 20th holding a
// picture that the backup holds and every 20th followed by a tapback.
struct LinkedBackup : LargeBackup {
    LinkedBackup() : LargeBackup(false) {
        Add(kBook, fixture::AddressBookFixture::Generated(10000, 3).Sql());
        Add(kSms, fixture::SmsFixture::GeneratedWithLinks(100000, 2000, 20, 20).Sql());
        for (int message = 0; message < 100000; message += 20) {
            std::string n = std::to_string(message);
            builder->AddFile("MediaDomain", "Library/SMS/Attachments/g/" + n + "/IMG_" + n + ".JPG",
                             "jpeg");
        }
        builder->Write();
    }
};

LargeBackup& Linked() {
    static LinkedBackup backup;
    return backup;
}

plist_t List(BackupDevice* device, iDeviceContentType type) {
    DataRecoveryService* service = CreateDataRecoveryService();
    plist_t list = service->GetContentList(device, type);
    FreeiDeviceBackupService(service);
    return list;
}

// Times one list on a freshly analysed backup; the address book is read first, untimed,
// as the program asks for contacts before the other kinds.
void ContentList(benchmark::State& state, iDeviceContentType type, LargeBackup& backup = Backup()) {
    for (auto _ : state) {
        state.PauseTiming();
        fixture::DevicePtr device = fixture::AnalyzedDevice(*backup.builder);
        if (type != CT_CONTACT) plist_free(List(device.get(), CT_CONTACT));
        state.ResumeTiming();
        plist_t list = List(device.get(), type);
        benchmark::DoNotOptimize(list);
        state.PauseTiming();
        state.counters["items"] = plist_array_get_size(list);
        plist_free(list);
        device.reset();
        state.ResumeTiming();
    }
}

int Touch(void* context, int columns, char** texts, char**) {
    size_t& bytes = *static_cast<size_t*>(context);
    for (int i = 0; i < columns; ++i) bytes += texts[i] != nullptr ? strlen(texts[i]) : 0;
    return 0;
}

void BareQueries(benchmark::State& state, const char* path,
                 std::initializer_list<const char*> queries) {
    std::string file = Backup().Stored(path);
    for (auto _ : state) {
        size_t bytes = 0;
        SqlitePtr db = OpenBackupDatabase(file);
        for (const char* sql : queries) sqlite3_exec(db.get(), sql, &Touch, &bytes, nullptr);
        benchmark::DoNotOptimize(bytes);
    }
}

void BM_Contacts(benchmark::State& s) {
    ContentList(s, CT_CONTACT);
}
void BM_ContactsBare(benchmark::State& s) {
    BareQueries(s, kBook,
                {"select rowid as record_id, (ifnull(First,'')||' '|| ifnull(Middle,'')|| ' ' || "
                 "ifnull(Last,'')) as name,Organization,Department,Note,Birthday,JobTitle,"
                 "Nickname,CreationDate from ABPerson",
                 "select  m.record_id, l.value as type,m.value from ABMultiValue m left join "
                 "ABMultiValueLabel l on l.rowid=m.label;",
                 "select m.record_id,l.value,k.value || ':' || a.value from ABMultiValue m "
                 ",ABMultiValueLabel l, ABMultiValueEntry a , ABMultiValueEntryKey k on "
                 "l.rowid=m.label and a.parent_id = m.uid and k.rowid = a.key;"});
}
void BM_Calls(benchmark::State& s) {
    ContentList(s, CT_CALL_HISTORY);
}
void BM_CallsBare(benchmark::State& s) {
    BareQueries(s, kStore,
                {"select zname,zaddress,zdate,zoriginated,zduration,ziso_country_code,"
                 "zservice_provider,zlocation from zcallrecord  order by zdate desc"});
}
void BM_Messages(benchmark::State& s) {
    ContentList(s, CT_SMS);
}
// With each message's attachments and tapbacks joined.
void BM_MessagesLinked(benchmark::State& s) {
    ContentList(s, CT_SMS, Linked());
}
void BM_MessagesBare(benchmark::State& s) {
    BareQueries(s, kSms,
                {"select c.chat_identifier,m.country,m.service,m.text,m.date,m.is_from_me from "
                 "chat c, message m ,handle h where c.chat_identifier = h.id and m.handle_id = "
                 "h.rowid order by c.chat_identifier,m.date,m.handle_id,m.rowid"});
}
// The query the list ran before it dropped repeated rows itself: the same rows through a
// temporary B-tree for "distinct" and another for the date order.
void BM_MessagesDistinctBare(benchmark::State& s) {
    BareQueries(s, kSms,
                {"select distinct c.chat_identifier,m.country,m.service,m.text,m.date,"
                 "m.is_from_me from chat c, message m ,handle h where c.chat_identifier = h.id "
                 "and m.handle_id = h.rowid order by m.date"});
}

BENCHMARK(BM_Contacts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ContactsBare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Calls)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CallsBare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Messages)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MessagesLinked)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MessagesBare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MessagesDistinctBare)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
