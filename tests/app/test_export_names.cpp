// What a file copy keeps: the name the file had on the device (the list's own name only
// when that is missing or taken), shortened to a valid name with its extension; the time
// the manifest recorded; one copy per content however often the export runs; the
// manifest beside the copies, whose hashes sha256sum confirms; and nothing written through
// a link planted in the destination.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "base/quarn_handles.h"
#include "bridge/photo.h"
#include "bridge/sms.h"
#include "bridge/voice_memos.h"
#include "export/backup_file_index.h"
#include "export/domain_export.h"
#include "export/export_manifest.h"
#include "export/export_obj.h"
#include "fixture/backup_builder.h"
#include "fixture/camera_files.h"
#include "service/service.h"

namespace {

using fixture::ReadFile;
using fixture::TempDir;
typedef std::vector<std::string> Strings;

Strings Entries(const std::string& folder) {
    Strings names;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return names;
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

int64_t ModifiedTime(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 ? static_cast<int64_t>(info.st_mtime) : -1;
}

std::string Shell(const std::string& command, int* status) {
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen((command + " 2>&1").c_str(), "r"), &pclose);
    std::string said;
    char line[512];
    while (pipe && fgets(line, sizeof line, pipe.get()) != nullptr) said += line;
    *status = pclose(pipe.release());
    return said;
}

class Pictures {
  public:
    ~Pictures() {
        for (VqBase* record : list) delete record;
    }
    void Add(const std::string& path, const std::string& queryPath, const std::string& fileName) {
        Photo* photo = new Photo;
        photo->path = wxString::FromUTF8(path);
        photo->queryPath = wxString::FromUTF8(queryPath.data(), queryPath.size());
        photo->fileName = wxString::FromUTF8(fileName);
        list.push_back(photo);
    }
    RecordList list;
};

// One listed manifest record, as GetBackupFileList gives it.
void AddListed(plist_t list, const std::string& path, const std::string& id,
               const std::string& modified) {
    plist_t dict = plist_new_dict();
    plist_dict_set_item(dict, "domain", plist_new_string("MediaDomain"));
    plist_dict_set_item(dict, "path", plist_new_string(path.c_str()));
    plist_dict_set_item(dict, "file_id", plist_new_string(id.c_str()));
    plist_dict_set_item(dict, "kind", plist_new_string("file"));
    plist_dict_set_item(dict, "size", plist_new_uint(4));
    plist_dict_set_item(dict, "modified", plist_new_string(modified.c_str()));
    plist_array_append_item(list, dict);
}

// "YYYY-MM-DD hh:mm:ss" in local time as seconds since 1970.
int64_t Local(const char* text) {
    struct tm parts = {};
    strptime(text, "%Y-%m-%d %H:%M:%S", &parts);
    parts.tm_isdst = -1;
    return static_cast<int64_t>(mktime(&parts));
}

// One export of every record, as the browser starts it (without a handler, the result goes).
void Export(RecordList* records, int kind, const std::string& folder, const BackupFileIndex* files,
            bool folderPerKind, const RecordList* conversations = nullptr) {
    auto* order = new ExportObj;
    order->conversations = conversations;
    order->records = records;
    order->kind = kind;
    for (size_t i = 0; i < records->size(); ++i) order->selection.push_back(static_cast<int>(i));
    order->outputFolder = wxString::FromUTF8(folder);
    order->files = files;
    order->folderPerKind = folderPerKind;
    DomainExport::ExportData(order);
}

}  // namespace

