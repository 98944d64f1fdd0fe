#include "base/keyed_archive_scan.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

const size_t kHeader = 8;
const size_t kTrailer = 32;
const int kMaxReferenceSteps = 8;
// Object types, the upper half of a marker.
const uint8_t kUid = 0x8;
const uint8_t kDictionary = 0xD;

// The object table of one binary property list, every read checked against its bytes.
class Objects {
  public:
    Objects(const uint8_t* bytes, size_t size) : bytes_(bytes), size_(size) {}

    bool Open() {
        if (size_ < kHeader + kTrailer || std::memcmp(bytes_, "bplist00", kHeader) != 0) {
            return false;
        }
        const uint8_t* trailer = bytes_ + size_ - kTrailer;
        offsetSize_ = trailer[6];
        refSize_ = trailer[7];
        count_ = BigEndian(trailer + 8, 8);
        top_ = BigEndian(trailer + 16, 8);
        table_ = BigEndian(trailer + 24, 8);
        if (offsetSize_ < 1 || offsetSize_ > 8 || refSize_ < 1 || refSize_ > 8 || count_ == 0 ||
            top_ >= count_ || table_ < kHeader || table_ >= size_ - kTrailer) {
            return false;
        }
        return count_ <= (size_ - kTrailer - table_) / offsetSize_;
    }

    uint64_t top() const { return top_; }

    // The marker of object index, and where its body begins and how long it is in units
    // (bytes, characters or references); false when any of it lies outside.
    bool At(uint64_t index, uint8_t& type, size_t& body, uint64_t& length) const {
        if (index >= count_) return false;
        const uint64_t offset = BigEndian(bytes_ + table_ + index * offsetSize_, offsetSize_);
        if (offset < kHeader || offset >= table_) return false;
        const uint8_t marker = bytes_[offset];
        type = marker >> 4;
        length = marker & 0x0F;
        body = static_cast<size_t>(offset) + 1;
        if (type == 0x1 || type == kUid) return true;  // integers and UIDs: length is a size
        if (length == 0x0F) {
            // The length follows as an integer object.
            if (body >= table_ || (bytes_[body] >> 4) != 0x1) return false;
            const size_t width = size_t(1) << (bytes_[body] & 0x0F);
            if (width > 8 || body + 1 + width > table_) return false;
            length = BigEndian(bytes_ + body + 1, width);
            body += 1 + width;
        }
        return true;
    }

    // The index that reference number n of a container body names.
    bool Reference(size_t body, uint64_t n, uint64_t& index) const {
        if (body > table_ || n >= (table_ - body) / refSize_) return false;
        index = BigEndian(bytes_ + body + n * refSize_, refSize_);
        return true;
    }

    // The value objects of count keys in the dictionary index, in one pass over its keys;
    // false when it is no dictionary or damaged. found[k] tells whether keys[k] is there.
    bool Lookup(uint64_t index, const std::string_view* keys, size_t count, bool* found,
                uint64_t* values) const {
        uint8_t type = 0;
        size_t body = 0;
        uint64_t length = 0;
        std::fill(found, found + count, false);
        if (!At(index, type, body, length) || type != kDictionary) return false;
        if (length > (table_ - body) / refSize_ / 2) return false;
        size_t left = count;
        for (uint64_t i = 0; i < length && left > 0; ++i) {
            uint64_t keyIndex = 0;
            uint8_t keyType = 0;
            size_t keyBody = 0;
            uint64_t keyLength = 0;
            // A key of another kind (UTF-16, say) is left to the full reader.
            if (!Reference(body, i, keyIndex) || !At(keyIndex, keyType, keyBody, keyLength) ||
                keyType != 0x5 || keyBody + keyLength > table_) {
                return false;
            }
            for (size_t k = 0; k < count; ++k) {
                if (found[k] || keyLength != keys[k].size() ||
                    std::memcmp(bytes_ + keyBody, keys[k].data(), keys[k].size()) != 0) {
                    continue;
                }
                found[k] = true;
                --left;
                if (!Reference(body, length + i, values[k])) return false;
            }
        }
        return true;
    }
    bool Lookup(uint64_t index, std::string_view key, bool& found, uint64_t& value) const {
        return Lookup(index, &key, 1, &found, &value);
    }

