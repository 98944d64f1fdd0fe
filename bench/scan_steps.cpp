/*
 * The steps of a scan on a generated Manifest.db backup. At scale s it holds 300,000*s
 * manifest rows (of base rows at x1): 100,000*s messages in 2,000*s conversations, 10,000*s
 * contacts, 50,000*s calls, 2,000*s notes, 20,000*s pictures (half camera roll, each other
 * one behind an empty thumbnail) and 2,000*s attachments, the rest filler rows of which
 * half have no backup file.
 *
 *     scan_steps scaling [base rows, default 300000] [scales, default 0.25,0.5,1,2,4,6]
 *         Every step timed in the program's order on a fresh analysis (AnalyzeBackup, the
 *         eleven lists, first call and repeat, FreeBackupDevice), next to the bare SQLite
 *         queries they run, and each step's growth exponent from x1 to the last scale
 *         (1.0: linear). The backups go into $TMPDIR, each removed after its run; x6 of
 *         the default base is 1.8 million rows and about a million empty files.
 *     scan_steps write <home> [scale, default 1] [deleted share, default 0]
 *         Writes the backup where a user's backups lie under home, for end-to-end runs
 *         measured from outside. With a share (0.3: 30%), that share of the contacts,
 *         calls, messages, notes and pictures is deleted from each database afterwards, as
 *         the phone deletes (the freed bytes stay), so that the deleted lists have rows to
 *         read back; the pictures' files stay in the backup.
 *     scan_steps files <home>
 *         Times the list of every file of the first backup of home, once, after its
 *         analysis (a fresh process for each run, as a tool makes the list).
 *     scan_steps list <home> <content type 0..10>
 *         End to end as a command-line tool does it: lists the backups of home, analyses
 *         the first, writes one content list as JSON to stdout, releases the list.
 *     scan_steps deleted <home>
 *         Every kind's live list and deleted list, each made afresh on one thread after
 *         the analysis: the time of each and the ratio.
 */
#include <plist/plist.h>
#include <sqlite3.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/backup_database.h"
#include "fixture/address_book_fixture.h"
#include "fixture/analyzed_device.h"
#include "fixture/backup_builder.h"
#include "fixture/call_history_fixture.h"
#include "fixture/notes_fixture.h"
#include "fixture/photos_fixture.h"
#include "fixture/sms_fixture.h"
#include "kinds/kind.h"
#include "service/content_kinds.h"
#include "service/service.h"

namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

const char kBook[] = "Library/AddressBook/AddressBook.sqlitedb";
const char kStore[] = "Library/CallHistoryDB/CallHistory.storedata";
const char kSms[] = "Library/SMS/sms.db";
const char kNotes[] = "NoteStore.sqlite";
const char kPhotos[] = "Media/PhotoData/Photos.sqlite";

struct Sizes {
    int rows, messages, chats, contacts, calls, notes, pictures, attachments;
    double deletedShare;
};

Sizes SizesAt(double scale, int base) {
    const double f = scale * base / 300000.0;
    auto n = [f](int full) { return std::max(1, static_cast<int>(full * f)); };
    return {n(300000), n(100000), n(2000), n(10000), n(50000), n(2000), n(20000), n(2000), 0.0};
}

// The deletions that leave share of each listed table's rows (chosen by their key, evenly
// through the file) in the database's free space; "" for none. Each entry: a table and the
// column whose number picks its rows (a value's person goes with the person).
std::string Deletions(double share,
                      std::initializer_list<std::pair<const char*, const char*>> rows) {
    if (share <= 0) return "";
    const std::string below = std::to_string(static_cast<int>(share * 100));
    std::string sql = "PRAGMA secure_delete = OFF;\nBEGIN;\n";
    for (const auto& row : rows) {
        sql += std::string("DELETE FROM ") + row.first + " WHERE " + row.second + " % 100 < " +
               below + ";\n";
    }
    return sql + "COMMIT;\n";
}

struct Backup {
    fixture::TempDir tmp;
    std::unique_ptr<fixture::BackupBuilder> builder;
    int sources = 0;

    void AddDatabase(const char* domain, const char* path, const std::string& sql) {
        std::string source = tmp.Path(std::to_string(sources++) + ".db");
        fixture::WriteSqliteDatabase(source, sql);
        builder->AddFileFromDisk(domain, path, source);
    }
    std::string Stored(const char* domain, const char* path) const {
        return builder->StoredPath(domain, path);
    }
};

