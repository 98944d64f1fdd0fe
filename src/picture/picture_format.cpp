#include "picture/picture_format.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "common/file_util.h"

namespace {

struct FileClose {
    void operator()(FILE* file) const { fclose(file); }
};

uint32_t Big32(const std::string& s, size_t at) {
    return (static_cast<uint32_t>(static_cast<unsigned char>(s[at])) << 24) |
           (static_cast<uint32_t>(static_cast<unsigned char>(s[at + 1])) << 16) |
           (static_cast<uint32_t>(static_cast<unsigned char>(s[at + 2])) << 8) |
           static_cast<uint32_t>(static_cast<unsigned char>(s[at + 3]));
}

uint32_t Read(const std::string& s, size_t at, int bytes, bool little) {
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) {
        const uint32_t byte = static_cast<unsigned char>(s[at + (little ? i : bytes - 1 - i)]);
        value |= byte << (8 * i);
    }
    return value;
}

bool StartsWith(const std::string& s, const char* prefix, size_t length) {
    return s.size() >= length && std::memcmp(s.data(), prefix, length) == 0;
}

// Brands of the ISO media container that mean a still picture libheif reads.
bool IsHeifBrand(const std::string& brand) {
    static const char* const kBrands[] = {"heic", "heix", "hevc", "hevx", "heim",
                                          "heis", "mif1", "msf1", "avif", "avis"};
    for (const char* known : kBrands) {
        if (brand == known) return true;
    }
    return false;
}

PictureFormat::Kind IsoMediaKind(const std::string& head) {
    const std::string box = head.substr(4, 4);
    if (box != "ftyp") {
        // Old QuickTime films begin straight with one of their atoms.
        static const char* const kAtoms[] = {"moov", "mdat", "wide", "free", "skip", "pnot"};
        for (const char* atom : kAtoms) {
            if (box == atom) return PictureFormat::kVideo;
        }
        return PictureFormat::kUnknown;
    }
    const size_t size = std::min<size_t>(Big32(head, 0), head.size());
    if (size < 16) return PictureFormat::kUnknown;
    if (IsHeifBrand(head.substr(8, 4))) return PictureFormat::kHeif;
    for (size_t at = 16; at + 4 <= size; at += 4) {
        if (IsHeifBrand(head.substr(at, 4))) return PictureFormat::kHeif;
    }
    return PictureFormat::kVideo;
}

bool TiffSize(const std::string& head, long long* width, long long* height) {
    const bool little = head[0] == 'I';
    const uint32_t ifd = Read(head, 4, 4, little);
    if (ifd < 8 || ifd + 2 > head.size()) return false;
    const uint32_t entries = Read(head, ifd, 2, little);
    long long w = 0;
    long long h = 0;
    for (uint32_t i = 0; i < entries; ++i) {
        const size_t at = ifd + 2 + 12 * static_cast<size_t>(i);
        if (at + 12 > head.size()) return false;
        const uint32_t tag = Read(head, at, 2, little);
        const uint32_t type = Read(head, at + 2, 2, little);
        const uint32_t value =
            type == 3 ? Read(head, at + 8, 2, little) : Read(head, at + 8, 4, little);
        if (tag == 256) w = value;
        if (tag == 257) h = value;
    }
    if (w <= 0 || h <= 0) return false;
    *width = w;
    *height = h;
    return true;
}

}  // namespace

PictureFormat::Kind PictureFormat::Detect(const std::string& head, const wxString& fileName) {
    if (StartsWith(head, "\xFF\xD8\xFF", 3)) return kJpeg;
    if (StartsWith(head, "\x89PNG\r\n\x1A\n", 8)) return kPng;
    if (StartsWith(head, "GIF87a", 6) || StartsWith(head, "GIF89a", 6)) return kGif;
    if (StartsWith(head, "II*\0", 4) || StartsWith(head, "MM\0*", 4)) return kTiff;
    if (StartsWith(head, "BM", 2) && head.size() >= 26) return kBmp;
    if (head.size() >= 12) {
        const Kind kind = IsoMediaKind(head);
        if (kind != kUnknown) return kind;
    }
    const wxString extension = fileName.AfterLast('.').Lower();
    if (fileName.Contains(".") &&
        (extension == "mov" || extension == "mp4" || extension == "m4v" || extension == "3gp")) {
        return kVideo;
    }
    return kUnknown;
}

bool PictureFormat::HeaderSize(const std::string& head, Kind kind, long long* width,
                               long long* height) {
    switch (kind) {
        case kPng:
            if (head.size() < 24) return false;
            *width = Big32(head, 16);
            *height = Big32(head, 20);
            return true;
        case kGif:
            if (head.size() < 10) return false;
            *width = Read(head, 6, 2, true);
            *height = Read(head, 8, 2, true);
            return true;
        case kBmp:
            *width = std::llabs(static_cast<int32_t>(Read(head, 18, 4, true)));
            *height = std::llabs(static_cast<int32_t>(Read(head, 22, 4, true)));
            return true;
        case kTiff:
            return head.size() >= 8 && TiffSize(head, width, height);
        default:
            return false;
    }
}

std::string PictureFormat::ReadHead(const std::string& path) {
    std::unique_ptr<FILE, FileClose> file(FileUtil::WXfopen(path.c_str(), "rb"));
    if (!file) return std::string();
    std::string head(kHeaderBytes, '\0');
    head.resize(fread(&head[0], 1, head.size(), file.get()));
    return head;
}

bool PictureFormat::ReadWhole(const std::string& path, std::string* bytes) {
    std::unique_ptr<FILE, FileClose> file(FileUtil::WXfopen(path.c_str(), "rb"));
    if (!file || fseek(file.get(), 0, SEEK_END) != 0) return false;
    const long size = ftell(file.get());
    if (size <= 0 || fseek(file.get(), 0, SEEK_SET) != 0) return false;
    bytes->resize(static_cast<size_t>(size));
    return fread(&(*bytes)[0], 1, bytes->size(), file.get()) == bytes->size();
}