TEST(ExportNames, DeviceNamesTimesAndOneCopyPerContent) {
    TempDir tmp;
    ASSERT_TRUE(fixture::MakeDirs(tmp.Path("backup")));
    ASSERT_TRUE(fixture::WriteFile(tmp.Path("backup/aa11"), "AAAA"));
    ASSERT_TRUE(fixture::WriteFile(tmp.Path("backup/bb22"), "BBBB"));
    ASSERT_TRUE(fixture::WriteFile(tmp.Path("backup/cc33"), "CCCC"));
    const std::string sent = "Library/SMS/Attachments/ab/12/0A1B/IMG_4711.jpeg";
    const std::string longName = std::string(300, 'x') + ".jpeg";
    Pictures pictures;
    pictures.Add(tmp.Path("backup/aa11"), sent, "IMG_1.jpeg");
    // The same device name for other bytes: the list's own name instead.
    pictures.Add(tmp.Path("backup/bb22"), "Library/SMS/Attachments/cd/34/2C3D/IMG_4711.jpeg",
                 "IMG_2.jpeg");
    pictures.Add(tmp.Path("backup/cc33"), "", "IMG_3.png");
    pictures.Add(tmp.Path("backup/cc33"), "Library/SMS/Attachments/ef/56/4E5F/" + longName,
                 "IMG_4.jpeg");
    pictures.Add(tmp.Path("backup/bb22"), "../../evil\nname.jpg", "IMG_5.jpg");
    pictures.Add(tmp.Path("backup/cc33"), "/private/var/mobile/Media/DCIM/abs.JPG", "IMG_6.JPG");
    pictures.Add(tmp.Path("backup/cc33"), std::string("Media/nul\0name.jpg", 18), "IMG_7.jpg");
    PlistPtr list(plist_new_array());
    AddListed(list.get(), sent, "aa11", "2026-02-02T10:01:00+01:00");
    const BackupFileIndex files(list.get());

    const std::string out = tmp.Path("out");
    ASSERT_TRUE(fixture::MakeDirs(out));
    Export(&pictures.list, CT_SMS_ATTACHMENT, out, &files, false);
    const Strings expected = {"IMG_2.jpeg",    "IMG_3.png",
                              "IMG_4711.jpeg", "abs.JPG",
                              "evil_name.jpg", "manifest.csv",
                              "manifest.json", "manifest.sha256",
                              "nul_name.jpg",  std::string(250, 'x') + ".jpeg"};
    EXPECT_EQ(Entries(out), expected);
    EXPECT_EQ(ReadFile(out + "/IMG_4711.jpeg"), "AAAA");
    EXPECT_EQ(ReadFile(out + "/IMG_2.jpeg"), "BBBB");
    // 2026-02-02 09:01 UTC: the time the manifest recorded, not the time of the copy.
    EXPECT_EQ(ModifiedTime(out + "/IMG_4711.jpeg"), 1770022860);
    EXPECT_NE(ReadFile(out + "/manifest.csv").find(sent + ",aa11,4,"), std::string::npos);

    // Run again: every file is there already with the same bytes.
    Export(&pictures.list, CT_SMS_ATTACHMENT, out, &files, false);
    EXPECT_EQ(Entries(out), expected);
    int status = 0;
    const std::string said = Shell("cd '" + out + "' && sha256sum -c manifest.sha256", &status);
    EXPECT_EQ(status, 0) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 7) << said;
}

TEST(ExportNames, AFolderPerKindIsNeverALinkPlantedThere) {
    TempDir tmp;
    ASSERT_TRUE(fixture::MakeDirs(tmp.Path("backup")));
    ASSERT_TRUE(fixture::WriteFile(tmp.Path("backup/aa11"), "AAAA"));
    Pictures pictures;
    pictures.Add(tmp.Path("backup/aa11"), "DCIM/100APPLE/IMG_0001.JPG", "IMG_0001.JPG");
    const std::string out = tmp.Path("out");
    ASSERT_TRUE(fixture::MakeDirs(out));
    ASSERT_TRUE(fixture::MakeDirs(tmp.Path("outside")));
    ASSERT_EQ(symlink(tmp.Path("outside").c_str(), (out + "/Camera Roll").c_str()), 0);
    Export(&pictures.list, CT_CAMERA_ROLL, out, nullptr, true);
    EXPECT_TRUE(Entries(tmp.Path("outside")).empty());
    EXPECT_EQ(Entries(out), Strings{"Camera Roll"});

    // Without the link the kind's folder is made and the copy lands there.
    ASSERT_EQ(unlink((out + "/Camera Roll").c_str()), 0);
    Export(&pictures.list, CT_CAMERA_ROLL, out, nullptr, true);
    EXPECT_EQ(ReadFile(out + "/Camera Roll/IMG_0001.JPG"), "AAAA");

    // Nor is a conversation's folder inside the attachments' one.
    Pictures sent;
    sent.Add(tmp.Path("backup/aa11"), "~/Library/SMS/Attachments/a/IMG_4711.jpeg", "IMG_1.jpeg");
    Sms chat;
    chat.id = "chat1";
    chat.phone = "+15550001111";
    chat.messages.push_back(std::make_unique<Message>());
    chat.messages.back()->attachments.push_back(
        {"IMG_1.jpeg", "", static_cast<Photo*>(sent.list[0])->queryPath, 4, true});
    RecordList chats = {&chat};
    ASSERT_TRUE(fixture::MakeDirs(out + "/Attachments"));
    ASSERT_EQ(symlink(tmp.Path("outside").c_str(), (out + "/Attachments/+15550001111").c_str()), 0);
    Export(&sent.list, CT_SMS_ATTACHMENT, out, nullptr, true, &chats);
    EXPECT_TRUE(Entries(tmp.Path("outside")).empty());
}