// folder: where the backup goes; empty for a folder in $TMPDIR owned by the result.
std::unique_ptr<Backup> WriteBackup(const Sizes& z, const std::string& folder = "") {
    auto b = std::make_unique<Backup>();
    b->builder = std::make_unique<fixture::BackupBuilder>(
        folder.empty() ? b->tmp.Path("backup") : folder, fixture::ManifestKind::Db);
    b->builder->SetInfoPlist(
        fixture::PlistDict()
            .SetString("Device Name", "Generated iPhone")
            .SetString("Product Type", "iPhone15,4")
            .SetString("Product Version", "17.6.1")
            .SetDate("Last Backup Date", fixture::Seconds2001(2024, 12, 1, 9, 30, 0)));
    b->builder->SetManifestPlist(fixture::PlistDict().SetBool("IsEncrypted", false));
    int rows = 5;
    const double share = z.deletedShare;
    b->AddDatabase("HomeDomain", kBook,
                   fixture::AddressBookFixture::Generated(z.contacts, 3).Sql() +
                       Deletions(share, {{"ABMultiValue", "record_id"}, {"ABPerson", "ROWID"}}));
    b->AddDatabase("HomeDomain", kStore,
                   fixture::CallHistoryStoreFixture::Generated(z.calls, z.contacts).Sql() +
                       Deletions(share, {{"ZCALLRECORD", "Z_PK"}}));
    fixture::SmsFixture sms = fixture::SmsFixture::Generated(z.messages, z.chats);
    for (int i = 0; i < z.attachments; ++i) {
        std::string path = "Library/SMS/Attachments/" + std::to_string(i % 256) + "/" +
                           std::to_string(i) + "/IMG_" + std::to_string(i) + ".JPG";
        sms.AddAttachment(("~/" + path).c_str(), "image/jpeg");
        b->builder->AddFile("MediaDomain", path, "jpeg");
        ++rows;
    }
    b->AddDatabase("HomeDomain", kSms,
                   sms.Sql() + Deletions(share, {{"chat_message_join", "message_id"},
                                                 {"message_attachment_join", "message_id"},
                                                 {"message", "ROWID"}}));
    b->AddDatabase(
        "AppDomainGroup-group.com.apple.notes", kNotes,
        fixture::NoteStoreFixture::Generated(z.notes, 1200).Sql() +
            Deletions(share, {{"ZICNOTEDATA", "ZNOTE"}, {"ZICCLOUDSYNCINGOBJECT", "ZNOTEDATA"}}));
    fixture::PhotosFixture photos;
    const std::string jpeg = fixture::PhotosFixture::JpegBytes(64);
    for (int i = 0; i < z.pictures; ++i) {
        char folder[48], name[24];
        std::snprintf(name, sizeof name, "IMG_%04d.JPG", i / 2 % 10000);
        if (i % 2 == 0) {
            std::snprintf(folder, sizeof folder, "DCIM/%dAPPLE", 100 + i / 2 / 1000);
        } else {
            std::snprintf(folder, sizeof folder, "PhotoStreamsData/%d/%dAPPLE", 900 + i % 7,
                          100 + i / 2 / 1000);
            b->builder->AddFile(
                "CameraRollDomain",
                std::string("Media/PhotoData/Thumbnails/V2/") + folder + "/" + name + "/5005.JPG",
                "");
            ++rows;
        }
        photos.AddAsset(folder, name);
        b->builder->AddFile("CameraRollDomain", std::string("Media/") + folder + "/" + name, jpeg);
        ++rows;
    }
    b->AddDatabase("CameraRollDomain", kPhotos,
                   photos.Sql() + Deletions(share, {{"ZGENERICASSET", "Z_PK"}}));
    for (int i = 0; rows < z.rows; ++i, ++rows) {
        std::string domain = "AppDomain-com.example.app" + std::to_string(i % 400);
        std::string path = "Library/Caches/com.example.app" + std::to_string(i % 400) +
                           "/fsCachedData/" + std::to_string(i * 7919) + ".cache";
        if (i % 2 == 0) {
            b->builder->AddFile(domain, path, "");
        } else {
            b->builder->AddMissingFile(domain, path);
        }
    }
    if (!b->builder->Write()) return nullptr;
    return b;
}

