/*
 * Voice memos extractor: the recordings listed in Recordings.db and, on newer devices, in
 * CloudRecordings.db (in Media/Recordings/ or the Voice Memos app group's Recordings/),
 * each matched to its audio file in the backup. Recordings whose file is missing or empty are
 * dropped. Keeping style: the first request that keeps a recording fills the list for good.
 */
#ifndef QUARN_RECORDING_H
#define QUARN_RECORDING_H

#include <memory>
#include <string>
#include <vector>

#include "kinds/kind.h"
#include "kinds/voice_memos.h"

class Recording : public Kind {
  public:
    Recording();
    ~Recording() override;

    // flag is ignored. Returns a new array that the caller frees, or null while no
    // recording with its audio file was found.
    plist_t FindContent(void* device, int flag) override;
    bool StreamContent(void* device, int flag, const ItemSink& sink) override;

    // The recordings of CloudRecordings.db in Recently Deleted (an eviction date set) whose
    // file is still in the backup (the live list leaves them out); then those the recovery
    // engine finds in the store's free space and -wal page images whose file is still in
    // the backup.
    plist_t FindDeletedContent(void* device, int flag) override;

    // Appends the recordings of the database; one that cannot be opened or queried adds
    // nothing.
    void AddRecordingList(const DatabasePath& database);

    // Appends the recordings of a CloudRecordings.db; folder is the relative path of the
    // folder it lies in, where its recordings' files lie too.
    void AddCloudRecordingList(const DatabasePath& database, const char* folder);

    // Null when no recording is kept; otherwise one dictionary per recording.
    plist_t ConvertToPlist() const;

    // Row callback; context is the recording list. Always returns 0.
    static int RecordingDbCallback(void* context, int count, char** values, char** names);

  private:
    using MemoList = std::vector<std::unique_ptr<VoiceMemos>>;

    // Appends the live (evicted false) or deleted recordings of a CloudRecordings.db.
    static void ReadCloudRecordings(const DatabasePath& database, const char* folder,
                                    MemoList* memos, bool evicted);
    // Appends the recordings the recovery engine finds in the store to array.
    static void AddRecoveredRecordings(const BackupManifest& manifest, const DatabasePath& database,
                                       const char* folder, plist_t array);
    // Appends the memos of cloud whose file the backup holds to array, marked as deleted
    // from where they were found.
    static void AppendFound(const BackupManifest& manifest, MemoList& cloud, const char* from,
                            plist_t array);
    static plist_t MemoDict(const VoiceMemos& memo);
    // Reads the databases and finds the recordings' files while no recording is kept.
    void ReadOnce(const BackupDevice* record);
    void ResolveFiles(const BackupDevice* device);
    // Looks up the files of CloudRecordings.db memos and appends those found to kept; a
    // memo whose file an earlier memo already has is left out.
    static void ResolveCloudFiles(const BackupManifest& manifest, MemoList& cloud, MemoList& kept);

    MemoList memos_;
};

#endif
