/*
 * How the extractors' device paths are looked up in each generation of manifest. An
 * extractor names what it looks for (a camera-roll picture, a message attachment...) and
 * hands over the device paths its database gives; the rule of the backup's generation
 * says how each path becomes a lookup (exact, or by a piece of the path), what it is
 * matched against and which items stay listed. The two generations lay their files out
 * alike but keep different forms of the same paths, and their lists have always differed
 * in small ways (which unresolved attachments stay, whether an empty picture counts): the
 * rules keep each exactly as it is.
 */
#ifndef QUARN_PATH_RULE_H
#define QUARN_PATH_RULE_H

#include <cstddef>
#include <cstdint>
#include <string_view>

// The values of BackupDevice::manifestKind.
enum class ManifestType : int32_t { Mbdb = 0, Db = 1 };

// The kinds of device file the extractors look up.
enum class FileLookup {
    CameraRollPicture,  // a picture's folder and name, of the camera roll
    OtherPicture,       // the same, of the other photos
    Attachment,         // a message attachment's path relative to the home folder
    VoiceMemo,          // a memo's full device path
    None,               // looks nothing up (the end of a kind's list of lookups)
};

struct PathRule {
    enum class Match {
        Exact,       // the last present record with that relative path
        Containing,  // the first present record, in manifest order, whose path contains it
    };

    Match match;
    std::string_view prefix;  // put in front of the query path, which keeps it
    size_t dropFront;         // bytes left out from the front (the home folder "/var/mobile/")
    bool nameOnly;            // only what follows the query path's last "/"
    size_t shortest;          // a shorter query path finds nothing
    bool nonEmptyFile;        // Containing: only a file that is not empty is a match
    bool keepEmpty;           // an item whose file is empty stays listed
    bool keepUnfound;         // an item whose file is not found stays listed, without a file

    // The rule of one generation for one kind of file; None has none (null).
    static const PathRule* For(FileLookup lookup, ManifestType generation);
};

#endif
