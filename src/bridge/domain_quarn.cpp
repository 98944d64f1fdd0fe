#include "bridge/domain_quarn.h"

#include <plist/plist.h>
#include <wx/event.h>
#include <wx/image.h>
#include <wx/log.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "bridge/calendar.h"
#include "bridge/call_history.h"
#include "bridge/contact.h"
#include "bridge/device.h"
#include "bridge/dh_thread_event.h"
#include "bridge/load_task_obj.h"
#include "bridge/note.h"
#include "bridge/photo.h"
#include "bridge/safari_history.h"
#include "bridge/sms.h"
#include "bridge/tree_ctrl_icon_kind.h"
#include "bridge/voice_memos.h"
#include "common/file_util.h"
#include "common/image_util.h"
#include "common/string_util.h"

DataRecoveryService* DomainQuarn::service = nullptr;

namespace {

// Makes one record of a kind from one dictionary of its content list.
typedef VqBase* (*RecordMaker)(plist_t dict);

struct PlistFree {
    void operator()(void* node) const { plist_free(static_cast<plist_t>(node)); }
};
typedef std::unique_ptr<void, PlistFree> PlistPtr;

// The string value of node decoded as UTF-8, up to a NUL it holds; empty for a null node,
// a node that is not a string, an empty string or bytes that are not UTF-8. Read through
// the node's length: libplist's copying getter aborts on a string holding U+0000.
wxString GetPlistStringToWxString(plist_t node) {
    uint64_t length = 0;
    const char* value = node != nullptr ? plist_get_string_ptr(node, &length) : nullptr;
    if (value == nullptr) return wxString();
    return wxString::FromUTF8(value, strnlen(value, static_cast<size_t>(length)));
}

wxString Text(plist_t dict, const char* key) {
    return GetPlistStringToWxString(plist_dict_get_item(dict, key));
}

// The unsigned value at key; 0 when it is missing or not an unsigned integer.
uint64_t Unsigned(plist_t dict, const char* key) {
    uint64_t value = 0;
    plist_t node = plist_dict_get_item(dict, key);
    if (node != nullptr) plist_get_uint_val(node, &value);
    return value;
}

wxString DisplaySize(plist_t dict) {
    return FileUtil::ZLGetFormatSizeFromBytes(Unsigned(dict, "size"));
}

// Appends every entry of one dictionary with a non-empty label, in libplist's order. The
// labels are keys the library made from C strings, so the key getter's length check holds
// (libplist 2.2 has no length-aware key getter).
void AppendProperties(plist_t dict, std::vector<Contact::Property>* properties) {
    plist_dict_iter iter = nullptr;
    plist_dict_new_iter(dict, &iter);
    if (iter == nullptr) return;
    for (;;) {
        char* key = nullptr;
        plist_t value = nullptr;
        plist_dict_next_item(dict, iter, &key, &value);
        if (key == nullptr) break;
        wxString label = wxString::FromUTF8(key);
        free(key);
        if (!label.empty()) properties->emplace_back(label, GetPlistStringToWxString(value));
    }
    free(iter);
}

// "properties" is an array of one-entry dictionaries (a label may repeat); a plain
// dictionary is read the same way, so either shape keeps every pair in order.
void ReadProperties(plist_t node, std::vector<Contact::Property>* properties) {
    if (node == nullptr) return;
    if (plist_get_node_type(node) == PLIST_DICT) {
        AppendProperties(node, properties);
        return;
    }
    if (plist_get_node_type(node) != PLIST_ARRAY) return;
    const uint32_t count = plist_array_get_size(node);
    for (uint32_t i = 0; i < count; ++i) {
        plist_t entry = plist_array_get_item(node, i);
        if (plist_get_node_type(entry) == PLIST_DICT) AppendProperties(entry, properties);
    }
}

VqBase* MakeContact(plist_t dict) {
    Contact* contact = new Contact;
    contact->name = Text(dict, "name");
    contact->organization = Text(dict, "organization");
    contact->department = Text(dict, "department");
    contact->note = Text(dict, "note");
    contact->birthday = Text(dict, "birthday");
    contact->jobTitle = Text(dict, "jobTitle");
    contact->nickName = Text(dict, "nickName");
    contact->creationDate = Text(dict, "creationDate");
    ReadProperties(plist_dict_get_item(dict, "properties"), &contact->properties);
    return contact;
}

VqBase* MakeCallHistory(plist_t dict) {
    CallHistory* call = new CallHistory;
    call->name = Text(dict, "name");
    call->address = Text(dict, "address");
    call->date = Text(dict, "date");
    call->type = Text(dict, "type");
    call->duration = Text(dict, "duration");
    return call;
}

VqBase* MakeNote(plist_t dict) {
    Note* note = new Note;
    note->createDate = Text(dict, "create_date");
    note->modifyDate = Text(dict, "modify_date");
    note->title = Text(dict, "title");
    note->body = Text(dict, "body");
    return note;
}

VqBase* MakeSafariHistory(plist_t dict) {
    SafariHistory* page = new SafariHistory;
    page->title = Text(dict, "title");
    page->type = Text(dict, "type");
    page->url = Text(dict, "url");
    return page;
}

VqBase* MakeCalendar(plist_t dict) {
    Calendar* event = new Calendar;
    event->title = Text(dict, "title");
    event->location = Text(dict, "location");
    event->description = Text(dict, "description");
    event->url = Text(dict, "url");
    event->startDate = Text(dict, "start_date");
    event->endDate = Text(dict, "end_date");
    event->area = Text(dict, "area");
    event->allDay = Text(dict, "all_day");
    event->status = Text(dict, "status");
    return event;
}

Message* MakeMessage(plist_t dict) {
    Message* message = new Message;
    message->country = Text(dict, "country");
    message->service = Text(dict, "service");
    message->text = Text(dict, "text");
    message->date = Text(dict, "date");
    message->type = Unsigned(dict, "type");
    return message;
}

VqBase* MakeSms(plist_t dict) {
    Sms* sms = new Sms;
    sms->id = Text(dict, "id");
    sms->phone = Text(dict, "phone");
    sms->another = Text(dict, "another");
    plist_t messages = plist_dict_get_item(dict, "message");
    if (plist_get_node_type(messages) != PLIST_ARRAY) return sms;
    const uint32_t count = plist_array_get_size(messages);
    for (uint32_t i = 0; i < count; ++i) {
        plist_t entry = plist_array_get_item(messages, i);
        if (plist_get_node_type(entry) == PLIST_DICT)
            sms->messages.emplace_back(MakeMessage(entry));
    }
    return sms;
}

VqBase* MakeVoiceMemos(plist_t dict) {
    VoiceMemos* memo = new VoiceMemos;
    memo->name = Text(dict, "name");
    memo->duration = Text(dict, "duration");
    memo->date = Text(dict, "date");
    memo->title = Text(dict, "title");
    memo->path = Text(dict, "path");
    memo->size = DisplaySize(dict);
    return memo;
}

VqBase* MakePhoto(plist_t dict) {
    Photo* photo = new Photo;
    photo->fileName = Text(dict, "file_name");
    photo->path = Text(dict, "path");
    photo->size = DisplaySize(dict);
    return photo;
}

// The library's list of one kind, or null when the device cannot be asked.
PlistPtr FetchContentList(Device* device, iDeviceContentType type) {
    if (DomainQuarn::service == nullptr || !device->IsAlive() || device->backup == nullptr)
        return PlistPtr();
    return PlistPtr(DomainQuarn::service->GetContentList(device->backup, type));
}

// One step of the load: fetches the kind's list, converts every dictionary into a record
// and queues the new (possibly empty) RecordList with event id eventId. A list that is not
// an array, and elements that are not dictionaries, count as nothing found.
void LoadKind(Device* device, wxEvtHandler* handler, iDeviceContentType type,
              TreeCtrlIcon_Kind eventId, RecordMaker make) {
    PlistPtr list = FetchContentList(device, type);
    RecordList* records = new RecordList;
    plist_t array = list.get();
    if (array != nullptr && plist_get_node_type(array) == PLIST_ARRAY) {
        const uint32_t count = plist_array_get_size(array);
        records->reserve(count);
        for (uint32_t i = 0; i < count; ++i) {
            plist_t dict = plist_array_get_item(array, i);
            if (plist_get_node_type(dict) == PLIST_DICT) records->push_back(make(dict));
        }
    }
    list.reset();
    handler->QueueEvent(new DhThreadEvent(wxEVT_THREAD, eventId, records));
}

struct LoadStep {
    iDeviceContentType type;
    RecordMaker make;
};

// Contacts first: the library resolves names in the other kinds from the contacts it read.
const LoadStep kLoadSteps[] = {
    {CT_CONTACT, MakeContact},
    {CT_CALL_HISTORY, MakeCallHistory},
    {CT_NOTE, MakeNote},
    {CT_SAFARI, MakeSafariHistory},
    {CT_CALENDAR, MakeCalendar},
    {CT_REMINDER, MakeCalendar},
    {CT_SMS, MakeSms},
    {CT_SMS_ATTACHMENT, MakePhoto},
    {CT_VOICE_MEMO, MakeVoiceMemos},
    {CT_CAMERA_ROLL, MakePhoto},
    {CT_PHOTO, MakePhoto},
};

// At most 100 x 100, proportions kept, never less than one pixel a side.
wxBitmap* MakeThumbnail(const wxImage& image) {
    const float w = static_cast<float>(image.GetWidth());
    const float h = static_cast<float>(image.GetHeight());
    const float r = w / (h / 100);
    int width = 100;
    int height = 100;
    if (r - 100 <= 0)
        width = static_cast<int>(r);
    else
        height = static_cast<int>(h / (w / 100));
    if (width < 1) width = 1;
    if (height < 1) height = 1;
    return new wxBitmap(image.Scale(width, height, wxIMAGE_QUALITY_NORMAL));
}

wxBitmap* LoadThumbnail(const wxString& path) {
    wxLogNull quiet;
    wxImage image;
    if (!path.empty() && image.LoadFile(path, wxBITMAP_TYPE_ANY, -1) && image.IsOk())
        return MakeThumbnail(image);
    return ImageUtil::GetBitmapResourceP("image/content/unload_picture.png", wxBITMAP_TYPE_PNG);
}

void QueueThumbnailBatch(const LoadTaskObj& task, size_t first, size_t last) {
    DhThreadEvent* event = new DhThreadEvent(
        wxEVT_THREAD, 12, new LoadTaskObj(nullptr, nullptr, task.grid, task.records, -1));
    event->SetString(wxString::Format("%d:%d", static_cast<int>(first), static_cast<int>(last)));
    task.handler->QueueEvent(event);
}

}  // namespace

