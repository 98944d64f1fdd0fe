#include "service/content_kinds.h"

#include <algorithm>

#include "base/thread_stop.h"
#include "kinds/calendar.h"
#include "kinds/call_history.h"
#include "kinds/contact.h"
#include "kinds/history.h"
#include "kinds/note.h"
#include "kinds/photo.h"
#include "kinds/recording.h"
#include "kinds/sms.h"
#include "kinds/sms_attachment.h"

namespace {

template <class E, E* BackupDevice::*Field>
Kind* Get(const BackupDevice* device) {
    return device->*Field;
}

template <class E, E* BackupDevice::*Field>
void Create(BackupDevice* device) {
    device->*Field = new E();
}

// Extractors that name what they list through the contacts extractor borrow it.
template <class E, E* BackupDevice::*Field>
void CreateNamed(BackupDevice* device) {
    E* extractor = new E();
    extractor->contact = device->contact;
    device->*Field = extractor;
}

template <class E, E* BackupDevice::*Field>
void Release(BackupDevice* device) {
    delete (device->*Field);
    device->*Field = nullptr;
}

template <class E, E* BackupDevice::*Field>
const ExtractorSlot kOwn = {Get<E, Field>, Create<E, Field>, Release<E, Field>, false};
template <class E, E* BackupDevice::*Field>
const ExtractorSlot kNamed = {Get<E, Field>, CreateNamed<E, Field>, Release<E, Field>, false};
const ExtractorSlot kContacts = {Get<Contact, &BackupDevice::contact>,
                                 Create<Contact, &BackupDevice::contact>,
                                 Release<Contact, &BackupDevice::contact>, true};

constexpr DatabaseKey kEnd = DatabaseKey::Count;
constexpr FileLookup kNone = FileLookup::None;

// Contacts first, since calls and messages take names from them; then the kinds a window
// shows first.
const ContentKind kKinds[ContentKinds::kCount] = {
    {CT_CONTACT, 0, &kContacts, {DatabaseKey::Contact, kEnd}, 1, {kNone}},
    {CT_CALL_HISTORY,
     0,
     &kNamed<CallHistory, &BackupDevice::callHistory>,
     {DatabaseKey::CallHistory, DatabaseKey::CallHistoryStoreOlder, DatabaseKey::CallHistoryStore,
      DatabaseKey::Contact},
     3,
     {kNone}},
    {CT_NOTE,
     0,
     &kOwn<Note, &BackupDevice::note>,
     {DatabaseKey::Note, DatabaseKey::NoteStore, kEnd},
     2,
     {kNone}},
    {CT_SAFARI,
     0,
     &kOwn<History, &BackupDevice::history>,
     {DatabaseKey::SafariHistoryPlist, DatabaseKey::SafariHistoryDb, DatabaseKey::SafariBookmark,
      kEnd},
     3,
     {kNone}},
    {CT_CALENDAR,
     1,
     &kOwn<Calendar, &BackupDevice::calendar>,
     {DatabaseKey::Calendar, DatabaseKey::ReminderStore, kEnd},
     1,
     {kNone}},
    {CT_REMINDER,
     0,
     &kOwn<Calendar, &BackupDevice::calendar>,
     {DatabaseKey::Calendar, DatabaseKey::ReminderStore, kEnd},
     2,
     {kNone}},
    {CT_SMS,
     0,
     &kNamed<Sms, &BackupDevice::sms>,
     {DatabaseKey::Sms, DatabaseKey::Contact, kEnd},
     1,
     {kNone}},
    {CT_SMS_ATTACHMENT,
     0,
     &kOwn<SmsAttachment, &BackupDevice::smsAttachment>,
     {DatabaseKey::Sms, kEnd},
     1,
     {FileLookup::Attachment, kNone}},
    {CT_VOICE_MEMO,
     0,
     &kOwn<Recording, &BackupDevice::recording>,
     {DatabaseKey::Recording, DatabaseKey::CloudRecording, DatabaseKey::CloudRecordingGroup, kEnd},
     3,
     {FileLookup::VoiceMemo, kNone}},
    {CT_CAMERA_ROLL,
     1,
     &kOwn<Photo, &BackupDevice::photo>,
     {DatabaseKey::Photo, kEnd},
     1,
     {FileLookup::CameraRollPicture, FileLookup::OtherPicture}},
    {CT_PHOTO,
     0,
     &kOwn<Photo, &BackupDevice::photo>,
     {DatabaseKey::Photo, kEnd},
     1,
     {FileLookup::OtherPicture, FileLookup::CameraRollPicture}},
};

// Whether kind is the first of its group in the table.
bool OpensGroup(const ContentKind& kind) {
    for (const ContentKind& earlier : kKinds) {
        if (&earlier == &kind) return true;
        if (earlier.extractor == kind.extractor) return false;
    }
    return false;
}

}  // namespace

const ContentKind (&ContentKinds::All())[ContentKinds::kCount] {
    return kKinds;
}

const ContentKind* ContentKinds::Find(unsigned type) {
    for (const ContentKind& kind : kKinds) {
        if (static_cast<unsigned>(kind.type) == type) return &kind;
    }
    return nullptr;
}

std::vector<iDeviceContentType> ContentKinds::Order() {
    std::vector<iDeviceContentType> order;
    for (const ContentKind& kind : kKinds) order.push_back(kind.type);
    return order;
}

std::vector<std::vector<unsigned>> ContentKinds::Groups() {
    std::vector<std::vector<unsigned>> groups;
    std::vector<const ExtractorSlot*> extractors;
    for (const ContentKind& kind : kKinds) {
        auto same = std::find(extractors.begin(), extractors.end(), kind.extractor);
        if (same == extractors.end()) {
            extractors.push_back(kind.extractor);
            groups.push_back({});
            same = extractors.end() - 1;
        }
        groups[static_cast<size_t>(same - extractors.begin())].push_back(
            static_cast<unsigned>(kind.type));
    }
    return groups;
}

void ContentKinds::CreateExtractors(BackupDevice* device, const std::atomic<bool>* stop) {
    for (const ContentKind& kind : kKinds) {
        if (!OpensGroup(kind)) continue;
        kind.extractor->create(device);
        kind.Extractor(device)->StopWhen(stop);
    }
}

void ContentKinds::ReleaseExtractors(BackupDevice* device) {
    for (size_t i = kCount; i-- > 0;) {
        if (OpensGroup(kKinds[i])) kKinds[i].extractor->release(device);
    }
}

// The old extractor goes first: should the new one fail to come, the field stays null and
// the kind's lists come out null, as for a record never analysed.
void ContentKinds::RenewIfStopped(BackupDevice* device, const ContentKind& kind) {
    if (kind.extractor->lent || !ThreadStop::Requested()) return;
    kind.extractor->release(device);
    kind.extractor->create(device);
    kind.Extractor(device)->StopWhen(ThreadStop::Flag());
}