int Touch(void* context, int columns, char** texts, char**) {
    size_t& bytes = *static_cast<size_t*>(context);
    for (int i = 0; i < columns; ++i) bytes += texts[i] != nullptr ? strlen(texts[i]) : 0;
    return 0;
}

double Bare(const std::string& file, std::initializer_list<const char*> queries) {
    Clock::time_point start = Clock::now();
    size_t bytes = 0;
    SqlitePtr db = OpenBackupDatabase(file);
    for (const char* sql : queries) sqlite3_exec(db.get(), sql, &Touch, &bytes, nullptr);
    return Since(start);
}

struct Step {
    const char* name;
    iDeviceContentType type;
};

const Step kSteps[] = {{"contacts", CT_CONTACT},
                       {"calls", CT_CALL_HISTORY},
                       {"notes", CT_NOTE},
                       {"safari", CT_SAFARI},
                       {"calendar", CT_CALENDAR},
                       {"reminders", CT_REMINDER},
                       {"messages", CT_SMS},
                       {"attachments", CT_SMS_ATTACHMENT},
                       {"voice memos", CT_VOICE_MEMO},
                       {"camera roll", CT_CAMERA_ROLL},
                       {"photos", CT_PHOTO}};

// Milliseconds per step name at one scale.
std::map<std::string, double> RunScale(const Sizes& z) {
    std::map<std::string, double> t;
    std::unique_ptr<Backup> backup = WriteBackup(z);
    if (backup == nullptr) {
        std::fprintf(stderr, "could not write the backup\n");
        return t;
    }
    const std::string folder = backup->builder->BackupPath();
    t["bare Files query"] =
        Bare(folder + "Manifest.db", {"select fileID,domain,relativePath,flags from Files"});
    t["bare calls query"] = Bare(backup->Stored("HomeDomain", kStore),
                                 {"select zname,zaddress,zdate,zoriginated,zduration,"
                                  "ziso_country_code,zservice_provider,zlocation from "
                                  "zcallrecord  order by zdate desc"});
    t["bare messages query"] =
        Bare(backup->Stored("HomeDomain", kSms),
             {"select c.chat_identifier,m.country,m.service,m.text,m.date,m.is_from_me from "
              "chat c, message m ,handle h where c.chat_identifier = h.id and m.handle_id = "
              "h.rowid order by c.chat_identifier,m.date,m.handle_id,m.rowid"});
    t["bare attachments query"] =
        Bare(backup->Stored("HomeDomain", kSms), {"select filename,mime_type from attachment"});
    t["bare notes query"] = Bare(
        backup->Stored("AppDomainGroup-group.com.apple.notes", kNotes),
        {"SELECT a.ZCREATIONDATE, a.ZMODIFICATIONDATE1, a.ZTITLE1, b.ZDATA FROM "
         "ZICCLOUDSYNCINGOBJECT AS a LEFT JOIN ZICNOTEDATA AS b ON a.ZNOTEDATA=b.Z_PK ORDER BY "
         "a.ZMODIFICATIONDATE1 desc"});
    t["bare pictures query"] =
        Bare(backup->Stored("CameraRollDomain", kPhotos),
             {"select ZDIRECTORY || '/' || ZFILENAME,ZFILENAME from ZGENERICASSET where "
              "ZFILENAME is not null and ZDIRECTORY is not null"});

    DataRecoveryService* service = CreateDataRecoveryService();
    fixture::DevicePtr device = fixture::ListedDevice(folder, fixture::ManifestKind::Db);
    Clock::time_point start = Clock::now();
    service->AnalyzeBackup(device.get());
    t["AnalyzeBackup"] = Since(start);
    for (const Step& step : kSteps) {
        start = Clock::now();
        plist_t list = service->GetContentList(device.get(), step.type);
        plist_free(list);
        t[std::string(step.name) + " (first)"] = Since(start);
        start = Clock::now();
        list = service->GetContentList(device.get(), step.type);
        plist_free(list);
        t[std::string(step.name) + " (repeat)"] = Since(start);
    }
    BackupDevice* raw = device.release();
    start = Clock::now();
    service->FreeBackupDevice(raw);
    t["FreeBackupDevice"] = Since(start);
    FreeiDeviceBackupService(service);
    return t;
}

