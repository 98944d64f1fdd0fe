// The backend bridge: binding the library's backups into Device records and the background
// load that turns the eleven content lists into program-side records, one event per kind.
// Most cases run against a scripted service table so every list shape can be shown; the
// last ones run the real library on fixture backups.

#include <gtest/gtest.h>
#include <plist/plist.h>
#include <wx/app.h>
#include <wx/event.h>
#include <wx/utils.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bridge/calendar.h"
#include "bridge/call_history.h"
#include "bridge/contact.h"
#include "bridge/deleted_list.h"
#include "bridge/device.h"
#include "bridge/dh_thread_event.h"
#include "bridge/domain_quarn.h"
#include "bridge/load_task_obj.h"
#include "bridge/note.h"
#include "bridge/photo.h"
#include "bridge/safari_history.h"
#include "bridge/sms.h"
#include "bridge/task_thread.h"
#include "bridge/voice_memos.h"
#include "fixture/address_book_fixture.h"
#include "fixture/analyzed_device.h"
#include "fixture/backup_builder.h"
#include "fixture/sms_fixture.h"
#include "fixture/wait_until.h"

namespace {

const std::vector<int> kStepOrder = {1, 0, 4, 5, 6, 7, 2, 3, 8, 9, 10};

// ---- building content lists ----

plist_t Dict(std::initializer_list<std::pair<const char*, plist_t>> items) {
    plist_t dict = plist_new_dict();
    for (const auto& item : items) plist_dict_set_item(dict, item.first, item.second);
    return dict;
}

plist_t Str(const char* text) {
    return plist_new_string(text);
}

plist_t Array(std::initializer_list<plist_t> items) {
    plist_t array = plist_new_array();
    for (plist_t item : items) plist_array_append_item(array, item);
    return array;
}

// ---- a scripted service table ----

struct Script {
    std::map<int, std::function<plist_t()>> lists;  // type -> builder of a fresh list
    std::vector<std::string> calls;                 // "analyze" or "list <type>"
    BackupDevice* listHead = nullptr;
};
Script* gScript = nullptr;

BackupDevice* ScriptedDeviceList() {
    return gScript->listHead;
}
void ScriptedFree(BackupDevice*) {}
int ScriptedAnalyze(BackupDevice*) {
    gScript->calls.push_back("analyze");
    return 1;
}
plist_t ScriptedContentList(BackupDevice*, iDeviceContentType type) {
    gScript->calls.push_back("list " + std::to_string(type));
    auto it = gScript->lists.find(type);
    return it == gScript->lists.end() ? nullptr : it->second();
}

// Installs the scripted table as the bridge's service for one test.
class ScriptedService {
  public:
    ScriptedService() {
        table_ = DataRecoveryService();
        table_.GetBackupDeviceList = ScriptedDeviceList;
        table_.FreeBackupDevice = ScriptedFree;
        table_.AnalyzeBackup = ScriptedAnalyze;
        table_.GetContentList = ScriptedContentList;
        saved_ = DomainQuarn::service;
        DomainQuarn::service = &table_;
        gScript = &script;
    }
    ~ScriptedService() {
        DomainQuarn::service = saved_;
        gScript = nullptr;
    }
    Script script;

  private:
    DataRecoveryService table_;
    DataRecoveryService* saved_;
};

// ---- receiving the load's events like the content browser does ----

class Collector : public wxEvtHandler {
  public:
    Collector() { Bind(wxEVT_THREAD, &Collector::OnThread, this); }
    ~Collector() override {
        for (RecordList* list : lists) {
            for (VqBase* record : *list) delete record;
            delete list;
        }
    }

    // Processes queued events until count have arrived or ten seconds have passed.
    bool WaitFor(size_t count) {
        // The application walks the handlers with queued events under its own lock.
        fixture::WaitUntil([&] { return ids.size() >= count; }, std::chrono::seconds(10),
                           [] { wxAppConsole::GetInstance()->ProcessPendingEvents(); });
        return ids.size() == count;
    }

