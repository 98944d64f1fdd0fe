// Stopping a record's work: a stop and a caller taking lists on two threads at once (the
// thread sanitizer build watches them), a process that exits while a list is being made,
// and readings a stop cut short, which are never kept: the address books, an extractor's
// rows, a decrypted file; and a protected backup's copies made from several threads.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <plist/plist.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "base/quarn_handles.h"
#include "base/thread_stop.h"
#include "fixture/address_book_fixture.h"
#include "fixture/analyzed_device.h"
#include "fixture/backup_builder.h"
#include "fixture/backup_encryptor.h"
#include "fixture/calendar_fixture.h"
#include "fixture/content_list_helpers.h"
#include "fixture/protected_backup.h"
#include "kinds/calendar.h"
#include "kinds/contact.h"
#include "kinds/kind.h"
#include "protection/file_decryptor.h"
#include "protection/secret_bytes.h"
#include "service/content_kinds.h"
#include "service/content_preparation.h"

namespace {

using fixture::ManifestKind;

uint32_t SizeOf(const PlistPtr& list) {
    return list ? plist_array_get_size(list.get()) : 0;
}

// The calling thread answers to a set stop while the object lives.
class Stopped {
  public:
    Stopped() { ThreadStop::Set(&stop_); }
    ~Stopped() { ThreadStop::Set(nullptr); }

