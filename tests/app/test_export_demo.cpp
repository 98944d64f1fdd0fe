// The demo backup generator, run as the start script runs it, and its backups read back
// through the library: both manifest kinds, every kind present, real pictures and sound.
#include <gtest/gtest.h>
#include <plist/plist.h>
#include <wx/event.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "bridge/deleted_list.h"
#include "bridge/device.h"
#include "bridge/dh_thread_event.h"
#include "bridge/domain_quarn.h"
#include "bridge/load_task_obj.h"
#include "bridge/photo.h"
#include "bridge/voice_memos.h"
#include "export/domain_export.h"
#include "export/export_obj.h"
#include "export/export_result.h"
#include "fixture/backup_builder.h"
#include "picture/picture_format.h"
#include "picture/thumbnail_maker.h"
#include "service/service.h"

namespace {

std::string Quoted(const std::string& text) {
    return "'" + text + "'";
}

int RunGenerator(const std::string& arguments) {
    const std::string command = Quoted(std::string(KELVANE_STAGE_DIR) + "/kelvane-demo-backup") +
                                " " + arguments + " > /dev/null 2>&1";
    return std::system(command.c_str());
}

std::string Text(plist_t dict, const char* key) {
    plist_t node = plist_dict_get_item(dict, key);
    char* value = nullptr;
    if (node != nullptr) plist_get_string_val(node, &value);
    std::string text = value != nullptr ? value : "";
    free(value);
    return text;
}

// Collects what the content load and the export queue, as the content browser would.
class Collector : public wxEvtHandler {
  public:
    void QueueEvent(wxEvent* event) override {
        auto* carrier = dynamic_cast<DhThreadEvent*>(event);
        if (event->GetId() == kExportFinishedEventId) {
            ++finished;
            if (carrier != nullptr) delete static_cast<ExportResult*>(carrier->payload);
        } else if (carrier != nullptr && event->GetId() >= kDeletedListEventId) {
            deleted[carrier->GetId() - kDeletedListEventId].reset(
                static_cast<DeletedList*>(carrier->payload));
        } else if (carrier != nullptr) {
            lists[carrier->GetId()] = static_cast<RecordList*>(carrier->payload);
        }
        delete event;
    }
    ~Collector() override {
        for (auto& entry : deleted) {
            for (VqBase* record : entry.second->records) delete record;
        }
    }
    std::map<int, RecordList*> lists;
    // The kinds' deleted items, which the load sends after every live list.
    std::map<int, std::unique_ptr<DeletedList>> deleted;
    int finished = 0;
};

int CountRows(const std::string& html) {
    int rows = 0;
    for (size_t at = html.find("<tr>"); at != std::string::npos; at = html.find("<tr>", at + 1)) {
        ++rows;
    }
    return rows;
}

}  // namespace

TEST(DemoBackup, WritesThreeBackupsThatTheLibraryReadsWhole) {
    fixture::TempDir home;
    ASSERT_EQ(RunGenerator(Quoted(home.path())), 0);
    // A second run must not touch what is there.
    EXPECT_NE(RunGenerator(Quoted(home.path())), 0);
    EXPECT_EQ(RunGenerator("--check " + Quoted(home.path())), 0);

    fixture::ScopedHome scoped(home.path());
    DataRecoveryService* service = CreateDataRecoveryService();
    BackupDevice* list = service->GetBackupDeviceList();
    std::set<int> manifestKinds;
    std::set<std::pair<int, int>> pictureSizes;
    std::set<int> formats;
    int devices = 0;
    for (BackupDevice* device = list; device != nullptr; device = device->next) {
        ++devices;
        SCOPED_TRACE(device->deviceName != nullptr ? device->deviceName : "?");
        manifestKinds.insert(device->manifestKind);
        EXPECT_EQ(device->isEncrypted, 0);
        ASSERT_EQ(service->AnalyzeBackup(device), 1);
        for (int type : {1, 0, 4, 5, 6, 7, 2, 3, 8, 9, 10}) {
            plist_t items = service->GetContentList(device, static_cast<iDeviceContentType>(type));
            ASSERT_NE(items, nullptr) << "kind " << type;
            EXPECT_GT(plist_array_get_size(items), 0u) << "kind " << type;
            for (uint32_t i = 0; i < plist_array_get_size(items); ++i) {
                plist_t item = plist_array_get_item(items, i);
                if (type == CT_CAMERA_ROLL || type == CT_PHOTO || type == CT_SMS_ATTACHMENT) {
                    // Every picture and film shows in the grid; the formats wxWidgets reads
                    // also give their stored size.
                    const std::string path = Text(item, "path");
                    wxImage thumbnail;
                    const ThumbnailMaker::Outcome outcome = ThumbnailMaker::Make(
                        path, wxString::FromUTF8(Text(item, "file_name")), &thumbnail);
                    ASSERT_NE(outcome, ThumbnailMaker::kCannotShow) << Text(item, "file_name");
                    formats.insert(
                        PictureFormat::Detect(PictureFormat::ReadHead(path),
                                              wxString::FromUTF8(Text(item, "file_name"))));
                    wxLogNull quiet;
                    wxImage picture;
                    if (picture.LoadFile(wxString::FromUTF8(path))) {
                        pictureSizes.insert({picture.GetWidth(), picture.GetHeight()});
                    }
                } else if (type == CT_VOICE_MEMO) {
                    EXPECT_EQ(fixture::ReadFile(Text(item, "path")).substr(0, 4), "RIFF");
                }
            }
            plist_free(items);
        }
    }
    service->FreeBackupDevice(list);
    FreeiDeviceBackupService(service);
    EXPECT_EQ(devices, 3);
    EXPECT_EQ(manifestKinds, (std::set<int>{0, 1}));
    EXPECT_GE(pictureSizes.size(), 8u);
    EXPECT_TRUE(pictureSizes.count({4032, 3024}) && pictureSizes.count({1170, 2532}));
    EXPECT_EQ(formats, (std::set<int>{PictureFormat::kJpeg, PictureFormat::kHeif,
                                      PictureFormat::kPng, PictureFormat::kVideo}));
}