    RecordList& ListOf(int id) {
        for (size_t i = 0; i < ids.size(); ++i)
            if (ids[i] == id) return *lists[i];
        static RecordList none;
        ADD_FAILURE() << "no event with id " << id;
        return none;
    }

    std::vector<int> ids;
    std::vector<RecordList*> lists;
    bool allDhEvents = true;
    std::vector<ContentStatuses> statuses;  // one per load

  private:
    void OnThread(wxThreadEvent& event) {
        if (event.GetId() == kBackupUnreadableEventId) {
            unreadable.push_back(event.GetString().utf8_string());
            return;
        }
        if (event.GetId() == kContentStatusEventId) {
            statuses.push_back(event.GetPayload<ContentStatuses>());
            return;
        }
        // The kinds' deleted items come after every live list.
        if (event.GetId() >= kDeletedListEventId) {
            DhThreadEvent* dh = dynamic_cast<DhThreadEvent*>(&event);
            deletedIds.push_back(event.GetId() - kDeletedListEventId);
            if (dh != nullptr) deleted.emplace_back(static_cast<DeletedList*>(dh->payload));
            return;
        }
        DhThreadEvent* dh = dynamic_cast<DhThreadEvent*>(&event);
        allDhEvents = allDhEvents && dh != nullptr;
        ids.push_back(event.GetId());
        lists.push_back(dh != nullptr ? static_cast<RecordList*>(dh->payload) : nullptr);
    }

