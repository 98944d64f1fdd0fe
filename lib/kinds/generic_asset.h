/*
 * One picture of the device's photo library and, once found in the backup, its file there.
 */
#ifndef QUARN_GENERIC_ASSET_H
#define QUARN_GENERIC_ASSET_H

#include <cstdint>
#include <string>

#include "base/vq_base.h"

class GenericAsset : public VqBase {
  public:
    ~GenericAsset() override;

    std::string fileName;
    // Device folder and file name joined with "/"; a camera-roll picture of a Manifest.db
    // backup gets "Media/" in front while its file is looked up.
    std::string queryPath;
    std::string path;  // picture file in the backup folder, "" until found
    uint64_t size = 0;
    int32_t type = 0;         // 1: camera roll (the folder path contains "DCIM"), 0: other
    std::string deletedDate;  // when it went to Recently Deleted, "" when not known
    std::string deletedIso;   // the same instant in ISO 8601
};

#endif
