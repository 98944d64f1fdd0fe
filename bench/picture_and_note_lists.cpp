// Picture and note lists of a large Manifest.db backup: 300,000 records, 20,000 pictures
// (half camera roll, half other) and 2,000 notes. Measures CT_CAMERA_ROLL plus CT_PHOTO
// together (target: under 2 seconds), CT_NOTE, and the plain record-by-record scan on a
// 2,000-picture cut of the same backup, the cost the path index replaces. The plain scan
// also checks that the indexed lookup found the very same files.
//
// The backup is written once (300,000 backup files, mostly empty) into $TMPDIR.
#include <benchmark/benchmark.h>
#include <plist/plist.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "base/quarn_handles.h"
#include "base/vq_tool.h"
#include "fixture/address_book_fixture.h"
#include "fixture/analyzed_device.h"
#include "fixture/backup_builder.h"
#include "fixture/notes_fixture.h"
#include "fixture/photos_fixture.h"
#include "kinds/kind.h"
#include "kinds/note.h"
#include "kinds/photo.h"
#include "manifest/manifest_db.h"

namespace {

constexpr int kRecords = 300000;
constexpr int kPictures = 20000;  // half camera roll, half other
constexpr int kNotes = 2000;
constexpr int kCut = 2000;
const char kDomain[] = "CameraRollDomain";

struct Asset {
    std::string directory;
    std::string fileName;
    bool cameraRoll;
};

struct Pending {
    std::string domain;
    std::string relativePath;
    std::string contents;
    std::string source;  // when set, the backup file is a copy of this file
};

struct LargeBackup {
    fixture::TempDir tmp;
    std::unique_ptr<fixture::BackupBuilder> builder;
    std::vector<Asset> assets;
    std::vector<Pending> files;
    bool ok = false;

    // Adds the files in a shuffled order, as a real manifest lists them by identifier
    // rather than by folder, with the Files table written in one transaction.
    bool Write() {
        std::mt19937 random(300000);
        std::shuffle(files.begin(), files.end(), random);
        std::string sql =
            "BEGIN;\nCREATE TABLE Files (fileID TEXT PRIMARY KEY, domain TEXT, relativePath "
            "TEXT, flags INTEGER, file BLOB);\n";
        for (const Pending& file : files) {
            if (file.source.empty()) {
                builder->AddFile(file.domain, file.relativePath, file.contents);
            } else {
                builder->AddFileFromDisk(file.domain, file.relativePath, file.source);
            }
            sql += "INSERT INTO Files VALUES ('" +
                   fixture::FileIdFor(file.domain, file.relativePath) + "'," +
                   fixture::SqlText(file.domain.c_str()) + "," +
                   fixture::SqlText(file.relativePath.c_str()) + ",1,NULL);\n";
        }
        files.clear();
        builder->WithoutFilesTable().AddManifestSql(sql + "COMMIT;\n");
        return builder->Write();
    }
};

std::string Folder(int i) {
    char name[16];
    std::snprintf(name, sizeof name, "%dAPPLE", 100 + i / 1000);
    return name;
}

std::string ImageName(int i) {
    char name[24];
    std::snprintf(name, sizeof name, "IMG_%04d.JPG", i % 10000);
    return name;
}

// Builds the backup once: pictures, an empty thumbnail per picture (a candidate that the
// other pictures' lookups must skip when it comes first), the databases and filler
// records up to kRecords.
LargeBackup& Backup() {
    static LargeBackup* backup = [] {
        auto* b = new LargeBackup;
        b->builder = std::make_unique<fixture::BackupBuilder>(b->tmp.Path("backup"),
                                                              fixture::ManifestKind::Db);
        fixture::PhotosFixture photos;
        std::string jpeg = fixture::PhotosFixture::JpegBytes(64);
        int records = 0;
        for (int i = 0; i < kPictures; ++i) {
            bool roll = i % 2 == 0;
            Asset asset{
                roll ? "DCIM/" + Folder(i / 2)
                     : "PhotoStreamsData/" + std::to_string(900 + i % 7) + "/" + Folder(i / 2),
                ImageName(i / 2), roll};
            b->files.push_back({kDomain,
                                "Media/PhotoData/Thumbnails/V2/" + asset.directory + "/" +
                                    asset.fileName + "/5005.JPG",
                                "", ""});
            b->files.push_back(
                {kDomain, "Media/" + asset.directory + "/" + asset.fileName, jpeg, ""});
            records += 2;
            photos.AddAsset(asset.directory.c_str(), asset.fileName.c_str());
            b->assets.push_back(asset);
        }
        std::string photosDb = b->tmp.Path("Photos.sqlite");
        std::string notesDb = b->tmp.Path("NoteStore.sqlite");
        if (!photos.Write(photosDb) ||
            !fixture::NoteStoreFixture::Generated(kNotes, 1200).Write(notesDb)) {
            return b;
        }
        b->files.push_back({kDomain, "Media/PhotoData/Photos.sqlite", "", photosDb});
        b->files.push_back(
            {"AppDomainGroup-group.com.apple.notes", "NoteStore.sqlite", "", notesDb});
        records += 2;
        for (int i = 0; records < kRecords; ++i, ++records) {
            b->files.push_back({"AppDomain-com.example.app" + std::to_string(i % 400),
                                "Library/Caches/com.example.app" + std::to_string(i % 400) +
                                    "/fsCachedData/" + std::to_string(i * 7919) + ".cache",
                                "", ""});
        }
        b->ok = b->Write();
        return b;
    }();
    return *backup;
}

// The lookup as a plain scan over every record: camera-roll pictures by exact path, the
// others by the first record that contains the query path and whose file is not empty.
// Returns the backup files found, "" for a picture without one.
std::vector<std::string> PlainScan(const BackupDevice* device, const std::vector<Asset>& cut) {
    const auto* manifest = static_cast<const ManifestDb*>(device->manifest);
    std::vector<std::string> found;
    for (const Asset& asset : cut) {
        std::string query = asset.directory + "/" + asset.fileName;
        std::string path;
        if (asset.cameraRoll) {
            // The last present record with the exact path.
            const std::string exact = "Media/" + query;
            for (size_t i = manifest->RecordCount(); i-- > 0;) {
                if (manifest->Record(i).relativePath != exact || !manifest->IsPresent(i)) continue;
                path = manifest->BackupFilePath(manifest->Record(i).fileID);
                break;
            }
        } else {
            for (size_t i = 0; i < manifest->RecordCount(); ++i) {
                const auto& record = manifest->Record(i);
                if (record.relativePath.find(query) == std::string::npos) continue;
                if (!manifest->IsPresent(i)) continue;
                std::string candidate = manifest->BackupFilePath(record.fileID);
                if (VQGetFileSize(candidate.c_str()) != 0) {
                    path = candidate;
                    break;
                }
            }
        }
        found.push_back(path);
    }
    return found;
}

fixture::DevicePtr Analyzed(benchmark::State& state) {
    LargeBackup& backup = Backup();
    if (!backup.ok) {
        state.SkipWithError("could not write the backup");
        return nullptr;
    }
    return fixture::AnalyzedDevice(*backup.builder);
}

void BM_CameraRollPlusPhotos(benchmark::State& state) {
    size_t pictures = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fixture::DevicePtr device = Analyzed(state);
        if (device == nullptr) return;
        state.ResumeTiming();
        PlistPtr roll(device->photo->FindContent(device.get(), 1));
        PlistPtr others(device->photo->FindContent(device.get(), 0));
        state.PauseTiming();
        pictures = (roll ? plist_array_get_size(roll.get()) : 0) +
                   (others ? plist_array_get_size(others.get()) : 0);
        device.reset();
        state.ResumeTiming();
    }
    state.counters["pictures"] = static_cast<double>(pictures);
    if (pictures != kPictures) state.SkipWithError("not every picture was found");
}