  public:
    std::vector<std::string> unreadable;  // manifest names of unreadable-backup events
    std::vector<int> deletedIds;          // content types of deleted-items events, in order
    std::vector<std::unique_ptr<DeletedList>> deleted;
};

// Runs the load synchronously on a device bound to backup.
void RunLoad(BackupDevice* backup, Collector* collector, Device* device) {
    device->backup = backup;
    DomainQuarn::LoadKindData(new LoadTaskObj(device, collector, nullptr, nullptr, -1));
}

template <class T>
T* At(RecordList& list, size_t i) {
    return i < list.size() ? static_cast<T*>(list[i]) : nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------------------

TEST(DomainQuarnLoad, ElevenEventsInStepOrderEvenWhenNothingIsFound) {
    ScriptedService service;
    BackupDevice backup{};
    Device device;
    Collector collector;
    RunLoad(&backup, &collector, &device);
    ASSERT_TRUE(collector.WaitFor(11));
    EXPECT_EQ(collector.ids, kStepOrder);
    EXPECT_TRUE(collector.allDhEvents);
    for (RecordList* list : collector.lists) {
        ASSERT_NE(list, nullptr);
        EXPECT_TRUE(list->empty());
    }
    // The backup is analysed once, before the first list is asked for.
    std::vector<std::string> expectedCalls = {"analyze"};
    for (int type : kStepOrder) expectedCalls.push_back("list " + std::to_string(type));
    EXPECT_EQ(service.script.calls, expectedCalls);
}

TEST(DomainQuarnLoad, RunsOnATaskThreadAndHandsOverEveryList) {
    ScriptedService service;
    service.script.lists[CT_NOTE] = [] {
        return Array({Dict({{"title", Str("Groceries")}}), Dict({{"title", Str("Keys")}})});
    };
    BackupDevice backup{};
    Device device;
    device.backup = &backup;
    Collector collector;
    TaskThread* task = new TaskThread(new LoadTaskObj(&device, &collector, nullptr, nullptr, -1),
                                      DomainQuarn::LoadKindData, nullptr, nullptr);
    EXPECT_EQ(task->Execute(), wxTHREAD_NO_ERROR);
    ASSERT_TRUE(collector.WaitFor(11));
    EXPECT_EQ(collector.ids, kStepOrder);
    RecordList& notes = collector.ListOf(CT_NOTE);
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(At<Note>(notes, 1)->title, "Keys");
}

// Every key of the plain text kinds lands in its own field; missing, non-string and empty
// values and undecodable bytes give empty texts, and the record is still listed.
TEST(DomainQuarnLoad, TextKindsFillEveryFieldFromItsKey) {
    ScriptedService service;
    auto full = [](std::vector<const char*> keys) {
        plist_t dict = plist_new_dict();
        for (const char* key : keys)
            plist_dict_set_item(dict, key, Str((std::string(key) + " \xC3\xA9").c_str()));
        return dict;
    };
    service.script.lists[CT_CALL_HISTORY] = [&] {
        return Array(
            {full({"name", "address", "date", "type", "duration"}),
             Dict({{"name", plist_new_uint(7)}, {"address", Str("")}, {"date", Str("\xff\xfe")}})});
    };
    service.script.lists[CT_NOTE] = [&] {
        return Array({full({"create_date", "modify_date", "title", "body"})});
    };
    service.script.lists[CT_SAFARI] = [&] { return Array({full({"title", "type", "url"})}); };
    const std::vector<const char*> calendarKeys = {"title", "location",   "description",
                                                   "url",   "start_date", "end_date",
                                                   "area",  "all_day",    "status"};
    service.script.lists[CT_CALENDAR] = [&] { return Array({full(calendarKeys)}); };
    service.script.lists[CT_REMINDER] = [&] {
        return Array({full(calendarKeys), plist_new_dict()});
    };

    BackupDevice backup{};
    Device device;
    Collector collector;
    RunLoad(&backup, &collector, &device);
    ASSERT_TRUE(collector.WaitFor(11));
    auto v = [](const char* key) {
        return wxString::FromUTF8((std::string(key) + " \xC3\xA9").c_str());
    };

    RecordList& calls = collector.ListOf(CT_CALL_HISTORY);
    ASSERT_EQ(calls.size(), 2u);
    CallHistory* call = At<CallHistory>(calls, 0);
    EXPECT_EQ(call->name, v("name"));
    EXPECT_EQ(call->address, v("address"));
    EXPECT_EQ(call->date, v("date"));
    EXPECT_EQ(call->type, v("type"));
    EXPECT_EQ(call->duration, v("duration"));
    CallHistory* odd = At<CallHistory>(calls, 1);
    EXPECT_TRUE(odd->name.empty());      // not a string
    EXPECT_TRUE(odd->address.empty());   // empty
    EXPECT_TRUE(odd->date.empty());      // not UTF-8
    EXPECT_TRUE(odd->duration.empty());  // missing

    Note* note = At<Note>(collector.ListOf(CT_NOTE), 0);
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->createDate, v("create_date"));
    EXPECT_EQ(note->modifyDate, v("modify_date"));
    EXPECT_EQ(note->title, v("title"));
    EXPECT_EQ(note->body, v("body"));

    SafariHistory* page = At<SafariHistory>(collector.ListOf(CT_SAFARI), 0);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->title, v("title"));
    EXPECT_EQ(page->type, v("type"));
    EXPECT_EQ(page->url, v("url"));

    for (int type : {CT_CALENDAR, CT_REMINDER}) {
        SCOPED_TRACE(type);
        Calendar* event = At<Calendar>(collector.ListOf(type), 0);
        ASSERT_NE(event, nullptr);
        EXPECT_EQ(event->title, v("title"));
        EXPECT_EQ(event->location, v("location"));
        EXPECT_EQ(event->description, v("description"));
        EXPECT_EQ(event->url, v("url"));
        EXPECT_EQ(event->startDate, v("start_date"));
        EXPECT_EQ(event->endDate, v("end_date"));
        EXPECT_EQ(event->area, v("area"));
        EXPECT_EQ(event->allDay, v("all_day"));
        EXPECT_EQ(event->status, v("status"));
    }
    EXPECT_EQ(collector.ListOf(CT_REMINDER).size(), 2u);
}

