/*
 * kelvane-cli's dumps are streamed: 100,000 messages in 2,000 conversations (with a
 * 10,000-person address book for the names) are listed by the library, then written as
 * JSON or CSV record by record into a sink that keeps nothing. The list alone is the
 * baseline. Heap in use is sampled every 64 KiB of output, so "dump_peak_extra_bytes" is
 * what writing costs beyond the list ("list_bytes").
 */
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <plist/plist.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "bridge/kind_table.h"
#include "cli/content_list_dumper.h"
#include "fixture/address_book_fixture.h"
#include "fixture/backup_builder.h"
#include "fixture/sms_fixture.h"
#include "service/service.h"

namespace {

struct MessagesBackup {
    fixture::TempDir tmp;
    std::string folder = tmp.Path("backup");

    MessagesBackup() {
        fixture::BackupBuilder builder(folder, fixture::ManifestKind::Db);
        Add(builder, "Library/AddressBook/AddressBook.sqlitedb",
            fixture::AddressBookFixture::Generated(10000, 3).Sql(), "book.db");
        Add(builder, "Library/SMS/sms.db", fixture::SmsFixture::Generated(100000, 2000).Sql(),
            "sms.db");
        builder.Write();
    }
    void Add(fixture::BackupBuilder& builder, const char* path, const std::string& sql,
             const char* name) {
        const std::string source = tmp.Path(name);
        fixture::WriteSqliteDatabase(source, sql);
        builder.AddFileFromDisk("HomeDomain", path, source);
    }
};

MessagesBackup& Backup() {
    static MessagesBackup backup;
    return backup;
}

size_t HeapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// Discards what it is given, 64 KiB at a time, sampling the heap at each flush.
class SamplingSink : public std::streambuf {
  public:
    SamplingSink() : buffer_(64 * 1024) { setp(buffer_.data(), buffer_.data() + buffer_.size()); }
    size_t peak() const { return peak_; }
    size_t bytes() const { return bytes_; }

  protected:
    int_type overflow(int_type c) override {
        bytes_ += static_cast<size_t>(pptr() - pbase());
        peak_ = std::max(peak_, HeapInUse());
        setp(buffer_.data(), buffer_.data() + buffer_.size());
        if (!traits_type::eq_int_type(c, traits_type::eof())) sputc(traits_type::to_char_type(c));
        return traits_type::not_eof(c);
    }
    int sync() override {
        bytes_ += static_cast<size_t>(pptr() - pbase());
        setp(buffer_.data(), buffer_.data() + buffer_.size());
        return 0;
    }

  private:
    std::vector<char> buffer_;
    size_t peak_ = 0;
    size_t bytes_ = 0;
};

// A freshly listed and analysed record whose address book has been read (untimed, as the
// tool's dump of messages reads it first too).
struct Analysed {
    DataRecoveryService* service = CreateDataRecoveryService();
    BackupDevice* device = service->GetBackupDeviceListAt(Backup().folder.c_str());
    Analysed() {
        service->AnalyzeBackup(device);
        plist_free(service->GetContentList(device, CT_CONTACT));
    }
    ~Analysed() {
        service->FreeBackupDevice(device);
        FreeiDeviceBackupService(service);
    }
};

void Messages(benchmark::State& state, bool dump, ContentListDumper::Format format) {
    const KindDescriptor& kind = *KindTable::Find(CT_SMS);
    for (auto _ : state) {
        state.PauseTiming();
        auto analysed = std::make_unique<Analysed>();
        const size_t before = HeapInUse();
        state.ResumeTiming();
        plist_t list = analysed->service->GetContentList(analysed->device, CT_SMS);
        size_t listed = HeapInUse();
        SamplingSink sink;
        if (dump) {
            std::ostream out(&sink);
            ContentListDumper::Write(kind, list, format, {}, out);
            out.flush();
        }
        state.PauseTiming();
        state.counters["list_bytes"] = static_cast<double>(listed - before);
        if (dump) {
            state.counters["dump_peak_extra_bytes"] =
                static_cast<double>(sink.peak() > listed ? sink.peak() - listed : 0);
            state.counters["output_bytes"] = static_cast<double>(sink.bytes());
        }
        plist_free(list);
        analysed.reset();
        state.ResumeTiming();
    }
}

void MessagesListOnly(benchmark::State& state) {
    Messages(state, false, ContentListDumper::Format::Json);
}
void MessagesListAndJson(benchmark::State& state) {
    Messages(state, true, ContentListDumper::Format::Json);
}
void MessagesListAndCsv(benchmark::State& state) {
    Messages(state, true, ContentListDumper::Format::Csv);
}

}  // namespace

BENCHMARK(MessagesListOnly)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(MessagesListAndJson)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(MessagesListAndCsv)->Unit(benchmark::kMillisecond)->Iterations(5);

BENCHMARK_MAIN();
