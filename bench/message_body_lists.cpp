/*
 * The messages list of newer devices, whose texts lie only in attributedBody archives,
 * against the same list with plain texts: 100,000 messages in 2,000 conversations and an
 * address book of 10,000 contacts in each backup. The two differ only in where the text
 * is stored, so the ratio is the cost of decoding the bodies (target: at most 1.3).
 */
#include <benchmark/benchmark.h>
#include <plist/plist.h>

#include <memory>
#include <string>

#include "fixture/address_book_fixture.h"
#include "fixture/analyzed_device.h"
#include "fixture/backup_builder.h"
#include "fixture/sms_fixture.h"
#include "service/service.h"

namespace {

struct MessageBackup {
    fixture::TempDir tmp;
    std::unique_ptr<fixture::BackupBuilder> builder;
    int sources = 0;

    explicit MessageBackup(bool inBody) {
        builder =
            std::make_unique<fixture::BackupBuilder>(tmp.Path("backup"), fixture::ManifestKind::Db);
        Add("Library/AddressBook/AddressBook.sqlitedb",
            fixture::AddressBookFixture::Generated(10000, 3).Sql());
        Add("Library/SMS/sms.db", fixture::SmsFixture::Generated(100000, 2000, inBody).Sql());
        builder->Write();
    }
    void Add(const char* path, const std::string& sql) {
        std::string source = tmp.Path(std::to_string(sources++) + ".db");
        fixture::WriteSqliteDatabase(source, sql);
        builder->AddFileFromDisk("HomeDomain", path, source);
    }
};

plist_t List(BackupDevice* device, iDeviceContentType type) {
    DataRecoveryService* service = CreateDataRecoveryService();
    plist_t list = service->GetContentList(device, type);
    FreeiDeviceBackupService(service);
    return list;
}

// Times the messages list on a freshly analysed backup, the address book read first and
// untimed as the program does.
void Messages(benchmark::State& state, bool inBody) {
    static MessageBackup plain(false);
    static MessageBackup body(true);
    MessageBackup& backup = inBody ? body : plain;
    for (auto _ : state) {
        state.PauseTiming();
        fixture::DevicePtr device = fixture::AnalyzedDevice(*backup.builder);
        plist_free(List(device.get(), CT_CONTACT));
        state.ResumeTiming();
        plist_t list = List(device.get(), CT_SMS);
        benchmark::DoNotOptimize(list);
        state.PauseTiming();
        state.counters["conversations"] = plist_array_get_size(list);
        plist_free(list);
        device.reset();
        state.ResumeTiming();
    }
}

void BM_MessagesPlainText(benchmark::State& s) {
    Messages(s, false);
}
void BM_MessagesAttributedBody(benchmark::State& s) {
    Messages(s, true);
}

BENCHMARK(BM_MessagesPlainText)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_MessagesAttributedBody)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