TEST(DomainQuarnLoad, ContactPropertiesKeepEveryLabelledPairInOrder) {
    ScriptedService service;
    service.script.lists[CT_CONTACT] = [] {
        return Array({
            Dict({{"name", Str("Ann Lee")},
                  {"organization", Str("Acme")},
                  {"department", Str("Sales")},
                  {"note", Str("met in Lyon")},
                  {"birthday", Str("1990-04-01")},
                  {"jobTitle", Str("Buyer")},
                  {"nickName", Str("Annie")},
                  {"creationDate", Str("2020-01-02 03:04:05")},
                  {"properties",
                   Array({Dict({{"Mobile", Str("+1 555 0100")}}),
                          Dict({{"Mobile", Str("+1 555 0199")}}), Dict({{"", Str("dropped")}}),
                          Dict({{"Email", Str("ann@example.com")}}),
                          Dict({{"Home", plist_new_uint(3)}})})}}),
            Dict({{"name", Str("No Props")}}),
        });
    };
    BackupDevice backup{};
    Device device;
    Collector collector;
    RunLoad(&backup, &collector, &device);
    ASSERT_TRUE(collector.WaitFor(11));
    RecordList& contacts = collector.ListOf(CT_CONTACT);
    ASSERT_EQ(contacts.size(), 2u);
    Contact* ann = At<Contact>(contacts, 0);
    EXPECT_EQ(ann->name, "Ann Lee");
    EXPECT_EQ(ann->organization, "Acme");
    EXPECT_EQ(ann->department, "Sales");
    EXPECT_EQ(ann->note, "met in Lyon");
    EXPECT_EQ(ann->birthday, "1990-04-01");
    EXPECT_EQ(ann->jobTitle, "Buyer");
    EXPECT_EQ(ann->nickName, "Annie");
    EXPECT_EQ(ann->creationDate, "2020-01-02 03:04:05");
    const std::vector<Contact::Property> expected = {{"Mobile", "+1 555 0100"},
                                                     {"Mobile", "+1 555 0199"},
                                                     {"Email", "ann@example.com"},
                                                     {"Home", ""}};
    EXPECT_EQ(ann->properties, expected);
    EXPECT_TRUE(At<Contact>(contacts, 1)->properties.empty());
}

TEST(DomainQuarnLoad, ConversationsCarryTheirMessagesInOrder) {
    ScriptedService service;
    service.script.lists[CT_SMS] = [] {
        return Array({
            Dict({{"id", Str("7")},
                  {"phone", Str("+44 20 7946 0000")},
                  {"another", Str("bob@example.com")},
                  {"message", Array({Dict({{"country", Str("gb")},
                                           {"service", Str("SMS")},
                                           {"text", Str("Hi \xF0\x9F\x98\x80")},
                                           {"date", Str("2021-05-06 07:08:09")},
                                           {"type", plist_new_uint(1)}}),
                                     Dict({{"text", Str("no type")}})})}}),
            Dict({{"id", Str("8")}}),
        });
    };
    BackupDevice backup{};
    Device device;
    Collector collector;
    RunLoad(&backup, &collector, &device);
    ASSERT_TRUE(collector.WaitFor(11));
    RecordList& chats = collector.ListOf(CT_SMS);
    ASSERT_EQ(chats.size(), 2u);
    Sms* chat = At<Sms>(chats, 0);
    EXPECT_EQ(chat->id, "7");
    EXPECT_EQ(chat->phone, "+44 20 7946 0000");
    EXPECT_EQ(chat->another, "bob@example.com");
    ASSERT_EQ(chat->messages.size(), 2u);
    const Message& first = *chat->messages[0];
    EXPECT_EQ(first.country, "gb");
    EXPECT_EQ(first.service, "SMS");
    EXPECT_EQ(first.text, wxString::FromUTF8("Hi \xF0\x9F\x98\x80"));
    EXPECT_EQ(first.date, "2021-05-06 07:08:09");
    EXPECT_EQ(first.type, 1u);
    EXPECT_EQ(chat->messages[1]->text, "no type");
    EXPECT_EQ(chat->messages[1]->type, 0u);
    EXPECT_TRUE(At<Sms>(chats, 1)->messages.empty());
}