void BM_Notes(benchmark::State& state) {
    fixture::DevicePtr device = Analyzed(state);
    if (device == nullptr) return;
    size_t notes = 0;
    for (auto _ : state) {
        PlistPtr list(device->note->FindContent(device.get(), 0));
        notes = plist_array_get_size(list.get());
    }
    state.counters["notes"] = static_cast<double>(notes);
    if (notes != kNotes) state.SkipWithError("not every note was found");
}

// The plain scan on the first kCut pictures, checked against the indexed lookup.
void BM_PlainScanCut(benchmark::State& state) {
    fixture::DevicePtr device = Analyzed(state);
    if (device == nullptr) return;
    std::vector<Asset> cut(Backup().assets.begin(), Backup().assets.begin() + kCut);
    std::vector<std::string> found;
    for (auto _ : state) found = PlainScan(device.get(), cut);

    PlistPtr roll(device->photo->FindContent(device.get(), 1));
    PlistPtr others(device->photo->FindContent(device.get(), 0));
    size_t mismatches = 0;
    for (size_t i = 0; i < cut.size(); ++i) {
        plist_t list = cut[i].cameraRoll ? roll.get() : others.get();
        plist_t dict = plist_array_get_item(list, static_cast<uint32_t>(i / 2));
        char* path = nullptr;
        plist_get_string_val(plist_dict_get_item(dict, "path"), &path);
        if (path == nullptr || found[i] != path) ++mismatches;
        free(path);
    }
    state.counters["pictures"] = static_cast<double>(cut.size());
    state.counters["mismatches"] = static_cast<double>(mismatches);
    if (mismatches != 0) state.SkipWithError("indexed lookup differs from the plain scan");
}

BENCHMARK(BM_CameraRollPlusPhotos)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Notes)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PlainScanCut)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
