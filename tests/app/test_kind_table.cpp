// The kind table against the library: every key the library writes into a content list is
// one the table declares for that kind, with the declared node type, and every declared key
// is written for some backup. The backups are the demo generator's, which fills every kind
// through the fixture builders on both manifest kinds.
#include <gtest/gtest.h>
#include <plist/plist.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <utility>

#include "base/quarn_handles.h"
#include "bridge/device.h"
#include "bridge/kind_table.h"
#include "fixture/backup_builder.h"
#include "fixture/demo_backups.h"
#include "service/service.h"

namespace {

const KindKey* FindKey(const KindKey* keys, size_t count, const char* name) {
    for (size_t i = 0; i < count; ++i) {
        if (keys[i].name == nullptr || std::strcmp(keys[i].name, name) == 0) return &keys[i];
    }
    return nullptr;
}

// Checks every key of dict against keys and records each one found as "<path>/<key>".
void CheckDict(plist_t dict, const KindKey* keys, size_t count, const std::string& path,
               std::set<std::string>& seen) {
    plist_dict_iter raw = nullptr;
    plist_dict_new_iter(dict, &raw);
    PlistIterPtr iter(raw);
    ASSERT_TRUE(iter);
    for (;;) {
        char* rawKey = nullptr;
        plist_t value = nullptr;
        plist_dict_next_item(dict, iter.get(), &rawKey, &value);
        MallocText key(rawKey);
        if (!key) break;
        const KindKey* declared = FindKey(keys, count, key.get());
        ASSERT_NE(declared, nullptr) << path << ": undeclared key \"" << key.get() << "\"";
        EXPECT_EQ(plist_get_node_type(value), declared->type) << path << "/" << key.get();
        const std::string name = declared->name != nullptr ? declared->name : "*";
        seen.insert(path + "/" + name);
        if (declared->elements == nullptr || plist_get_node_type(value) != PLIST_ARRAY) continue;
        for (uint32_t i = 0; i < plist_array_get_size(value); ++i) {
            plist_t element = plist_array_get_item(value, i);
            ASSERT_EQ(plist_get_node_type(element), PLIST_DICT) << path << "/" << name;
            CheckDict(element, declared->elements, declared->elementCount, path + "/" + name, seen);
        }
    }
}

void Declared(const KindKey* keys, size_t count, const std::string& path,
              std::set<std::string>& declared) {
    for (size_t i = 0; i < count; ++i) {
        const std::string name = keys[i].name != nullptr ? keys[i].name : "*";
        declared.insert(path + "/" + name);
        if (keys[i].elements != nullptr)
            Declared(keys[i].elements, keys[i].elementCount, path + "/" + name, declared);
    }
}

}  // namespace

TEST(KindTable, DescribesEveryContentTypeOnceInOrder) {
    std::set<std::string> commandNames;
    for (int type = 0; type < KindTable::kCount; ++type) {
        const KindDescriptor& kind = KindTable::All()[type];
        EXPECT_EQ(kind.type, type);
        EXPECT_EQ(KindTable::Find(type), &kind);
        EXPECT_EQ(KindTable::FindByCommandName(kind.commandName), &kind);
        commandNames.insert(kind.commandName);
        // A kind is shown either as pictures or as a text grid, and exported either as a
        // report or as files.
        EXPECT_EQ(kind.picture, kind.gridColumnCount == 0) << kind.commandName;
        EXPECT_NE(kind.reportColumnCount > 0, kind.filePath != nullptr) << kind.commandName;
    }
    EXPECT_EQ(commandNames.size(), static_cast<size_t>(KindTable::kCount));
    EXPECT_EQ(KindTable::Find(-1), nullptr);
    EXPECT_EQ(KindTable::Find(KindTable::kCount), nullptr);
    EXPECT_EQ(KindTable::FindByCommandName("nothing"), nullptr);
}