// Sizes are shown, not counted: the display form of the byte count, 0 when it is missing.
TEST(DomainQuarnLoad, MediaKindsShowSizesInDisplayForm) {
    ScriptedService service;
    auto pictures = [] {
        return Array({Dict({{"file_name", Str("IMG_0001.JPG")},
                            {"path", Str("/backup/ab/ab12")},
                            {"size", plist_new_uint(2048)}}),
                      Dict({{"file_name", Str("no size")}})});
    };
    for (int type : {CT_SMS_ATTACHMENT, CT_CAMERA_ROLL, CT_PHOTO})
        service.script.lists[type] = pictures;
    service.script.lists[CT_VOICE_MEMO] = [] {
        return Array({Dict({{"name", Str("Memo 1")},
                            {"duration", Str("00:01:05")},
                            {"date", Str("2022-02-03 04:05:06")},
                            {"title", Str("Lecture")},
                            {"path", Str("/backup/cd/cd34")},
                            {"size", plist_new_uint(1536)}}),
                      Dict({})});
    };
    BackupDevice backup{};
    Device device;
    Collector collector;
    RunLoad(&backup, &collector, &device);
    ASSERT_TRUE(collector.WaitFor(11));
    for (int type : {CT_SMS_ATTACHMENT, CT_CAMERA_ROLL, CT_PHOTO}) {
        SCOPED_TRACE(type);
        RecordList& list = collector.ListOf(type);
        ASSERT_EQ(list.size(), 2u);
        Photo* photo = At<Photo>(list, 0);
        EXPECT_EQ(photo->fileName, "IMG_0001.JPG");
        EXPECT_EQ(photo->path, "/backup/ab/ab12");
        EXPECT_EQ(photo->size, "2.0 KB");
        EXPECT_EQ(photo->thumbnail, nullptr);
        EXPECT_EQ(At<Photo>(list, 1)->size, "0.0 B");
    }
    RecordList& memos = collector.ListOf(CT_VOICE_MEMO);
    ASSERT_EQ(memos.size(), 2u);
    VoiceMemos* memo = At<VoiceMemos>(memos, 0);
    EXPECT_EQ(memo->name, "Memo 1");
    EXPECT_EQ(memo->duration, "00:01:05");
    EXPECT_EQ(memo->date, "2022-02-03 04:05:06");
    EXPECT_EQ(memo->title, "Lecture");
    EXPECT_EQ(memo->path, "/backup/cd/cd34");
    EXPECT_EQ(memo->size, "1.5 KB");
    EXPECT_EQ(At<VoiceMemos>(memos, 1)->size, "0.0 B");
}

// A list that is no array counts as nothing found; the kind still reports.
TEST(DomainQuarnLoad, ListOfTheWrongShapeGivesAnEmptyList) {
    ScriptedService service;
    service.script.lists[CT_CONTACT] = [] { return Str("not a list"); };
    BackupDevice backup{};
    Device device;
    Collector collector;
    RunLoad(&backup, &collector, &device);
    ASSERT_TRUE(collector.WaitFor(11));
    EXPECT_TRUE(collector.ListOf(CT_CONTACT).empty());
}