    // A UID's value; false when index is no UID.
    bool Uid(uint64_t index, uint64_t& value) const {
        uint8_t type = 0;
        size_t body = 0;
        uint64_t length = 0;
        if (!At(index, type, body, length) || type != kUid || length > 7) return false;
        if (body + length + 1 > table_) return false;
        value = BigEndian(bytes_ + body, length + 1);
        return true;
    }

    // Whether object index is of the type (a marker's upper half).
    bool Is(uint64_t index, uint8_t wanted) const {
        uint8_t type = 0;
        size_t body = 0;
        uint64_t length = 0;
        return At(index, type, body, length) && type == wanted;
    }

    // An integer object's value; false when index is none or wider than 8 bytes.
    bool Integer(uint64_t index, bool& isInteger, uint64_t& value) const {
        uint8_t type = 0;
        size_t body = 0;
        uint64_t length = 0;
        if (!At(index, type, body, length)) return false;
        isInteger = type == 0x1;
        if (!isInteger) return true;
        const size_t width = size_t(1) << (length & 0x07);
        if (length > 3 || body + width > table_) return false;
        value = BigEndian(bytes_ + body, width);
        return true;
    }

    // A data object's bytes; isData false for an object of another kind.
    bool Data(uint64_t index, bool& isData, std::string_view& data) const {
        uint8_t type = 0;
        size_t body = 0;
        uint64_t length = 0;
        if (!At(index, type, body, length)) return false;
        isData = type == 0x4;
        if (!isData) return true;
        if (length > table_ || body > table_ - length) return false;
        data = std::string_view(reinterpret_cast<const char*>(bytes_ + body),
                                static_cast<size_t>(length));
        return true;
    }

  private:
    static uint64_t BigEndian(const uint8_t* p, size_t width) {
        uint64_t value = 0;
        for (size_t i = 0; i < width; ++i) value = (value << 8) | p[i];
        return value;
    }

    const uint8_t* bytes_;
    size_t size_;
    size_t offsetSize_ = 0;
    size_t refSize_ = 0;
    uint64_t count_ = 0;
    uint64_t top_ = 0;
    uint64_t table_ = 0;
};

}  // namespace

bool KeyedArchiveScan::Read(const char* bytes, size_t size, const char* integerKey,
                            const char* dataKey, Values& values) {
    values = Values();
    if (bytes == nullptr || integerKey == nullptr || dataKey == nullptr) return false;
    Objects o(reinterpret_cast<const uint8_t*>(bytes), size);
    if (!o.Open()) return false;
    const std::string_view topKeys[] = {"$objects", "$top"};
    bool found[2] = {false, false};
    uint64_t topValues[2] = {0, 0};
    uint64_t root = 0;
    if (!o.Lookup(o.top(), topKeys, 2, found, topValues) || !found[0] || !found[1] ||
        !o.Lookup(topValues[1], "root", found[0], root) || !found[0]) {
        return false;
    }
    const uint64_t objects = topValues[0];
    uint8_t type = 0;
    size_t body = 0;
    uint64_t count = 0;
    if (!o.At(objects, type, body, count) || type != 0xA) return false;
    // Follows UIDs into "$objects"; a chain that KeyedArchive would refuse is left to it.
    auto resolve = [&](uint64_t& index) {
        for (int step = 0; o.Is(index, kUid); ++step) {
            uint64_t uid = 0;
            if (step == kMaxReferenceSteps || !o.Uid(index, uid) || uid >= count ||
                !o.Reference(body, uid, index)) {
                return false;
            }
        }
        return true;
    };
    if (!resolve(root) || !o.Is(root, kDictionary)) return false;

    const std::string_view rootKeys[] = {integerKey, dataKey};
    uint64_t rootValues[2] = {0, 0};
    if (!o.Lookup(root, rootKeys, 2, found, rootValues)) return false;
    if (found[0] &&
        (!resolve(rootValues[0]) || !o.Integer(rootValues[0], values.hasInteger, values.integer))) {
        return false;
    }
    if (!found[1]) return true;
    uint64_t value = rootValues[1];
    if (!resolve(value)) return false;
    if (o.Is(value, kDictionary)) {
        if (!o.Lookup(value, "NS.data", found[1], value)) return false;
        if (!found[1]) return true;
        if (!resolve(value)) return false;
    }
    return o.Data(value, values.hasData, values.data);
}