// Each copy carries its item's own date, which differs from the time its manifest record
// holds: a picture's time taken (EXIF), an attachment's message sent, a memo's recording;
// only a picture without a date of its own takes the record's. In a folder per kind the
// attachments lie in a safe folder per conversation, unique among conversations of one
// title.
TEST(ExportNames, CopiesCarryTheirItemsOwnDatesAndAttachmentsTheirConversation) {
    TempDir tmp;
    ASSERT_TRUE(fixture::MakeDirs(tmp.Path("backup")));
    const fixture::RgbPicture picture = fixture::CameraFiles::CornerMarked(32, 24);
    ASSERT_TRUE(
        fixture::WriteFile(tmp.Path("backup/jp01"),
                           fixture::CameraFiles::Jpeg(picture, 1, 0, true, "2026:02:02 10:01:00")));
    ASSERT_TRUE(fixture::WriteFile(tmp.Path("backup/pn02"), "\x89PNG\r\n\x1a\n no date"));
    ASSERT_TRUE(fixture::WriteFile(tmp.Path("backup/at03"), "ATT1"));
    ASSERT_TRUE(fixture::WriteFile(tmp.Path("backup/at04"), "ATT2"));
    ASSERT_TRUE(fixture::WriteFile(tmp.Path("backup/at05"), "ATT3"));
    ASSERT_TRUE(fixture::WriteFile(tmp.Path("backup/vm06"), "MEMO"));
    PlistPtr list(plist_new_array());
    const char* const recorded = "2027-01-04T05:27:00+00:00";
    const std::pair<const char*, const char*> listed[] = {
        {"Media/DCIM/100APPLE/IMG_0001.JPG", "jp01"},
        {"Media/DCIM/100APPLE/IMG_0002.PNG", "pn02"},
        {"Library/SMS/Attachments/a/one.jpeg", "at03"},
        {"Library/SMS/Attachments/b/two.jpeg", "at04"},
        {"Library/SMS/Attachments/c/three.jpeg", "at05"},
        {"Media/Recordings/20241103 184512.m4a", "vm06"}};
    for (const auto& [path, id] : listed) AddListed(list.get(), path, id, recorded);
    const BackupFileIndex files(list.get());
    const int64_t recordTime = 1799040420;  // 2027-01-04 05:27 UTC

    Pictures roll;
    roll.Add(tmp.Path("backup/jp01"), listed[0].first, "IMG_0001.JPG");
    roll.Add(tmp.Path("backup/pn02"), listed[1].first, "IMG_0002.PNG");
    Pictures sent;
    sent.Add(tmp.Path("backup/at03"), "~/Library/SMS/Attachments/a/one.jpeg", "IMG_1.jpeg");
    sent.Add(tmp.Path("backup/at04"), "~/Library/SMS/Attachments/b/two.jpeg", "IMG_2.jpeg");
    sent.Add(tmp.Path("backup/at05"), "~/Library/SMS/Attachments/c/three.jpeg", "IMG_3.jpeg");
    // Two conversations of one hostile title, one message with a file each.
    Sms first;
    Sms second;
    RecordList chats = {&first, &second};
    const char* const when[] = {"2025-05-06 07:08:09", "2025-06-07 08:09:10"};
    for (size_t i = 0; i < chats.size(); ++i) {
        Sms& chat = static_cast<Sms&>(*chats[i]);
        chat.id = wxString::Format("chat%zu", i);
        chat.another = wxString::FromUTF8("../Ann\nLee");
        chat.messages.push_back(std::make_unique<Message>());
        chat.messages.back()->date = when[i];
        chat.messages.back()->attachments.push_back(
            {"IMG.jpeg", "", static_cast<Photo*>(sent.list[i])->queryPath, 4, true});
    }
    VoiceMemos* memo = new VoiceMemos;
    memo->path = wxString::FromUTF8(tmp.Path("backup/vm06"));
    memo->name = "20241103 184512.m4a";
    memo->date = "2024-11-03 18:45:12";
    RecordList memoList = {memo};

    const std::string out = tmp.Path("out");
    ASSERT_TRUE(fixture::MakeDirs(out));
    Export(&roll.list, CT_CAMERA_ROLL, out, &files, true);
    Export(&sent.list, CT_SMS_ATTACHMENT, out, &files, true, &chats);
    Export(&memoList, CT_VOICE_MEMO, out, &files, true);
    delete memo;

    EXPECT_EQ(ModifiedTime(out + "/Camera Roll/IMG_0001.JPG"), Local("2026-02-02 10:01:00"));
    EXPECT_EQ(ModifiedTime(out + "/Camera Roll/IMG_0002.PNG"), recordTime);
    EXPECT_EQ(Entries(out + "/Attachments"),
              (Strings{"_._Ann_Lee", "_._Ann_Lee (2)", "three.jpeg"}));
    EXPECT_EQ(ReadFile(out + "/Attachments/_._Ann_Lee/one.jpeg"), "ATT1");
    EXPECT_EQ(ReadFile(out + "/Attachments/_._Ann_Lee (2)/two.jpeg"), "ATT2");
    EXPECT_EQ(ModifiedTime(out + "/Attachments/_._Ann_Lee/one.jpeg"), Local(when[0]));
    EXPECT_EQ(ModifiedTime(out + "/Attachments/_._Ann_Lee (2)/two.jpeg"), Local(when[1]));
    // An attachment no conversation holds keeps the kind's folder and its record's time.
    EXPECT_EQ(ModifiedTime(out + "/Attachments/three.jpeg"), recordTime);
    EXPECT_EQ(ModifiedTime(out + "/Voice Memos/20241103 184512.m4a"), Local("2024-11-03 18:45:12"));
    // Each export's manifest (the last one's here) gives the same times.
    EXPECT_NE(
        ReadFile(out + "/manifest.csv").find(ExportManifest::IsoTime(Local("2024-11-03 18:45:12"))),
        std::string::npos);
}
