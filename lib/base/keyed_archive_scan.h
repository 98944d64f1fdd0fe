/*
 * A quick reading of two values of the root object of a binary keyed archive (an
 * integer and a data value, as KeyedArchive's GetInteger and GetData read them), straight
 * from the bytes, without building the property list: a protected backup's list reads
 * the wrapped key and the size of every picture it names this way. It answers only what
 * it is sure of: anything it does not take apart plainly (an XML archive, a damaged one,
 * an object of a kind it does not read) gives false, and the caller asks KeyedArchive.
 */
#ifndef QUARN_KEYED_ARCHIVE_SCAN_H
#define QUARN_KEYED_ARCHIVE_SCAN_H

#include <cstddef>
#include <cstdint>
#include <string_view>

class KeyedArchiveScan {
  public:
    struct Values {
        bool hasInteger = false;
        uint64_t integer = 0;
        bool hasData = false;
        std::string_view data;  // inside the bytes given to Read
    };

    // Reads the root's integerKey and dataKey (ASCII keys). True when the archive was
    // taken apart: values then hold what KeyedArchive would give for the two keys.
    static bool Read(const char* bytes, size_t size, const char* integerKey, const char* dataKey,
                     Values& values);
};

#endif