// JSON text of a libplist string, escaped.
void PutJsonString(const char* text) {
    std::putchar('"');
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c; ++c) {
        if (*c == '"' || *c == '\\') {
            std::printf("\\%c", *c);
        } else if (*c < 0x20) {
            std::printf("\\u%04x", *c);
        } else {
            std::putchar(*c);
        }
    }
    std::putchar('"');
}

void PutJson(plist_t node) {
    switch (plist_get_node_type(node)) {
        case PLIST_ARRAY: {
            std::putchar('[');
            for (uint32_t i = 0; i < plist_array_get_size(node); ++i) {
                if (i > 0) std::putchar(',');
                PutJson(plist_array_get_item(node, i));
            }
            std::putchar(']');
            break;
        }
        case PLIST_DICT: {
            std::putchar('{');
            plist_dict_iter it = nullptr;
            plist_dict_new_iter(node, &it);
            char* key = nullptr;
            plist_t value = nullptr;
            bool first = true;
            for (plist_dict_next_item(node, it, &key, &value); key != nullptr;
                 plist_dict_next_item(node, it, &key, &value)) {
                if (!first) std::putchar(',');
                first = false;
                PutJsonString(key);
                std::putchar(':');
                PutJson(value);
                free(key);
                key = nullptr;
            }
            free(it);
            std::putchar('}');
            break;
        }
        case PLIST_UINT: {
            uint64_t value = 0;
            plist_get_uint_val(node, &value);
            std::printf("%llu", static_cast<unsigned long long>(value));
            break;
        }
        case PLIST_STRING: {
            char* text = nullptr;
            plist_get_string_val(node, &text);
            PutJsonString(text != nullptr ? text : "");
            free(text);
            break;
        }
        default:
            std::printf("null");
    }
}

int WriteInHome(const std::string& home, double scale, double deletedShare) {
    const std::string folder =
        home + "/Library/Application Support/MobileSync/Backup/00008110-000A1B2C3D4E5F61";
    Sizes sizes = SizesAt(scale, 300000);
    sizes.deletedShare = deletedShare;
    return WriteBackup(sizes, folder) != nullptr ? 0 : 1;
}

// The first backup under home, analysed; null (said on stderr) when there is none. The
// backup root comes from HOME, as for any user.
BackupDevice* FirstAnalyzed(DataRecoveryService* service, const std::string& home) {
    setenv("HOME", home.c_str(), 1);
    BackupDevice* devices = service->GetBackupDeviceList();
    if (devices == nullptr) {
        std::fprintf(stderr, "no backup under %s\n", home.c_str());
        return nullptr;
    }
    service->AnalyzeBackup(devices);
    return devices;
}

int ListAsJson(const std::string& home, int type) {
    DataRecoveryService* service = CreateDataRecoveryService();
    BackupDevice* devices = FirstAnalyzed(service, home);
    if (devices == nullptr) return 1;
    plist_t list = service->GetContentList(devices, static_cast<iDeviceContentType>(type));
    if (list != nullptr) PutJson(list);
    std::putchar('\n');
    plist_free(list);
    service->FreeBackupDevice(devices);
    FreeiDeviceBackupService(service);
    return 0;
}

double Milliseconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since)
        .count();
}

// Every kind's live list and its deleted list, of the backup under home, each made afresh
// by its extractor on this thread once the analysis's own lists are taken (so that no list
// is made in the background meanwhile): the time of each, per kind and in all, and the ratio.
int DeletedAgainstLive(const std::string& home) {
    DataRecoveryService* service = CreateDataRecoveryService();
    BackupDevice* devices = FirstAnalyzed(service, home);
    if (devices == nullptr) return 1;
    for (int type = CT_CALL_HISTORY; type <= CT_PHOTO; ++type) {
        plist_free(service->GetContentList(devices, static_cast<iDeviceContentType>(type)));
    }
    double totals[2] = {0, 0};
    size_t items[2] = {0, 0};
    for (int type = CT_CALL_HISTORY; type <= CT_PHOTO; ++type) {
        const ContentKind* kind = ContentKinds::Find(static_cast<unsigned>(type));
        Kind* extractor = kind != nullptr ? kind->Extractor(devices) : nullptr;
        if (extractor == nullptr) continue;
        double took[2];
        uint32_t count[2];
        for (int deleted = 0; deleted < 2; ++deleted) {
            const auto start = std::chrono::steady_clock::now();
            plist_t list = deleted ? extractor->FindDeletedContent(devices, kind->flag)
                                   : extractor->FindContent(devices, kind->flag);
            took[deleted] = Milliseconds(start);
            count[deleted] = list != nullptr ? plist_array_get_size(list) : 0;
            totals[deleted] += took[deleted];
            items[deleted] += count[deleted];
            plist_free(list);
        }
        std::printf("type %2d: live %8.1f ms (%6u items), deleted %8.1f ms (%6u items)\n", type,
                    took[0], count[0], took[1], count[1]);
    }
    service->FreeBackupDevice(devices);
    FreeiDeviceBackupService(service);
    std::printf("live lists: %.1f ms (%zu items); deleted lists: %.1f ms (%zu items); ratio %.2f\n",
                totals[0], items[0], totals[1], items[1], totals[1] / totals[0]);
    return 0;
}

