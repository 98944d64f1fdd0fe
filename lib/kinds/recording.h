/*
 * Voice memos extractor: the recordings listed in Recordings.db, each matched to its audio
 * file in the backup. Recordings whose file is missing or empty are dropped. Keeping
 * style: the first request that keeps a recording fills the list for good.
 */
#ifndef QUARN_RECORDING_H
#define QUARN_RECORDING_H

#include <memory>
#include <vector>

#include "kind.h"
#include "voice_memos.h"

class Recording : public Kind {
  public:
    Recording();
    ~Recording() override;

    // flag is ignored. Returns a new array that the caller frees, or null while no
    // recording with its audio file was found.
    plist_t FindContent(void* device, int flag) override;

    // Appends the recordings of the database at path; one that cannot be opened or
    // queried adds nothing.
    void AddRecordingList(const char* path);

    // Null when no recording is kept; otherwise one dictionary per recording.
    plist_t ConvertToPlist() const;

    // Row callback; context is the recording list. Always returns 0.
    static int RecordingDbCallback(void* context, int count, char** values, char** names);

  private:
    using MemoList = std::vector<std::unique_ptr<VoiceMemos>>;

    void ResolveFiles(const BackupDevice* device);

    MemoList memos_;
};

#endif
