#include "manifest/mbdb.h"

#include <gcrypt.h>

#include <cstring>
#include <utility>

#include "base/big_endian_bit_converter.h"
#include "base/gz_decompress.h"
#include "base/quarn_gcry.h"
#include "base/quarn_handles.h"
#include "base/vq_tool.h"
#include "manifest/text_store.h"
#include "protection/protected_files.h"

namespace {

const unsigned char kSignature[6] = {'m', 'b', 'd', 'b', 0x05, 0x00};
constexpr size_t kFixedFieldsSize = 40;  // mode up to property count
constexpr size_t kMaxDigestSize = 64;
constexpr size_t kReadBufferSize = 256 * 1024;

// The file type bits of a record's mode.
constexpr uint16_t kTypeMask = 0xF000;
constexpr uint16_t kTypeFolder = 0x4000;
constexpr uint16_t kTypeLink = 0xA000;

// The reader owns the file alone, so stdio's per-call locking is wasted work on the
// millions of small reads of a large manifest.
bool ReadBytes(FILE* file, void* into, size_t count) {
#ifdef __GLIBC__
    return fread_unlocked(into, 1, count, file) == count;
#else
    return fread(into, 1, count, file) == count;
#endif
}

// A data value is kept as text when every byte is printable ASCII, else as upper-case hex.
// The hex form is written in place from the back, so no byte is overwritten before it is
// read and no second buffer is needed.
void DataToText(std::string& bytes) {
    static const char kHex[] = "0123456789ABCDEF";
    bool printable = true;
    for (unsigned char c : bytes) {
        if (c < 0x20 || c > 0x7F) {
            printable = false;
            break;
        }
    }
    if (printable) return;
    const size_t n = bytes.size();
    bytes.resize(2 * n);
    for (size_t i = n; i-- > 0;) {
        unsigned char c = static_cast<unsigned char>(bytes[i]);
        bytes[2 * i] = kHex[c >> 4];
        bytes[2 * i + 1] = kHex[c & 0x0F];
    }
}

}  // namespace

// One record as read, before it is known whether its backup file exists. Reused from
// record to record so that dropped records cost no allocation.
struct Mbdb::Scratch {
    std::string domain;
    std::string relativePath;
    std::string linkTarget;
    std::string dataHash;
    std::string encryptionKey;
    unsigned char fixed[kFixedFieldsSize];
    std::vector<std::pair<std::string, std::string>> properties;  // first propertyCount used
    size_t propertyCount = 0;
    std::string hashInput;
    std::string fileID;
    std::string filePath;
    std::string texts;  // link target, data hash and encryption key, packed
};

Mbdb::Mbdb() : BackupManifest(ManifestType::Mbdb) {
    LoadGcry();
}

Mbdb::~Mbdb() {
    UnloadGcry();
}

int Mbdb::ReadMBDB(const char* folder) {
    if (folder != nullptr) backupPath_ += folder;
    FilePtr file(Quarnfopen((backupPath_ + "Manifest.mbdb").c_str(), "rb"));
    if (!file) {
        FinishRead();
        return 0;
    }
    // Large reads: a big manifest then costs a few hundred system calls, not thousands.
    setvbuf(file.get(), nullptr, _IOFBF, kReadBufferSize);
    unsigned char signature[sizeof kSignature];
    if (!ReadBytes(file.get(), signature, sizeof signature) ||
        std::memcmp(signature, kSignature, sizeof kSignature) != 0) {
        FinishRead();
        return 0;
    }
    Scratch scratch;
    scratch.filePath = backupPath_;
    while (ReadRecord(file.get(), scratch)) {
        if (!ComputeFileID(scratch)) continue;
        if (ChecksWhileReading()) {
            scratch.filePath.resize(backupPath_.size());
            scratch.filePath.append(scratch.fileID);
            if (!VQIsFileExists(scratch.filePath.c_str())) continue;
        }
        Keep(scratch);
    }
    FinishRead();
    return 1;
}

int Mbdb::Read(const char* folder) {
    return ReadMBDB(folder);
}

int Mbdb::getS(FILE* file, std::string& text) {
    unsigned char length[2];
    if (!ReadBytes(file, length, sizeof length)) return 0;
    uint16_t n = BigEndianBitConverter::ToUInt16(length, 0);
    if (n == 0xFFFF || n == 0) {
        text.clear();
        return 1;
    }
    text.resize(n);
    return ReadBytes(file, &text[0], n) ? 1 : 0;
}

int Mbdb::getD(FILE* file, std::string& text) {
    if (!getS(file, text)) return 0;
    DataToText(text);
    return 1;
}

// False when the file ends before the record is complete; the partial record is dropped.
bool Mbdb::ReadRecord(FILE* file, Scratch& s) {
    if (!getS(file, s.domain) || !getS(file, s.relativePath) || !getS(file, s.linkTarget) ||
        !getD(file, s.dataHash) || !getD(file, s.encryptionKey) ||
        !ReadBytes(file, s.fixed, kFixedFieldsSize)) {
        return false;
    }
    s.propertyCount = s.fixed[kFixedFieldsSize - 1];
    if (s.properties.size() < s.propertyCount) s.properties.resize(s.propertyCount);
    for (size_t i = 0; i < s.propertyCount; ++i) {
        if (!getS(file, s.properties[i].first) || !getD(file, s.properties[i].second)) {
            return false;
        }
    }
    return true;
}