// The list of every file of the first backup under home (GetBackupFileList) after its
// analysis, as a tool makes it once: its time and rows (run it five times for a median).
int FileListTime(const std::string& home) {
    DataRecoveryService* service = CreateDataRecoveryService();
    BackupDevice* devices = FirstAnalyzed(service, home);
    if (devices == nullptr) return 1;
    const auto start = std::chrono::steady_clock::now();
    plist_t list = service->GetBackupFileList(devices);
    const double elapsed = Milliseconds(start);
    std::printf("%.1f ms, %u rows\n", elapsed, list != nullptr ? plist_array_get_size(list) : 0);
    plist_free(list);
    service->FreeBackupDevice(devices);
    FreeiDeviceBackupService(service);
    return 0;
}

std::vector<double> ParseScales(const char* text) {
    std::vector<double> scales;
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ',')) scales.push_back(std::atof(item.c_str()));
    return scales;
}

}  // namespace

int Scaling(int base, const std::vector<double>& scales) {
    std::vector<std::map<std::string, double>> results;
    for (double scale : scales) {
        std::fprintf(stderr, "x%g: %d rows...\n", scale, SizesAt(scale, base).rows);
        results.push_back(RunScale(SizesAt(scale, base)));
    }
    std::printf("| step (ms) |");
    for (double scale : scales) std::printf(" x%g |", scale);
    std::printf(" exponent x1..x%g |\n|---|", scales.back());
    for (size_t i = 0; i <= scales.size(); ++i) std::printf("---|");
    std::printf("\n");
    size_t one = 0;
    for (size_t i = 0; i < scales.size(); ++i) one = scales[i] == 1.0 ? i : one;
    for (const auto& entry : results.back()) {
        const std::string& name = entry.first;
        std::printf("| %s |", name.c_str());
        for (const auto& result : results) {
            auto found = result.find(name);
            std::printf(" %.1f |", found != result.end() ? found->second : 0.0);
        }
        const double first = results[one].count(name) ? results[one].at(name) : 0.0;
        const double last = entry.second;
        const double ratio = scales.back() / scales[one];
        if (first > 0.5 && last > 0.0 && ratio > 1.0) {
            std::printf(" %.2f |\n", std::log(last / first) / std::log(ratio));
        } else {
            std::printf(" - |\n");
        }
    }
    return 0;
}

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "scaling";
    if (mode == "write" && argc >= 3)
        return WriteInHome(argv[2], argc > 3 ? std::atof(argv[3]) : 1.0,
                           argc > 4 ? std::atof(argv[4]) : 0.0);
    if (mode == "list" && argc == 4) return ListAsJson(argv[2], std::atoi(argv[3]));
    if (mode == "deleted" && argc == 3) return DeletedAgainstLive(argv[2]);
    if (mode == "files" && argc == 3) return FileListTime(argv[2]);
    if (mode == "scaling") {
        return Scaling(argc > 2 ? std::atoi(argv[2]) : 300000,
                       ParseScales(argc > 3 ? argv[3] : "0.25,0.5,1,2,4,6"));
    }
    std::fprintf(stderr,
                 "usage: %s scaling [base] [scales] | write <home> [scale] [deleted share] | "
                 "list <home> <type> | deleted <home> | files <home>\n",
                 argv[0]);
    return 2;
}
