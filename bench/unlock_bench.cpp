/*
 * The cost of a protected backup. Unlock: UnlockBackup (slot 5) on a backup whose keybag
 * asks for real-world counts, DPIC 10,000,000 and ITER 10,000, against the bare PBKDF2
 * computation by libgcrypt with the same counts (target: at most 1.1x). Decryption: the
 * library's decryption of a 50 MB Manifest.db-sized file into its private folder, and of
 * the same bytes in memory, against one bare libgcrypt AES-256-CBC pass over them (target:
 * at least half its speed).
 *
 *     build/bin/unlock_bench
 */
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <gcrypt.h>
#include <unistd.h>

#include <string>

#include "fixture/analyzed_device.h"
#include "fixture/backup_builder.h"
#include "fixture/backup_encryptor.h"
#include "protection/file_decryptor.h"
#include "protection/private_folder.h"
#include "protection/secret_bytes.h"
#include "service/service.h"

namespace {

const uint32_t kDpic = 10000000;
const uint32_t kIter = 10000;
const size_t kDatabaseBytes = 50u << 20;

// A protected Manifest.db backup with the real counts, made once.
struct RealCountsBackup {
    RealCountsBackup() {
        fixture::BackupBuilder plain(tmp.Path("plain"), fixture::ManifestKind::Db);
        plain.SetManifestPlist(fixture::PlistDict());
        plain.AddFile("HomeDomain", "Library/SMS/sms.db", "x");
        fixture::EncryptionOptions options;
        options.iterations = kIter;
        options.derivationIterations = kDpic;
        ok =
            plain.Write() && fixture::BackupEncryptor(options).EncryptCopy(
                                 plain.BackupPath(), tmp.Path("locked"), fixture::ManifestKind::Db);
        password = options.password;
    }
    fixture::TempDir tmp;
    std::string password;
    bool ok = false;
};

RealCountsBackup& Backup() {
    static RealCountsBackup backup;
    return backup;
}

void BM_UnlockBackup(benchmark::State& state) {
    RealCountsBackup& backup = Backup();
    if (!backup.ok) {
        state.SkipWithError("the backup could not be written");
        return;
    }
    DataRecoveryService* service = CreateDataRecoveryService();
    for (auto _ : state) {
        fixture::DevicePtr device =
            fixture::ListedDevice(backup.tmp.Path("locked") + "/", fixture::ManifestKind::Db);
        if (service->UnlockBackup(device.get(), backup.password.c_str()) != 0) {
            state.SkipWithError("unlock failed");
        }
    }
    FreeiDeviceBackupService(service);
}
BENCHMARK(BM_UnlockBackup)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_BarePbkdf2(benchmark::State& state) {
    gcry_check_version(nullptr);
    const std::string password = Backup().password;
    const std::string salt(20, 's');
    unsigned char first[32];
    unsigned char key[32];
    for (auto _ : state) {
        gcry_kdf_derive(password.data(), password.size(), GCRY_KDF_PBKDF2, GCRY_MD_SHA256,
                        salt.data(), salt.size(), kDpic, sizeof first, first);
        gcry_kdf_derive(first, sizeof first, GCRY_KDF_PBKDF2, GCRY_MD_SHA1, salt.data(),
                        salt.size(), kIter, sizeof key, key);
        benchmark::DoNotOptimize(key);
    }
}
BENCHMARK(BM_BarePbkdf2)->Unit(benchmark::kMillisecond)->Iterations(3);

const std::string& Key() {
    static const std::string key = fixture::BackupEncryptor::RandomBytes(32);
    return key;
}

const std::string& Ciphertext() {
    static const std::string cipher = fixture::BackupEncryptor::EncryptCbc(
        Key(), fixture::BackupEncryptor::RandomBytes(kDatabaseBytes));
    return cipher;
}

void BM_DecryptFileToPrivateFolder(benchmark::State& state) {
    fixture::TempDir tmp;
    const std::string source = tmp.Path("Manifest.db");
    fixture::WriteFile(source, Ciphertext());
    const SecretBytes key(Key().data(), Key().size());
    PrivateFolder folder;
    int copy = 0;
    for (auto _ : state) {
        const std::string name = "copy" + std::to_string(copy++);
        const int in = open(source.c_str(), O_RDONLY);
        const int out = folder.CreateFile(name);
        if (!FileDecryptor::Decrypt(key, in, out, FileDecryptor::kUnknownSize)) {
            state.SkipWithError("decryption failed");
        }
        close(in);
        close(out);
        state.PauseTiming();
        folder.RemoveFile(name);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Ciphertext().size()));
}
BENCHMARK(BM_DecryptFileToPrivateFolder)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_DecryptInMemory(benchmark::State& state) {
    const SecretBytes key(Key().data(), Key().size());
    for (auto _ : state) {
        state.PauseTiming();
        std::string bytes = Ciphertext();
        state.ResumeTiming();
        if (!FileDecryptor::DecryptBytes(key, bytes, FileDecryptor::kUnknownSize)) {
            state.SkipWithError("decryption failed");
        }
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Ciphertext().size()));
}
BENCHMARK(BM_DecryptInMemory)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_BareAesCbc(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        std::string bytes = Ciphertext();
        state.ResumeTiming();
        gcry_cipher_hd_t handle = nullptr;
        gcry_cipher_open(&handle, GCRY_CIPHER_AES256, GCRY_CIPHER_MODE_CBC, 0);
        const unsigned char iv[16] = {};
        gcry_cipher_setkey(handle, Key().data(), Key().size());
        gcry_cipher_setiv(handle, iv, sizeof iv);
        gcry_cipher_decrypt(handle, &bytes[0], bytes.size(), nullptr, 0);
        gcry_cipher_close(handle);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Ciphertext().size()));
}
BENCHMARK(BM_BareAesCbc)->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace

BENCHMARK_MAIN();