TEST(DomainQuarnDevices, EveryBackupBecomesADeviceInListOrder) {
    ScriptedService service;
    BackupDevice second{};
    second.deviceName = nullptr;
    second.productVersion = const_cast<char*>("17.1");
    second.isEncrypted = 1;
    BackupDevice first{};
    first.deviceName = const_cast<char*>("Ann\xE2\x80\x99s iPhone");
    first.lastBackupDate = const_cast<char*>("2024-01-02 03:04:05");
    first.serialNumber = const_cast<char*>("F17XYZ");
    first.productName = const_cast<char*>("iPhone");
    first.productType = const_cast<char*>("iPhone14,2");
    first.productVersion = const_cast<char*>("16.4");
    first.uniqueIdentifier = const_cast<char*>("0123abcd");
    first.next = &second;
    service.script.listHead = &first;

    std::vector<Device*> devices = DomainQuarn::GetBackupDevices();
    ASSERT_EQ(devices.size(), 2u);
    Device* ann = devices[0];
    EXPECT_EQ(ann->deviceName, wxString::FromUTF8("Ann\xE2\x80\x99s iPhone"));
    EXPECT_EQ(ann->lastBackupDate, "2024-01-02 03:04:05");
    EXPECT_EQ(ann->serialNumber, "F17XYZ");
    EXPECT_EQ(ann->productName, "iPhone");
    EXPECT_EQ(ann->productType, "iPhone14,2");
    EXPECT_EQ(ann->productVersion, "16.4");
    EXPECT_EQ(ann->uniqueIdentifier, "0123abcd");
    EXPECT_EQ(ann->isEncrypted, 0);
    EXPECT_EQ(ann->backup, &first);
    EXPECT_FALSE(ann->IsLoaded());
    for (int type = 0; type <= 10; ++type) {
        EXPECT_EQ(*ann->ListSlot(type), nullptr);
        EXPECT_EQ(*ann->GridSlot(type), nullptr);
    }
    EXPECT_TRUE(devices[1]->deviceName.empty());
    EXPECT_EQ(devices[1]->productVersion, "17.1");
    EXPECT_EQ(devices[1]->isEncrypted, 1);
    EXPECT_EQ(devices[1]->backup, &second);
    for (Device* device : devices) delete device;

    service.script.listHead = nullptr;
    EXPECT_TRUE(DomainQuarn::GetBackupDevices().empty());
}

// ---- the real library ----------------------------------------------------------------

class DomainQuarnLibrary : public ::testing::Test {
  protected:
    void SetUp() override {
        saved_ = DomainQuarn::service;
        DomainQuarn::InitQuarnService();
        ASSERT_NE(DomainQuarn::service, nullptr);
    }
    void TearDown() override {
        DomainQuarn::FreeQuarnService();
        EXPECT_EQ(DomainQuarn::service, nullptr);
        DomainQuarn::service = saved_;
    }

  private:
    DataRecoveryService* saved_ = nullptr;
};

// An unreadable manifest is reported by name instead of as eleven empty kinds, which the
// user could not tell from an empty phone.
TEST_F(DomainQuarnLibrary, UnreadableManifestIsReportedByName) {
    fixture::TempDir tmp;
    for (fixture::ManifestKind kind : {fixture::ManifestKind::Db, fixture::ManifestKind::Mbdb}) {
        SCOPED_TRACE(static_cast<int>(kind));
        fixture::BackupBuilder builder(tmp.Path(kind == fixture::ManifestKind::Db ? "db" : "mbdb"),
                                       kind);
        builder.WithoutManifest();
        ASSERT_TRUE(builder.Write());
        fixture::DevicePtr backup = fixture::ListedDevice(builder.BackupPath(), kind);
        Device device;
        Collector collector;
        RunLoad(backup.get(), &collector, &device);
        fixture::WaitUntil([&] { return !collector.unreadable.empty(); }, std::chrono::seconds(10),
                           [] { wxAppConsole::GetInstance()->ProcessPendingEvents(); });
        EXPECT_EQ(collector.unreadable,
                  std::vector<std::string>{kind == fixture::ManifestKind::Db ? "Manifest.db"
                                                                             : "Manifest.mbdb"});
        EXPECT_TRUE(collector.ids.empty());
    }
}

TEST_F(DomainQuarnLibrary, NoBackupsOnTheMachineGivesNoDevices) {
    fixture::TempDir tmp;
    fixture::ScopedHome home(tmp.path());
    EXPECT_TRUE(DomainQuarn::GetBackupDevices().empty());
}

namespace {

struct PlistFree {
    void operator()(plist_t node) const { plist_free(node); }
};

std::string PlistText(plist_t dict, const char* key) {
    char* value = nullptr;
    plist_t node = plist_dict_get_item(dict, key);
    if (node != nullptr) plist_get_string_val(node, &value);
    std::string text = value != nullptr ? value : "";
    free(value);
    return text;
}

std::string Utf8(const wxString& text) {
    return text.utf8_string();
}

// The library's own list of one kind for the same backup, read on a separately analysed
// record, so the records can be compared with what the library hands out.
std::unique_ptr<void, PlistFree> LibraryList(const fixture::BackupBuilder& builder,
                                             iDeviceContentType type) {
    fixture::DevicePtr device = fixture::AnalyzedDevice(builder);
    // The library needs the contacts read first (it names the other parties from them).
    plist_free(DomainQuarn::service->GetContentList(device.get(), CT_CONTACT));
    return std::unique_ptr<void, PlistFree>(
        DomainQuarn::service->GetContentList(device.get(), type));
}

}  // namespace

