// Lists prepared ahead on other threads: a single kind costs no worker, every list is
// handed over once exactly as made, one extractor's kinds never run on two threads at
// once, freeing the record abandons a query under way, and on the demo backups every
// list equals the one a fresh analysis gives when only that kind is asked for.
#include <gtest/gtest.h>
#include <plist/plist.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "base/backup_database.h"
#include "base/quarn_handles.h"
#include "fixture/analyzed_device.h"
#include "fixture/backup_builder.h"
#include "fixture/plist_text.h"
#include "fixture/wait_until.h"
#include "kinds/kind.h"
#include "service/content_kinds.h"
#include "service/content_preparation.h"

namespace {

using Groups = std::vector<std::vector<unsigned>>;

// Groups as the library forms them: two pairs served by one extractor each.
const Groups kGroups = ContentKinds::Groups();

std::string Text(plist_t list) {
    char* text = nullptr;
    plist_get_string_val(list, &text);
    MallocText owned(text);
    return owned ? owned.get() : "";
}

// A producer that names each list after its kind and the how-manieth call it was, and
// notes which threads made lists and whether one group's kinds ever overlapped.
class RecordingProducer {
  public:
    explicit RecordingProducer(const Groups& groups)
        : inGroup_(ContentKinds::kCount), groupOf_(ContentKinds::kCount) {
        for (size_t g = 0; g < groups.size(); ++g) {
            for (unsigned kind : groups[g]) groupOf_[kind] = g;
        }
    }

    plist_t operator()(unsigned kind) {
        std::atomic<int>& busy = inGroup_[groupOf_[kind]];
        if (busy.fetch_add(1) != 0) overlapped_ = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        busy.fetch_sub(1);
        std::lock_guard<std::mutex> lock(mutex_);
        threads_.insert(std::this_thread::get_id());
        ++calls_;
        return plist_new_string((std::to_string(kind) + "/" + std::to_string(calls_)).c_str());
    }

    bool overlapped() const { return overlapped_; }
    int calls() {
        std::lock_guard<std::mutex> lock(mutex_);
        return calls_;
    }
    std::set<std::thread::id> threads() {
        std::lock_guard<std::mutex> lock(mutex_);
        return threads_;
    }

