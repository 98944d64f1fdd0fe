#include "manifest/path_rule.h"

namespace {

// Rows: the lookups in FileLookup order; columns: Manifest.mbdb, then Manifest.db.
//   match, prefix, dropFront, nameOnly, shortest, nonEmptyFile, keepEmpty, keepUnfound
const PathRule kRules[][2] = {
    // Camera roll: the older manifests are searched like every picture; the newer ones
    // keep the picture under "Media/" with its exact path, kept even when empty.
    {{PathRule::Match::Containing, "", 0, false, 0, true, false, false},
     {PathRule::Match::Exact, "Media/", 0, false, 0, false, true, false}},
    {{PathRule::Match::Containing, "", 0, false, 0, true, false, false},
     {PathRule::Match::Containing, "", 0, false, 0, true, false, false}},
    // Attachments by exact path; the older lists keep unresolved ones, so their numbers
    // leave gaps.
    {{PathRule::Match::Exact, "", 0, false, 0, false, true, true},
     {PathRule::Match::Exact, "", 0, false, 3, false, true, false}},
    // Voice memos: the older manifests by the file name alone (only the first match is
    // tried), the newer by the device path less its home folder.
    {{PathRule::Match::Containing, "", 0, true, 0, false, false, false},
     {PathRule::Match::Exact, "", 12, false, 12, false, false, false}},
};

}  // namespace

const PathRule* PathRule::For(FileLookup lookup, ManifestType generation) {
    const size_t row = static_cast<size_t>(lookup);
    if (row >= sizeof kRules / sizeof kRules[0]) return nullptr;
    return &kRules[row][generation == ManifestType::Mbdb ? 0 : 1];
}