TEST_F(DomainQuarnLibrary, ContactsAndMessagesEqualTheLibraryListsFieldByField) {
    fixture::TempDir tmp;
    fixture::AddressBookFixture book;
    fixture::PersonDetails ann;
    ann.organization = "Acme";
    ann.jobTitle = "Buyer";
    ann.creationDate = 599529600;
    book.AddPerson(1, "Ann", nullptr, "Lee", ann);
    book.AddPerson(2, "Bo", nullptr, "Chen");
    book.AddValue(1, "_$!<Mobile>!$_", "+1 555-123-4567");
    book.AddValue(1, "_$!<Mobile>!$_", "+1 555-987-6543");
    book.AddValue(1, "_$!<Home>!$_", "ann@example.com");
    book.AddValue(2, "_$!<Work>!$_", "+44 20 7946 0000");
    fixture::SmsFixture sms;
    int64_t annChat = sms.AddChat("+15551234567");
    sms.AddMessage(annChat, "Hi Ann", 599529600, 1);
    sms.AddMessage(annChat, "Hello back \xE2\x9C\x8C", 599529660, 0);
    int64_t stranger = sms.AddChat("+15550001111");
    sms.AddMessage(stranger, "Who is this?", 599529700, 0);
    ASSERT_TRUE(book.Write(tmp.Path("AddressBook.sqlitedb")));
    ASSERT_TRUE(sms.Write(tmp.Path("sms.db")));

    for (fixture::ManifestKind kind : {fixture::ManifestKind::Db, fixture::ManifestKind::Mbdb}) {
        SCOPED_TRACE(static_cast<int>(kind));
        fixture::BackupBuilder builder(tmp.Path(kind == fixture::ManifestKind::Db ? "db" : "mbdb"),
                                       kind);
        builder.AddFolder("HomeDomain", "Library/AddressBook");
        builder.AddFileFromDisk("HomeDomain", "Library/AddressBook/AddressBook.sqlitedb",
                                tmp.Path("AddressBook.sqlitedb"));
        builder.AddFolder("HomeDomain", "Library/SMS");
        builder.AddFileFromDisk("HomeDomain", "Library/SMS/sms.db", tmp.Path("sms.db"));
        ASSERT_TRUE(builder.Write());

        fixture::DevicePtr backup = fixture::ListedDevice(builder.BackupPath(), kind);
        Device device;
        Collector collector;
        RunLoad(backup.get(), &collector, &device);
        ASSERT_TRUE(collector.WaitFor(11));
        EXPECT_EQ(collector.ids, kStepOrder);
        // The library gives deleted items: one more event per kind, in the same order.
        ASSERT_TRUE(fixture::WaitUntil(
            [&] { return collector.deletedIds.size() >= 11; }, std::chrono::seconds(10),
            [] { wxAppConsole::GetInstance()->ProcessPendingEvents(); }));
        EXPECT_EQ(collector.deletedIds, kStepOrder);

        auto contacts = LibraryList(builder, CT_CONTACT);
        ASSERT_NE(contacts.get(), nullptr);
        RecordList& people = collector.ListOf(CT_CONTACT);
        ASSERT_EQ(people.size(), plist_array_get_size(contacts.get()));
        ASSERT_EQ(people.size(), 2u);
        for (uint32_t i = 0; i < people.size(); ++i) {
            plist_t dict = plist_array_get_item(contacts.get(), i);
            Contact* person = At<Contact>(people, i);
            EXPECT_EQ(Utf8(person->name), PlistText(dict, "name"));
            EXPECT_EQ(Utf8(person->organization), PlistText(dict, "organization"));
            EXPECT_EQ(Utf8(person->department), PlistText(dict, "department"));
            EXPECT_EQ(Utf8(person->note), PlistText(dict, "note"));
            EXPECT_EQ(Utf8(person->birthday), PlistText(dict, "birthday"));
            EXPECT_EQ(Utf8(person->jobTitle), PlistText(dict, "jobTitle"));
            EXPECT_EQ(Utf8(person->nickName), PlistText(dict, "nickName"));
            EXPECT_EQ(Utf8(person->creationDate), PlistText(dict, "creationDate"));
            plist_t properties = plist_dict_get_item(dict, "properties");
            std::vector<Contact::Property> expected;
            for (uint32_t p = 0; p < plist_array_get_size(properties); ++p) {
                plist_t pair = plist_array_get_item(properties, p);
                plist_dict_iter iter = nullptr;
                plist_dict_new_iter(pair, &iter);
                char* label = nullptr;
                plist_t value = nullptr;
                plist_dict_next_item(pair, iter, &label, &value);
                char* text = nullptr;
                plist_get_string_val(value, &text);
                expected.emplace_back(wxString::FromUTF8(label), wxString::FromUTF8(text));
                free(label);
                free(text);
                free(iter);
            }
            EXPECT_EQ(person->properties, expected);
        }
        EXPECT_EQ(At<Contact>(people, 0)->organization, "Acme");
        EXPECT_EQ(At<Contact>(people, 0)->properties.size(), 3u);  // both Mobile numbers kept

        auto chats = LibraryList(builder, CT_SMS);
        ASSERT_NE(chats.get(), nullptr);
        RecordList& conversations = collector.ListOf(CT_SMS);
        ASSERT_EQ(conversations.size(), plist_array_get_size(chats.get()));
        ASSERT_EQ(conversations.size(), 2u);
        size_t messageCount = 0;
        for (uint32_t i = 0; i < conversations.size(); ++i) {
            plist_t dict = plist_array_get_item(chats.get(), i);
            Sms* chat = At<Sms>(conversations, i);
            EXPECT_EQ(Utf8(chat->id), PlistText(dict, "id"));
            EXPECT_EQ(Utf8(chat->phone), PlistText(dict, "phone"));
            EXPECT_EQ(Utf8(chat->another), PlistText(dict, "another"));
            plist_t messages = plist_dict_get_item(dict, "message");
            ASSERT_EQ(chat->messages.size(), plist_array_get_size(messages));
            for (uint32_t m = 0; m < chat->messages.size(); ++m) {
                plist_t entry = plist_array_get_item(messages, m);
                const Message& message = *chat->messages[m];
                EXPECT_EQ(Utf8(message.country), PlistText(entry, "country"));
                EXPECT_EQ(Utf8(message.service), PlistText(entry, "service"));
                EXPECT_EQ(Utf8(message.text), PlistText(entry, "text"));
                EXPECT_EQ(Utf8(message.date), PlistText(entry, "date"));
                uint64_t type = 0;
                plist_get_uint_val(plist_dict_get_item(entry, "type"), &type);
                EXPECT_EQ(message.type, type);
                ++messageCount;
            }
        }
        EXPECT_EQ(messageCount, 3u);
    }
}

TEST(DhThreadEvent, IsAThreadEventWhoseClonesCarryNoPayload) {
    const wxClassInfo* info = wxClassInfo::FindClass("DhThreadEvent");
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(info->IsKindOf(wxCLASSINFO(wxThreadEvent)));

    int payload = 0;
    DhThreadEvent event(wxEVT_THREAD, CT_PHOTO, &payload);
    event.SetString("0:19");
    EXPECT_EQ(event.GetEventCategory(), wxEVT_CATEGORY_THREAD);
    std::unique_ptr<wxEvent> clone(event.Clone());
    DhThreadEvent* copy = dynamic_cast<DhThreadEvent*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetId(), CT_PHOTO);
    EXPECT_EQ(copy->GetString(), "0:19");
    EXPECT_EQ(copy->payload, nullptr);
    EXPECT_EQ(event.payload, &payload);
}