  private:
    std::vector<std::atomic<int>> inGroup_;
    std::vector<size_t> groupOf_;
    std::atomic<bool> overlapped_{false};
    std::mutex mutex_;
    int calls_ = 0;
    std::set<std::thread::id> threads_;
};

TEST(ContentPreparation, ASingleKindIsMadeOnTheCallersThreadAlone) {
    RecordingProducer producer(kGroups);
    {
        ContentPreparation preparation([&](unsigned kind) { return producer(kind); }, kGroups, 4);
        PlistPtr list(preparation.Take(CT_SMS));
        EXPECT_EQ(Text(list.get()), "2/1");
    }
    EXPECT_EQ(producer.calls(), 1);
    EXPECT_EQ(producer.threads(), std::set<std::thread::id>{std::this_thread::get_id()});
}

TEST(ContentPreparation, EveryListIsHandedOverOnceAndMadeAfreshWhenAskedAgain) {
    for (unsigned workers : {0u, 1u, 3u, 20u}) {
        RecordingProducer producer(kGroups);
        ContentPreparation preparation([&](unsigned kind) { return producer(kind); }, kGroups,
                                       workers);
        // Reversed, so that the caller keeps asking for kinds a worker may be at.
        for (unsigned kind = ContentKinds::kCount; kind-- > 0;) {
            PlistPtr list(preparation.Take(kind));
            const std::string text = Text(list.get());
            EXPECT_EQ(text.substr(0, text.find('/')), std::to_string(kind)) << workers;
        }
        EXPECT_EQ(producer.calls(), static_cast<int>(ContentKinds::kCount)) << workers;
        PlistPtr again(preparation.Take(CT_CAMERA_ROLL));
        EXPECT_EQ(Text(again.get()), "9/" + std::to_string(ContentKinds::kCount + 1)) << workers;
        EXPECT_FALSE(producer.overlapped()) << workers;
        EXPECT_EQ(producer.threads().size() > 1, workers > 0) << workers;
    }
}

// Lists made but never taken are freed with the preparation (the sanitizer build counts).
TEST(ContentPreparation, KindsOutsideEveryGroupAndUntakenListsNeedNoCare) {
    RecordingProducer producer(kGroups);
    ContentPreparation preparation([&](unsigned kind) { return producer(kind); }, {{0}, {1}, {2}},
                                   2);
    PlistPtr outside(preparation.Take(7));
    EXPECT_EQ(Text(outside.get()), "7/1");
    PlistPtr first(preparation.Take(0));
    PlistPtr second(preparation.Take(1));
    EXPECT_EQ(Text(first.get()).substr(0, 2), "0/");
    EXPECT_EQ(Text(second.get()).substr(0, 2), "1/");
}

// Endless unless stopped: the sort waits for every row of a recursion that never ends,
// so not one row comes out to stop at. running() notes each step of the recursion.
const char kEndlessSort[] =
    "with recursive n(x) as (select 1 union all select x + 1 from n where running()) "
    "select x from n order by x desc";

// The SQL function running(): sets the flag it was registered with, gives 1.
void NoteRunning(sqlite3_context* context, int, sqlite3_value**) {
    static_cast<std::atomic<bool>*>(sqlite3_user_data(context))->store(true);
    sqlite3_result_int(context, 1);
}

TEST(ContentPreparation, FreeingStopsAQueryUnderWayEvenBeforeItsFirstRow) {
    fixture::TempDir tmp;
    const std::string path = tmp.path() + "/any.sqlite";
    sqlite3* raw = nullptr;
    sqlite3_open(path.c_str(), &raw);
    sqlite3_exec(raw, "create table t(x)", nullptr, nullptr, nullptr);
    sqlite3_close(raw);
    std::atomic<bool> running{false};
    std::atomic<bool> finished{false};
    auto produce = [&](unsigned kind) -> plist_t {
        if (kind == 1) {
            SqlitePtr db = OpenBackupDatabase(path);
            sqlite3_create_function(db.get(), "running", 0, SQLITE_UTF8, &running, NoteRunning,
                                    nullptr, nullptr);
            EXPECT_FALSE(Kind::RunQuery(db.get(), kEndlessSort, nullptr, nullptr));
            finished = true;
        }
        return plist_new_array();
    };
    {
        ContentPreparation preparation(produce, {{0}, {2}, {1}}, 1);
        PlistPtr first(preparation.Take(0));
        PlistPtr second(preparation.Take(2));
        // Freed while the query is inside its recursion, before any row.
        EXPECT_TRUE(fixture::WaitUntil([&] { return running.load(); }, std::chrono::seconds(10)));
    }
    EXPECT_TRUE(finished);
}

const std::vector<iDeviceContentType> kOrder = ContentKinds::Order();

std::string ListText(DataRecoveryService* service, BackupDevice* device, iDeviceContentType type) {
    PlistPtr list(service->GetContentList(device, type));
    return list ? fixture::XmlText(list.get()) : "<null>";
}

// Each list from an analysis that is asked for that kind alone, so nothing is prepared.
std::vector<std::string> ListsOneByOne(DataRecoveryService* service, const std::string& folder,
                                       fixture::ManifestKind kind) {
    std::vector<std::string> lists;
    for (iDeviceContentType type : kOrder) {
        fixture::DevicePtr device = fixture::ListedDevice(folder, kind);
        service->AnalyzeBackup(device.get());
        lists.push_back(ListText(service, device.get(), type));
    }
    return lists;
}

TEST(ContentPreparationDemo, ListsEqualThoseOfOneKindPerAnalysisInEitherOrder) {
    fixture::TempDir home;
    const std::string command = "'" + std::string(KELVANE_STAGE_DIR) + "/kelvane-demo-backup' '" +
                                home.path() + "' > /dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    DataRecoveryService* service = CreateDataRecoveryService();
    int backups = 0;
    for (const auto& entry : std::filesystem::directory_iterator(
             home.Path("Library/Application Support/MobileSync/Backup"))) {
        const std::string folder = entry.path().string() + "/";
        const fixture::ManifestKind kind = std::filesystem::exists(folder + "Manifest.db")
                                               ? fixture::ManifestKind::Db
                                               : fixture::ManifestKind::Mbdb;
        const std::vector<std::string> expected = ListsOneByOne(service, folder, kind);
        fixture::DevicePtr forward = fixture::ListedDevice(folder, kind);
        fixture::DevicePtr backward = fixture::ListedDevice(folder, kind);
        service->AnalyzeBackup(forward.get());
        service->AnalyzeBackup(backward.get());
        for (size_t i = 0; i < expected.size(); ++i) {
            const size_t last = expected.size() - 1 - i;
            EXPECT_EQ(ListText(service, forward.get(), kOrder[i]), expected[i]) << folder << i;
            EXPECT_EQ(ListText(service, backward.get(), kOrder[last]), expected[last])
                << folder << last;
        }
        ++backups;
    }
    FreeiDeviceBackupService(service);
    EXPECT_GE(backups, 2);
}

}  // namespace
