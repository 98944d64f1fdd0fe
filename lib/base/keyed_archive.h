/*
 * Reader of keyed archives, the property lists in which Manifest.db keeps each file's
 * metadata (the "file" column of Files): "$objects" holds every object, "$top" names the
 * root by a UID, and a value is either inline or a UID into "$objects". Data values may be
 * inline or an object whose "NS.data" holds the bytes. Archives are a few hundred bytes;
 * every UID is checked against the object count and chains of references are bounded, so
 * a damaged archive gives no value instead of a wrong one.
 */
#ifndef QUARN_KEYED_ARCHIVE_H
#define QUARN_KEYED_ARCHIVE_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/quarn_handles.h"

class KeyedArchive {
  public:
    // Parses a binary or XML property list. True when it is a keyed archive whose
    // "$top" "root" names a dictionary of "$objects".
    bool Parse(const char* data, size_t size);

    // A value of the root object. False when the key is absent or of another type.
    bool GetInteger(const char* key, uint64_t& value) const;
    bool GetData(const char* key, std::string& bytes) const;

  private:
    plist_t Resolve(plist_t node) const;
    plist_t RootValue(const char* key) const;

    PlistPtr tree_;
    plist_t objects_ = nullptr;
    plist_t root_ = nullptr;
};

#endif