// Names the record's backup file; false when the digest cannot be computed.
bool Mbdb::ComputeFileID(Scratch& s) {
    static const char kHex[] = "0123456789abcdef";
    s.hashInput.assign(s.domain);
    s.hashInput.push_back('-');
    s.hashInput.append(s.relativePath);
    static const size_t digestSize = quarn_gcry_md_get_algo_dlen(GCRY_MD_SHA1);
    if (digestSize == 0 || digestSize > kMaxDigestSize) return false;
    unsigned char digest[kMaxDigestSize];
    quarn_gcry_md_hash_buffer(GCRY_MD_SHA1, digest, s.hashInput.data(), s.hashInput.size());
    s.fileID.resize(2 * digestSize);
    for (size_t i = 0; i < digestSize; ++i) {
        s.fileID[2 * i] = kHex[digest[i] >> 4];
        s.fileID[2 * i + 1] = kHex[digest[i] & 0x0F];
    }
    return true;
}

void Mbdb::Keep(Scratch& s) {
    using Bits = BigEndianBitConverter;
    const size_t number = records_.size();
    MBFileRecord& record = *records_.Add();
    record.fileID = Texts().Keep(s.fileID);
    record.domain = Texts().Intern(s.domain);
    record.relativePath = Texts().Keep(s.relativePath);
    s.texts.assign(s.linkTarget).append(s.dataHash).append(s.encryptionKey);
    record.texts_ = Texts().Keep(s.texts).data();
    record.linkTargetSize_ = static_cast<uint32_t>(s.linkTarget.size());
    record.dataHashSize_ = static_cast<uint32_t>(s.dataHash.size());
    record.encryptionKeySize_ = static_cast<uint32_t>(s.encryptionKey.size());
    record.mode = Bits::ToUInt16(s.fixed, 0);
    uint64_t inodeHigh = static_cast<uint32_t>(Bits::ToInt32(s.fixed, 2));
    record.inode = static_cast<int64_t>(inodeHigh << 32 | Bits::ToUInt32(s.fixed, 6));
    record.userId = Bits::ToUInt32(s.fixed, 10);
    record.groupId = Bits::ToUInt32(s.fixed, 14);
    record.lastModified = Bits::ToUInt32(s.fixed, 18);
    record.lastAccessed = Bits::ToUInt32(s.fixed, 22);
    record.created = Bits::ToUInt32(s.fixed, 26);
    record.size = Bits::ToInt64(s.fixed, 30);
    record.protectionClass = s.fixed[38];
    record.propertyCount = s.fixed[39];
    if (s.propertyCount > 0) {
        record.properties.reset(new MBFileRecord::Property[s.propertyCount]);
        for (size_t i = 0; i < s.propertyCount; ++i) {
            record.properties[i].name = s.properties[i].first;
            record.properties[i].value = s.properties[i].second;
        }
    }
    AddToKeyList(record.relativePath, number);
}

std::string Mbdb::GetBackupPath() const {
    return backupPath_;
}
std::string Mbdb::StoredFilePath(std::string_view fileID) const {
    std::string path;
    path.reserve(backupPath_.size() + fileID.size());
    path.append(backupPath_).append(fileID);
    return path;
}

std::string Mbdb::BackupFilePath(std::string_view fileID) const {
    std::string stored = StoredFilePath(fileID);
    if (!Files().IsProtected()) return stored;
    const MBFileRecord* record = byFileID_.Find(records_, fileID);
    if (record == nullptr) return "";
    return Files().MbdbFile(std::string(fileID), stored, record->EncryptionKey(), record->size);
}

std::string Mbdb::ListedFilePath(size_t record, const std::string& stored, uint64_t storedLength,
                                 uint64_t& size) const {
    const MBFileRecord& file = *records_.At(record);
    int64_t plain = file.size >= 0 ? file.size : -1;
    std::string path = Files().MbdbListed(stored, file.EncryptionKey(), storedLength, plain);
    size = path.empty() || plain < 0 ? 0 : static_cast<uint64_t>(plain);
    return path;
}

size_t Mbdb::RecordCount() const {
    return records_.size();
}

std::string_view Mbdb::RelativePathAt(size_t record) const {
    return records_.At(record)->relativePath;
}

std::string_view Mbdb::FileIDAt(size_t record) const {
    return records_.At(record)->fileID;
}

std::string_view Mbdb::DomainAt(size_t record) const {
    return records_.At(record)->domain;
}

void Mbdb::Describe(const MBFileRecord& record, BackupFile& file) {
    file.fileID = record.fileID;
    file.domain = record.domain;
    file.relativePath = record.relativePath;
    const uint16_t type = record.mode & kTypeMask;
    file.kind = type == kTypeFolder ? BackupFile::Kind::Folder
                : type == kTypeLink ? BackupFile::Kind::Link
                                    : BackupFile::Kind::File;
    file.size = record.size > 0 ? static_cast<uint64_t>(record.size) : 0;
    file.modified = record.lastModified;
    file.protection = record.protectionClass;
}

bool Mbdb::VisitFiles(const std::function<void(const BackupFile&)>& visit) const {
    BackupFile file;
    for (size_t i = 0; i < records_.size(); ++i) {
        Describe(*records_.At(i), file);
        visit(file);
    }
    return true;
}

bool Mbdb::FindFile(std::string_view fileID, BackupFile& file) const {
    const MBFileRecord* record = byFileID_.Find(records_, fileID);
    if (record == nullptr) return false;
    Describe(*record, file);
    file.keyBlob =
        Files().IsProtected() ? ProtectedFiles::MbdbKeyBlob(record->EncryptionKey()) : "";
    return true;
}

std::string Mbdb::ManifestPath() const {
    return backupPath_.empty() ? "" : backupPath_ + "Manifest.mbdb";
}
