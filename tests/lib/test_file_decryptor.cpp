// File decryption on both of its paths (a stream through the 1 MiB buffer and bytes in
// memory) for sizes around the block and buffer boundaries, where the held-back last
// block and the padding meet the next read; and what counts as a file cut short.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "fixture/backup_builder.h"
#include "fixture/backup_encryptor.h"
#include "protection/file_decryptor.h"
#include "protection/secret_bytes.h"

namespace {

using fixture::BackupEncryptor;

const size_t kMiB = 1 << 20;

class Decryption : public ::testing::Test {
  protected:
    Decryption() : keyBytes_(BackupEncryptor::RandomBytes(32)), key_(keyBytes_.data(), 32) {}

    // Decrypts cipher through a file pair; the plaintext, or "<failed>".
    std::string ThroughFiles(const std::string& cipher, int64_t size) {
        const std::string in = tmp_.Path("in"), out = tmp_.Path("out");
        EXPECT_TRUE(fixture::WriteFile(in, cipher));
        unlink(out.c_str());
        const int from = open(in.c_str(), O_RDONLY);
        const int to = open(out.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        const bool ok = FileDecryptor::Decrypt(key_, from, to, size);
        close(from);
        close(to);
        return ok ? fixture::ReadFile(out) : "<failed>";
    }

    std::string InMemory(std::string cipher, int64_t size) {
        return FileDecryptor::DecryptBytes(key_, cipher, size) ? cipher : "<failed>";
    }

    std::string keyBytes_;
    SecretBytes key_;
    fixture::TempDir tmp_;
};

TEST_F(Decryption, GivesThePlaintextAtEverySizeAroundBlockAndBufferBoundaries) {
    for (size_t size : {size_t(0), size_t(1), size_t(15), size_t(16), size_t(17), kMiB - 16,
                        kMiB - 1, kMiB, kMiB + 1, 5 * kMiB / 2}) {
        SCOPED_TRACE(size);
        const std::string plain = BackupEncryptor::RandomBytes(size);
        const std::string cipher = BackupEncryptor::EncryptCbc(keyBytes_, plain);
        const int64_t recorded = static_cast<int64_t>(size);
        EXPECT_TRUE(ThroughFiles(cipher, recorded) == plain);
        EXPECT_TRUE(ThroughFiles(cipher, FileDecryptor::kUnknownSize) == plain);
        EXPECT_TRUE(InMemory(cipher, recorded) == plain);
        EXPECT_TRUE(InMemory(cipher, FileDecryptor::kUnknownSize) == plain);
        // A recorded size shorter than the plaintext cuts it there.
        if (size > 0) {
            EXPECT_TRUE(ThroughFiles(cipher, recorded - 1) == plain.substr(0, size - 1));
        }
    }
}

TEST_F(Decryption, RefusesCiphertextCutShort) {
    const std::string plain = BackupEncryptor::RandomBytes(kMiB + 100);
    const std::string cipher = BackupEncryptor::EncryptCbc(keyBytes_, plain);
    const int64_t size = static_cast<int64_t>(plain.size());
    for (size_t cut : {cipher.size() - 1, cipher.size() - 16, kMiB, size_t(16), size_t(0)}) {
        SCOPED_TRACE(cut);
        const std::string shorter = cipher.substr(0, cut);
        EXPECT_EQ(ThroughFiles(shorter, size), "<failed>");
        EXPECT_EQ(InMemory(shorter, size), "<failed>");
    }
    // Not a whole number of blocks fails even without a recorded size.
    EXPECT_EQ(ThroughFiles(cipher.substr(0, 100), FileDecryptor::kUnknownSize), "<failed>");
    EXPECT_EQ(InMemory(cipher.substr(0, 100), FileDecryptor::kUnknownSize), "<failed>");
}

}  // namespace
