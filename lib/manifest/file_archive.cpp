#include "manifest/file_archive.h"

#include <cstring>

namespace {

constexpr size_t kHeaderSize = 8;
constexpr size_t kTrailerSize = 32;
constexpr uint8_t kInteger = 0x1;
constexpr uint8_t kAscii = 0x5;
constexpr uint8_t kUid = 0x8;
constexpr uint8_t kArray = 0xA;
constexpr uint8_t kDict = 0xD;
// As KeyedArchive: three steps of references are more than any archiver writes.
constexpr int kMaxReferenceSteps = 3;
// Keys GetIntegers looks up at once, one bit each.
constexpr size_t kMaxKeys = 64;

}  // namespace

bool FileArchive::Number(size_t at, size_t width, uint64_t& value) const {
    if (width == 0 || width > 8 || at > size_ || size_ - at < width) return false;
    value = 0;
    for (size_t i = 0; i < width; ++i) value = (value << 8) | data_[at + i];
    return true;
}

bool FileArchive::RefAt(size_t at, uint64_t& ref) const {
    return Number(at, refSize_, ref) && ref < count_;
}

bool FileArchive::ObjectAt(uint64_t ref, Object& object) const {
    uint64_t offset = 0;
    if (ref >= count_ || !Number(tableAt_ + ref * offsetSize_, offsetSize_, offset) ||
        offset < kHeaderSize || offset >= tableAt_) {
        return false;
    }
    const uint8_t marker = data_[offset];
    object.type = marker >> 4;
    object.count = marker & 0x0F;
    object.at = static_cast<size_t>(offset) + 1;
    const bool sized = object.type == kAscii || object.type == kArray || object.type == kDict ||
                       object.type == 0x4 || object.type == 0x6;
    if (sized && object.count == 0x0F) {
        if (object.at >= tableAt_ || (data_[object.at] >> 4) != kInteger) return false;
        const size_t width = size_t(1) << (data_[object.at] & 0x0F);
        if (!Number(object.at + 1, width, object.count)) return false;
        object.at += 1 + width;
    }
    return object.at <= tableAt_;
}

bool FileArchive::Parse(const void* data, size_t size) {
    data_ = static_cast<const uint8_t*>(data);
    size_ = size;
    root_ = Object();
    if (data_ == nullptr || size < kHeaderSize + kTrailerSize ||
        std::memcmp(data_, "bplist00", kHeaderSize) != 0) {
        return false;
    }
    const uint8_t* trailer = data_ + size - kTrailerSize;
    offsetSize_ = trailer[6];
    refSize_ = trailer[7];
    uint64_t top = 0, table = 0;
    if (!Number(size - kTrailerSize + 8, 8, count_) || !Number(size - kTrailerSize + 16, 8, top) ||
        !Number(size - kTrailerSize + 24, 8, table) || offsetSize_ == 0 || offsetSize_ > 8 ||
        refSize_ == 0 || refSize_ > 8 || table < kHeaderSize || table > size - kTrailerSize ||
        count_ > (size - kTrailerSize - table) / offsetSize_) {
        return false;
    }
    tableAt_ = static_cast<size_t>(table);
    Object archive, topDict;
    uint64_t objectsRef = 0, topRef = 0, rootRef = 0;
    if (!ObjectAt(top, archive) || archive.type != kDict ||
        !DictValue(archive, "$objects", objectsRef) || !ObjectAt(objectsRef, objects_) ||
        objects_.type != kArray || !DictValue(archive, "$top", topRef) ||
        !ObjectAt(topRef, topDict) || topDict.type != kDict ||
        !DictValue(topDict, "root", rootRef) || !Resolve(rootRef, root_) || root_.type != kDict) {
        root_ = Object();
        return false;
    }
    return true;
}

bool FileArchive::IsKey(uint64_t ref, std::string_view key) const {
    Object object;
    return ObjectAt(ref, object) && object.type == kAscii && object.count == key.size() &&
           tableAt_ - object.at >= key.size() &&
           std::memcmp(data_ + object.at, key.data(), key.size()) == 0;
}

bool FileArchive::DictValue(const Object& dict, std::string_view key, uint64_t& ref) const {
    if (dict.count > (tableAt_ - dict.at) / (2 * refSize_)) return false;
    for (uint64_t i = 0; i < dict.count; ++i) {
        uint64_t keyRef = 0;
        if (!RefAt(dict.at + i * refSize_, keyRef)) return false;
        if (IsKey(keyRef, key)) return RefAt(dict.at + (dict.count + i) * refSize_, ref);
    }
    return false;
}

bool FileArchive::Resolve(uint64_t ref, Object& object) const {
    if (!ObjectAt(ref, object)) return false;
    for (int step = 0; object.type == kUid; ++step) {
        uint64_t index = 0;
        uint64_t item = 0;
        if (step == kMaxReferenceSteps || !Number(object.at, object.count + 1, index) ||
            index >= objects_.count || !RefAt(objects_.at + index * refSize_, item) ||
            !ObjectAt(item, object)) {
            return false;
        }
    }
    return true;
}

bool FileArchive::GetInteger(std::string_view key, uint64_t& value) const {
    bool found = false;
    GetIntegers(&key, 1, &value, &found);
    return found;
}

void FileArchive::GetIntegers(const std::string_view* keys, size_t count, uint64_t* values,
                              bool* found) const {
    for (size_t k = 0; k < count; ++k) found[k] = false;
    if (count > kMaxKeys || root_.type != kDict ||
        root_.count > (tableAt_ - root_.at) / (2 * refSize_)) {
        return;
    }
    // The first key of a name decides, as a lookup by that name does.
    uint64_t decided = 0;
    const uint64_t all = count == kMaxKeys ? ~uint64_t(0) : (uint64_t(1) << count) - 1;
    for (uint64_t i = 0; i < root_.count && decided != all; ++i) {
        uint64_t keyRef = 0;
        Object name;
        if (!RefAt(root_.at + i * refSize_, keyRef)) return;
        if (!ObjectAt(keyRef, name) || name.type != kAscii || tableAt_ - name.at < name.count) {
            continue;
        }
        for (size_t k = 0; k < count; ++k) {
            if ((decided >> k & 1) != 0 || name.count != keys[k].size() ||
                std::memcmp(data_ + name.at, keys[k].data(), keys[k].size()) != 0) {
                continue;
            }
            uint64_t ref = 0;
            Object object;
            decided |= uint64_t(1) << k;
            found[k] = RefAt(root_.at + (root_.count + i) * refSize_, ref) &&
                       Resolve(ref, object) && object.type == kInteger && object.count <= 3 &&
                       Number(object.at, size_t(1) << object.count, values[k]);
            break;
        }
    }
}