TEST(DemoBackup, EveryKindIsRecoveredIntoAFolder) {
    fixture::TempDir home;
    ASSERT_EQ(RunGenerator(Quoted(home.path())), 0);
    fixture::ScopedHome scoped(home.path());
    DomainQuarn::InitQuarnService();
    std::vector<Device*> devices = DomainQuarn::GetBackupDevices();
    ASSERT_EQ(devices.size(), 3u);
    for (Device* device : devices) {
        SCOPED_TRACE(device->deviceName.utf8_str().data());
        Collector collector;
        DomainQuarn::LoadKindData(new LoadTaskObj(device, &collector, nullptr, nullptr, -1));
        ASSERT_EQ(collector.lists.size(), 11u);
        ASSERT_EQ(collector.deleted.size(), 11u);
        fixture::TempDir out;
        const std::map<int, const char*> reports = {{CT_CALL_HISTORY, "Call History.html"},
                                                    {CT_CONTACT, "Contacts.html"},
                                                    {CT_SMS, "Messages.html"},
                                                    {CT_NOTE, "Notes.html"},
                                                    {CT_SAFARI, "Safari.html"},
                                                    {CT_CALENDAR, "Calendar.html"},
                                                    {CT_REMINDER, "Reminders.html"}};
        size_t copies = 0;
        for (auto& [kind, records] : collector.lists) {
            auto* order = new ExportObj;
            order->handler = &collector;
            order->records = records;
            order->kind = kind;
            order->outputFolder = wxString::FromUTF8(out.path());
            for (size_t i = 0; i < records->size(); ++i) order->selection.push_back(i);
            DomainExport::ExportData(order);
            if (reports.count(kind) == 0) copies += records->size();
        }
        EXPECT_EQ(collector.finished, 11);
        for (const auto& [kind, name] : reports) {
            const int rows = CountRows(fixture::ReadFile(out.Path(name)));
            EXPECT_GT(rows, static_cast<int>(collector.lists[kind]->size())) << name;
        }
        // Every picture and recording is copied byte for byte, and nothing else is written.
        std::multiset<std::string> sources;
        for (int kind : {CT_SMS_ATTACHMENT, CT_VOICE_MEMO, CT_CAMERA_ROLL, CT_PHOTO}) {
            for (VqBase* record : *collector.lists[kind]) {
                const wxString& path = kind == CT_VOICE_MEMO
                                           ? static_cast<VoiceMemos*>(record)->path
                                           : static_cast<Photo*>(record)->path;
                sources.insert(fixture::ReadFile(std::string(path.utf8_str())));
            }
        }
        std::multiset<std::string> written;
        for (const auto& entry : std::filesystem::directory_iterator(out.path())) {
            const std::string name = entry.path().filename().string();
            if (entry.path().extension() != ".html" && name.rfind("manifest.", 0) != 0) {
                written.insert(fixture::ReadFile(entry.path().string()));
            }
        }
        EXPECT_EQ(sources.size(), copies);
        EXPECT_TRUE(written == sources);
        for (auto& [kind, records] : collector.lists) {
            for (VqBase* record : *records) delete record;
            delete records;
        }
    }
    DomainQuarn::service->FreeBackupDevice(devices.front()->backup);
    for (Device* device : devices) delete device;
    DomainQuarn::FreeQuarnService();
}
