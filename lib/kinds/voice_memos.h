/*
 * One voice memo: what Recordings.db or CloudRecordings.db says about it and, once its
 * audio file is found in the backup, where that file lies and how large it is.
 */
#ifndef QUARN_VOICE_MEMOS_H
#define QUARN_VOICE_MEMOS_H

#include <cstdint>
#include <string>

#include "base/vq_base.h"

class VoiceMemos : public VqBase {
  public:
    ~VoiceMemos() override;

    std::string date;        // local date-time text
    long long instant = 0;   // the same date in seconds since 1970
    std::string duration;    // "hh:mm:ss"
    std::string title;       // custom label, "" when none
    std::string name;        // file name: the device path after its last "/"
    std::string path;        // audio file in the backup folder, "" until found
    std::string devicePath;  // as stored: a full device path, or (CloudRecordings.db) a
                             // path relative to the database's folder
    std::string folder;      // CloudRecordings.db only: the relative path of its folder
    uint64_t size = 0;       // bytes of the audio file, 0 until found
};

#endif
