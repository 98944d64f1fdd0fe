/*
 * The integers of a Manifest.db file description (the keyed archive in Files.file: Size,
 * LastModified, ProtectionClass, Mode), read straight from its binary property-list bytes
 * without building a tree. Listing every file of a backup reads one archive per row, and
 * a full parse would cost ten times the query that reads them; the archive reader of the
 * base (KeyedArchive) stays the one for everything else, and for archives in XML. Every
 * offset, reference and length is checked against the bytes; chains of references are
 * bounded as there, so a damaged archive gives no value instead of a wrong one.
 */
#ifndef QUARN_FILE_ARCHIVE_H
#define QUARN_FILE_ARCHIVE_H

#include <cstddef>
#include <cstdint>
#include <string_view>

class FileArchive {
  public:
    // True when data is a binary property list whose "$top" "root" names a dictionary
    // of "$objects". Only views data, which must outlive the object.
    bool Parse(const void* data, size_t size);

    // An integer of the root object (inline or through a reference); false when the key
    // is absent or names no integer of up to eight bytes.
    bool GetInteger(std::string_view key, uint64_t& value) const;
    // The integers of several keys in one pass over the root object's keys (a list reads
    // three a row): for each keys[i] present with an integer, values[i] as GetInteger gives
    // it and found[i] true; found[i] false otherwise. At most 64 keys (more find none).
    void GetIntegers(const std::string_view* keys, size_t count, uint64_t* values,
                     bool* found) const;

  private:
    struct Object {
        uint8_t type = 0;    // high nibble of the marker
        uint64_t count = 0;  // low nibble, or the length that follows it
        size_t at = 0;       // first byte after the marker (and length)
    };

    bool ObjectAt(uint64_t ref, Object& object) const;
    bool RefAt(size_t at, uint64_t& ref) const;
    bool Number(size_t at, size_t width, uint64_t& value) const;
    bool IsKey(uint64_t ref, std::string_view key) const;
    bool DictValue(const Object& dict, std::string_view key, uint64_t& ref) const;
    // Follows references into "$objects" to the object they name.
    bool Resolve(uint64_t ref, Object& object) const;

    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
    size_t offsetSize_ = 0;
    size_t refSize_ = 0;
    uint64_t count_ = 0;
    size_t tableAt_ = 0;
    Object objects_;
    Object root_;
};

#endif
