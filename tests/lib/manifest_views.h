// Views of a manifest reader's records for the tests: the present records in reading
// order, and the map from relative path to the last present record with it, in byte-wise
// path order. Built from the readers' records and presence as the lookups see them.
#ifndef KELVANE_TEST_MANIFEST_VIEWS_H
#define KELVANE_TEST_MANIFEST_VIEWS_H

#include <map>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace views {

template <class Reader>
using RecordOf = std::remove_reference_t<decltype(std::declval<const Reader&>().Record(0))>;

template <class Reader>
std::vector<const RecordOf<Reader>*> Present(const Reader& reader) {
    std::vector<const RecordOf<Reader>*> present;
    for (size_t i = 0; i < reader.RecordCount(); ++i) {
        if (reader.IsPresent(i)) present.push_back(&reader.Record(i));
    }
    return present;
}

template <class Reader>
std::map<std::string, const RecordOf<Reader>*> ByPath(const Reader& reader) {
    std::map<std::string, const RecordOf<Reader>*> byPath;
    for (const RecordOf<Reader>* record : Present(reader))
        byPath[std::string(record->relativePath)] = record;
    return byPath;
}

}  // namespace views

#endif
