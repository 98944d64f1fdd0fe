/*
 * One message attachment as the attachments extractor keeps it: where the device kept
 * the file and, once resolved through the manifest, which backup file holds it.
 */
#ifndef QUARN_ATTACHMENT_ASSET_H
#define QUARN_ATTACHMENT_ASSET_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/vq_base.h"

class AttachmentAsset : public VqBase {
  public:
    std::string queryPath;  // device path relative to the home folder
    std::string path;       // full path of the backup file; empty while unresolved
    uint64_t size = 0;      // bytes of the backup file; 0 while unresolved
    int32_t type = 1;       // 0: an image MIME type, 1: anything else
    size_t database = 0;    // which of the device's message databases holds the row
    // The row's attachment row id (newer schema) or message row id (older schema); 0 when
    // the row had none.
    int64_t key = 0;
};

#endif