// The names a Device gives its slots are the table's slots of those kinds, and every kind
// has one list and one grid slot of its own.
TEST(KindTable, DeviceSlotsFollowTheTable) {
    Device device;
    const std::pair<RecordList**, int> lists[] = {
        {&device.callHistoryList, CT_CALL_HISTORY},
        {&device.contactList, CT_CONTACT},
        {&device.smsList, CT_SMS},
        {&device.smsAttachmentList, CT_SMS_ATTACHMENT},
        {&device.noteList, CT_NOTE},
        {&device.safariList, CT_SAFARI},
        {&device.calendarList, CT_CALENDAR},
        {&device.reminderList, CT_REMINDER},
        {&device.voiceMemoList, CT_VOICE_MEMO},
        {&device.cameraRollList, CT_CAMERA_ROLL},
        {&device.photoList, CT_PHOTO},
    };
    for (const auto& named : lists) EXPECT_EQ(named.first, device.ListSlot(named.second));
    const std::pair<wxGrid**, int> grids[] = {
        {&device.callHistoryGrid, CT_CALL_HISTORY},
        {&device.contactGrid, CT_CONTACT},
        {&device.smsGrid, CT_SMS},
        {&device.smsAttachmentGrid, CT_SMS_ATTACHMENT},
        {&device.noteGrid, CT_NOTE},
        {&device.safariGrid, CT_SAFARI},
        {&device.calendarGrid, CT_CALENDAR},
        {&device.reminderGrid, CT_REMINDER},
        {&device.voiceMemoGrid, CT_VOICE_MEMO},
        {&device.cameraRollGrid, CT_CAMERA_ROLL},
        {&device.photoGrid, CT_PHOTO},
    };
    for (const auto& named : grids) EXPECT_EQ(named.first, device.GridSlot(named.second));
    std::set<void*> slots;
    for (int type = 0; type < KindTable::kCount; ++type) {
        EXPECT_EQ(*device.ListSlot(type), nullptr);
        EXPECT_EQ(*device.GridSlot(type), nullptr);
        slots.insert(device.ListSlot(type));
        slots.insert(device.GridSlot(type));
    }
    EXPECT_EQ(slots.size(), static_cast<size_t>(2 * KindTable::kCount));
    EXPECT_EQ(device.ListSlot(KindTable::kCount), nullptr);
    EXPECT_EQ(device.GridSlot(-1), nullptr);
    EXPECT_FALSE(device.IsLoaded());
    device.callHistoryList = reinterpret_cast<RecordList*>(&device);
    EXPECT_TRUE(device.IsLoaded());
    device.callHistoryList = nullptr;
}

TEST(KindTable, DeclaresExactlyTheKeysTheLibraryWrites) {
    fixture::TempDir home;
    ASSERT_TRUE(fixture::WriteDemoBackups(home.path()));
    fixture::ScopedHome scoped(home.path());
    DataRecoveryService* service = CreateDataRecoveryService();
    BackupDevice* list = service->GetBackupDeviceList();
    ASSERT_NE(list, nullptr);
    std::set<std::string> seen;
    for (BackupDevice* device = list; device != nullptr; device = device->next) {
        ASSERT_EQ(service->AnalyzeBackup(device), 1);
        for (const KindDescriptor& kind : KindTable::All()) {
            PlistPtr items(service->GetContentList(device, kind.type));
            ASSERT_TRUE(items) << kind.commandName;
            for (uint32_t i = 0; i < plist_array_get_size(items.get()); ++i) {
                CheckDict(plist_array_get_item(items.get(), i), kind.keys, kind.keyCount,
                          kind.commandName, seen);
            }
        }
    }
    service->FreeBackupDevice(list);
    FreeiDeviceBackupService(service);

    std::set<std::string> declared;
    for (const KindDescriptor& kind : KindTable::All())
        Declared(kind.keys, kind.keyCount, kind.commandName, declared);
    for (const std::string& key : declared) EXPECT_TRUE(seen.count(key)) << key << " never written";
}