void DomainQuarn::InitQuarnService() {
    service = CreateDataRecoveryService();
}

void DomainQuarn::FreeQuarnService() {
    if (service != nullptr) FreeiDeviceBackupService(service);
    service = nullptr;
}

std::vector<Device*> DomainQuarn::GetBackupDevices() {
    std::vector<Device*> devices;
    if (service == nullptr) return devices;
    for (BackupDevice* b = service->GetBackupDeviceList(); b != nullptr; b = b->next) {
        Device* device = new Device;
        device->deviceName = StringUtil::NullToEmptyString(b->deviceName);
        device->lastBackupDate = StringUtil::NullToEmptyString(b->lastBackupDate);
        device->serialNumber = StringUtil::NullToEmptyString(b->serialNumber);
        device->productName = StringUtil::NullToEmptyString(b->productName);
        device->productType = StringUtil::NullToEmptyString(b->productType);
        device->productVersion = StringUtil::NullToEmptyString(b->productVersion);
        device->uniqueIdentifier = StringUtil::NullToEmptyString(b->uniqueIdentifier);
        device->isEncrypted = b->isEncrypted;
        device->backup = b;
        devices.push_back(device);
    }
    return devices;
}

void DomainQuarn::LoadKindData(void* data) {
    std::unique_ptr<LoadTaskObj> task(static_cast<LoadTaskObj*>(data));
    Device* device = task->device;
    // Whatever AnalyzeBackup reports, every kind still reports (empty when unreadable).
    if (service != nullptr && device->IsAlive() && device->backup != nullptr)
        service->AnalyzeBackup(device->backup);
    for (const LoadStep& step : kLoadSteps)
        LoadKind(device, task->handler, step.type, static_cast<TreeCtrlIcon_Kind>(step.type),
                 step.make);
}

void DomainQuarn::LoadImageShow(void* data) {
    std::unique_ptr<LoadTaskObj> task(static_cast<LoadTaskObj*>(data));
    const size_t total = task->records->size();
    size_t count = 0;
    for (size_t i = 1; i <= total; ++i) {
        Photo* photo = static_cast<Photo*>((*task->records)[i - 1]);
        photo->thumbnail.reset(LoadThumbnail(photo->path));
        if (++count == 20) {
            QueueThumbnailBatch(*task, i - 20, i - 1);
            count = 0;
        }
    }
    if (count > 0) QueueThumbnailBatch(*task, total - count, total - 1);
    task->handler->QueueEvent(new wxThreadEvent(wxEVT_THREAD, 13));
}
