// The camera roll of a protected backup against the same backup unprotected: 10,000
// pictures of 4 KiB in a backup of either manifest kind, read by AnalyzeBackup and
// CT_CAMERA_ROLL
// (target: the protected list at most 1.5x the plain one). The unlock itself, a fixed
// cost of the password's rounds, is made once outside the timing; the protected run
// includes decrypting Manifest.db and Photos.sqlite, and lists the pictures without
// decrypting any.
//
//     build/bin/protected_camera_roll
#include <benchmark/benchmark.h>
#include <plist/plist.h>

#include <string>

#include "fixture/analyzed_device.h"
#include "fixture/backup_builder.h"
#include "fixture/backup_encryptor.h"
#include "fixture/photos_fixture.h"
#include "service/service.h"

namespace {

constexpr int kPictures = 10000;

struct Backups {
    explicit Backups(fixture::ManifestKind kind) : kind(kind) {
        fixture::BackupBuilder plain(tmp.Path("plain"), kind);
        plain.SetManifestPlist(fixture::PlistDict().SetBool("IsEncrypted", false));
        fixture::PhotosFixture photos;
        for (int i = 0; i < kPictures; ++i) {
            const std::string name = "IMG_" + std::to_string(10000 + i) + ".JPG";
            const std::string folder = "DCIM/" + std::to_string(100 + i / 1000) + "APPLE";
            photos.AddAsset(folder.c_str(), name.c_str());
            plain.AddFile("CameraRollDomain", "Media/" + folder + "/" + name,
                          fixture::PhotosFixture::JpegBytes(4096));
        }
        ok = photos.Write(tmp.Path("photos.db"));
        plain.AddFileFromDisk("CameraRollDomain", "Media/PhotoData/Photos.sqlite",
                              tmp.Path("photos.db"));
        ok = ok && plain.Write() &&
             encryptor.EncryptCopy(plain.BackupPath(), tmp.Path("locked"), kind);
        plainPath = plain.BackupPath();
    }
    fixture::ManifestKind kind;
    fixture::TempDir tmp;
    fixture::BackupEncryptor encryptor;
    std::string plainPath;
    bool ok = false;
};

Backups& TheBackups(fixture::ManifestKind kind) {
    static Backups db(fixture::ManifestKind::Db);
    static Backups mbdb(fixture::ManifestKind::Mbdb);
    return kind == fixture::ManifestKind::Db ? db : mbdb;
}

void ReadCameraRoll(benchmark::State& state, bool isProtected) {
    Backups& backups =
        TheBackups(state.range(0) == 1 ? fixture::ManifestKind::Db : fixture::ManifestKind::Mbdb);
    if (!backups.ok) {
        state.SkipWithError("the backups could not be written");
        return;
    }
    DataRecoveryService* service = CreateDataRecoveryService();
    const std::string path = isProtected ? backups.tmp.Path("locked") + "/" : backups.plainPath;
    fixture::DevicePtr device = fixture::ListedDevice(path, backups.kind);
    if (isProtected &&
        service->UnlockBackup(device.get(), backups.encryptor.options().password.c_str()) != 0) {
        state.SkipWithError("unlock failed");
    }
    for (auto _ : state) {
        service->AnalyzeBackup(device.get());
        plist_t list = service->GetContentList(device.get(), CT_CAMERA_ROLL);
        if (list == nullptr || plist_array_get_size(list) != kPictures) {
            state.SkipWithError("not every picture was listed");
        }
        plist_free(list);
    }
    FreeiDeviceBackupService(service);
}

void BM_PlainCameraRoll(benchmark::State& state) {
    ReadCameraRoll(state, false);
}
void BM_ProtectedCameraRoll(benchmark::State& state) {
    ReadCameraRoll(state, true);
}
// Argument: 1 Manifest.db, 0 Manifest.mbdb.
BENCHMARK(BM_PlainCameraRoll)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ProtectedCameraRoll)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