  private:
    std::atomic<bool> stop_{true};
};

TEST(Stop, StopAndTakeFromTwoThreadsAtOnceStartNoWorkerAfterTheStop) {
    const std::vector<iDeviceContentType> order = ContentKinds::Order();
    for (int round = 0; round < 200; ++round) {
        std::atomic<bool> stopped{false};
        std::atomic<bool> lateWorker{false};
        std::atomic<std::thread::id> caller{};
        ContentPreparation preparation(
            [&](unsigned kind) {
                // Relaxed, so that the check orders nothing between the two threads
                // that the sanitizer should see unordered.
                if (stopped.load(std::memory_order_relaxed) &&
                    std::this_thread::get_id() != caller.load(std::memory_order_relaxed)) {
                    lateWorker = true;
                }
                return plist_new_string(std::to_string(kind).c_str());
            },
            ContentKinds::Groups(), 3);
        std::atomic<bool> go{false};
        std::thread taker([&] {
            caller = std::this_thread::get_id();
            while (!go) std::this_thread::yield();
            for (iDeviceContentType type : order) {
                PlistPtr list(preparation.Take(type));
                char* text = nullptr;
                plist_get_string_val(list.get(), &text);
                MallocText owned(text);
                EXPECT_EQ(std::string(owned ? owned.get() : ""), std::to_string(type));
            }
        });
        while (caller.load() == std::thread::id()) std::this_thread::yield();
        go = true;
        preparation.Stop();
        stopped.store(true, std::memory_order_relaxed);
        taker.join();
        EXPECT_FALSE(lateWorker) << "round " << round;
    }
}

const char kAddressBook[] = "Library/AddressBook/AddressBook.sqlitedb";
const char kCalendar[] = "Library/Calendar/Calendar.sqlitedb";
const uint32_t kRows = 3000;  // enough rows for a query to meet the stop before its end

fixture::AddressBookFixture LargeAddressBook() {
    fixture::AddressBookFixture book;
    for (uint32_t id = 1; id <= kRows; ++id) {
        book.AddPerson(id, "Person", nullptr, std::to_string(id).c_str());
        book.AddValue(id, "_$!<Mobile>!$_", ("0700" + std::to_string(id)).c_str());
    }
    return book;
}

fixture::CalendarFixture LargeCalendar() {
    fixture::CalendarFixture calendar;
    const int64_t home = calendar.AddCalendar("Home");
    fixture::CalendarRow row;
    row.summary = "Meeting";
    for (uint32_t i = 0; i < kRows; ++i) calendar.AddItem(home, row);
    return calendar;
}

// The child analyses the backup and reads every list, over and over, on a thread of its
// own, while its main thread exits: the exit handler stops the workers the reading
// starts, and no new one starts. It must end at once and cleanly (a sanitizer report
// fails it too).
TEST(Stop, AProcessThatExitsWhileAListIsMadeEndsCleanly) {
    fixture::DeviceBackup backup(ManifestKind::Db);
    ASSERT_TRUE(backup.AddDatabase("HomeDomain", kAddressBook, LargeAddressBook().Sql()));
    ASSERT_TRUE(backup.AddDatabase("HomeDomain", kCalendar, LargeCalendar().Sql()));
    ASSERT_TRUE(backup.builder().Write());
    const std::string folder = backup.builder().BackupPath();

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::atomic<int> lists{0};
        std::thread reader([&] {
            DataRecoveryService* service = CreateDataRecoveryService();
            for (;;) {
                fixture::DevicePtr device = fixture::ListedDevice(folder, ManifestKind::Db);
                service->AnalyzeBackup(device.get());
                for (iDeviceContentType type : ContentKinds::Order()) {
                    PlistPtr list(service->GetContentList(device.get(), type));
                    ++lists;
                }
            }
        });
        reader.detach();
        while (lists < 3) std::this_thread::yield();
        std::exit(0);
    }
    int status = 0;
    pid_t ended = 0;
    for (int waited = 0; waited < 3000 && ended == 0; ++waited) {
        ended = waitpid(child, &status, WNOHANG);
        if (ended == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (ended == 0) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        FAIL() << "the process did not end within 30 s of exit()";
    }
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(Stop, AnAddressBookReadingAStopCutIsReadWholeByTheNextLookup) {
    fixture::DeviceBackup backup(ManifestKind::Db);
    ASSERT_TRUE(backup.AddDatabase("HomeDomain", kAddressBook, LargeAddressBook().Sql()));
    ASSERT_TRUE(backup.Analyze());
    BackupDevice* device = backup.device();
    {
        Stopped stopped;
        PlistPtr cut(device->contact->FindContent(device, 0));
        EXPECT_EQ(SizeOf(cut), 0u);
        EXPECT_EQ(device->contact->FindNameByPhone(device, "07001"), nullptr);
    }
    PlistPtr whole(device->contact->FindContent(device, 0));
    EXPECT_EQ(SizeOf(whole), kRows);
    ASSERT_NE(device->contact->FindNameByPhone(device, "07001"), nullptr);
    EXPECT_STREQ(device->contact->FindNameByPhone(device, "07001"), "Person 1");
}

TEST(Stop, AnExtractorWhoseListAStopCutIsReplacedSoTheNextListIsWhole) {
    fixture::DeviceBackup backup(ManifestKind::Db);
    ASSERT_TRUE(backup.AddDatabase("HomeDomain", kCalendar, LargeCalendar().Sql()));
    ASSERT_TRUE(backup.Analyze());
    BackupDevice* device = backup.device();
    const ContentKind& kind = *ContentKinds::Find(CT_CALENDAR);
    {
        Stopped stopped;
        PlistPtr cut(kind.Extractor(device)->FindContent(device, kind.flag));
        EXPECT_LT(SizeOf(cut), kRows);  // the stop did cut the query short
        ContentKinds::RenewIfStopped(device, kind);
    }
    ASSERT_NE(device->calendar, nullptr);
    PlistPtr whole(kind.Extractor(device)->FindContent(device, kind.flag));
    EXPECT_EQ(SizeOf(whole), kRows);
    // Without a stop nothing is replaced, and the lent contacts extractor never is.
    Calendar* kept = device->calendar;
    ContentKinds::RenewIfStopped(device, kind);
    EXPECT_EQ(device->calendar, kept);
    Contact* contact = device->contact;
    {
        Stopped stopped;
        ContentKinds::RenewIfStopped(device, *ContentKinds::Find(CT_CONTACT));
    }
    EXPECT_EQ(device->contact, contact);
}

TEST(Stop, ADecryptionStopsBetweenChunks) {
    const std::string keyBytes = fixture::BackupEncryptor::RandomBytes(32);
    const SecretBytes key(keyBytes.data(), 32);
    const std::string plain = fixture::BackupEncryptor::RandomBytes(3 << 20);
    fixture::TempDir tmp;
    ASSERT_TRUE(
        fixture::WriteFile(tmp.Path("in"), fixture::BackupEncryptor::EncryptCbc(keyBytes, plain)));
    auto decrypt = [&] {
        unlink(tmp.Path("out").c_str());
        const int in = open(tmp.Path("in").c_str(), O_RDONLY);
        const int out = open(tmp.Path("out").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        const bool ok = FileDecryptor::Decrypt(key, in, out, FileDecryptor::kUnknownSize);
        close(in);
        close(out);
        return ok;
    };
    {
        Stopped stopped;
        EXPECT_FALSE(decrypt());
        EXPECT_EQ(fixture::ReadFile(tmp.Path("out")), "");
    }
    EXPECT_TRUE(decrypt());
    EXPECT_TRUE(fixture::ReadFile(tmp.Path("out")) == plain);
}

// One unlocked protected backup, its photo database asked for from several threads at
// once: one copy, the same for all, equal to the plain file; an asking whose stop cut the
// decryption short gets nothing, and the next one makes the copy whole. Its picture is
// looked up without being decrypted, under a stop as without, and reads whole through
// OpenPlainFile.
class ProtectedCopies : public ::testing::TestWithParam<ManifestKind> {};

std::string ReadAll(int fd) {
    std::string bytes;
    char buffer[65536];
    ssize_t got = 0;
    while (fd >= 0 && (got = read(fd, buffer, sizeof buffer)) > 0) bytes.append(buffer, got);
    if (fd >= 0) close(fd);
    return bytes;
}

TEST_P(ProtectedCopies, AreMadeOnceForManyThreadsAndNeverKeptCut) {
    fixture::ProtectedBackup backup(GetParam());
    ASSERT_TRUE(backup.ok());
    fixture::DevicePtr device = backup.Listed();
    DataRecoveryService* service = CreateDataRecoveryService();
    ASSERT_EQ(service->UnlockBackup(device.get(), backup.options().password.c_str()), 0);
    ASSERT_EQ(service->AnalyzeBackup(device.get()), 1);
    FreeiDeviceBackupService(service);
    const BackupManifest* manifest = Kind::ManifestOf(device.get());
    ASSERT_NE(manifest, nullptr);
    {
        Stopped stopped;
        EXPECT_TRUE(manifest->DatabasePaths(DatabaseKey::Photo).empty());
    }
    std::vector<std::string> paths(8);
    std::vector<std::thread> threads;
    for (std::string& path : paths) {
        threads.emplace_back([&] {
            const std::vector<DatabasePath> found = manifest->DatabasePaths(DatabaseKey::Photo);
            if (found.size() == 1) path = found[0].path;
        });
    }
    for (std::thread& thread : threads) thread.join();
    ASSERT_FALSE(paths[0].empty());
    for (const std::string& path : paths) EXPECT_EQ(path, paths[0]);
    EXPECT_TRUE(fixture::ReadFile(paths[0]) ==
                backup.PictureBytes(fixture::ProtectedBackup::kPhotosPath));

    const char* picture = fixture::ProtectedBackup::kCameraPicture;
    BackupManifest::Lookup lookup;
    {
        Stopped stopped;
        ASSERT_TRUE(manifest->FindExact(picture, lookup));
    }
    EXPECT_EQ(lookup.path.rfind(backup.EncryptedPath(), 0), 0u) << lookup.path;
    EXPECT_EQ(lookup.size, backup.PictureBytes(picture).size());
    EXPECT_TRUE(ReadAll(OpenPlainFile(lookup.path.c_str())) == backup.PictureBytes(picture));
}

INSTANTIATE_TEST_SUITE_P(BothManifests, ProtectedCopies,
                         ::testing::Values(ManifestKind::Db, ManifestKind::Mbdb));

}  // namespace
