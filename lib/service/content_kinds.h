/*
 * The content kinds as the library serves them, in one table: for each content type the
 * extractor that makes its list and the half of that extractor's kinds it is, the device
 * databases and the kinds of file lookup it needs, in the order the kinds are prepared.
 * Kinds served by one extractor form a group. Routing a list to its extractor, creating
 * and releasing the extractors of an analysis and preparing lists ahead all read this
 * table, so a kind is added here once (with its extractor); the program's own kind table
 * is held to it by a test.
 */
#ifndef QUARN_CONTENT_KINDS_H
#define QUARN_CONTENT_KINDS_H

#include <atomic>
#include <cstddef>
#include <vector>

#include "manifest/backup_manifest.h"
#include "service/service.h"

class Kind;

// Where one extractor lives on a record, and how it is made and released.
struct ExtractorSlot {
    Kind* (*get)(const BackupDevice* device);  // null before an analysis
    // Makes the extractor into its field (the extractors it borrows from must exist: they
    // come earlier in the table), or deletes it and clears the field.
    void (*create)(BackupDevice* device);
    void (*release)(BackupDevice* device);
    // Lent to other extractors, so never replaced while the analysis lives; it keeps no
    // reading that a stop cut short.
    bool lent;
};

struct ContentKind {
    static constexpr size_t kMaxKeys = 4;
    static constexpr size_t kMaxLookups = 2;

    iDeviceContentType type;
    int flag;                        // which half of its extractor's kinds (Kind::FindContent)
    const ExtractorSlot* extractor;  // the kinds of one group share it
    // The databases the kind reads, its borrowed extractors' included (DatabaseKey::Count
    // ends a shorter list), and the files it looks up (FileLookup::None ends the list).
    DatabaseKey keys[kMaxKeys];
    // How many of the first keys hold the kind's own items: whether its list is what the
    // backup holds (GetContentStatus) is theirs to say, not a borrowed extractor's.
    size_t sources;
    FileLookup lookups[kMaxLookups];

    Kind* Extractor(const BackupDevice* device) const { return extractor->get(device); }
};

class ContentKinds {
  public:
    ContentKinds() = delete;

    static constexpr size_t kCount = 11;

    // Every kind, in preparation order.
    static const ContentKind (&All())[kCount];
    // The kind of a content type (its number); null for any other value.
    static const ContentKind* Find(unsigned type);
    // The content types in preparation order.
    static std::vector<iDeviceContentType> Order();
    // The content types by group, groups and kinds in preparation order.
    static std::vector<std::vector<unsigned>> Groups();

    // Creates the extractors of a record, each answering to stop (see Kind::StopWhen),
    // and releases them, borrowers first.
    static void CreateExtractors(BackupDevice* device, const std::atomic<bool>* stop);
    static void ReleaseExtractors(BackupDevice* device);

    // After kind's list was made on a thread whose stop is requested: replaces the
    // group's extractor by a fresh one, so that no reading cut short by the stop is ever
    // used for a list. A lent extractor is kept (it keeps no cut reading).
    static void RenewIfStopped(BackupDevice* device, const ContentKind& kind);
};

#endif
