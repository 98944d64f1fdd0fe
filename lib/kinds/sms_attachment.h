/*
 * Message attachments extractor: reads the attachment rows of every sms.db of a backup,
 * turns each stored location into a device path, finds the backup file behind it through
 * the manifest and lists the attachments as numbered files. Kept after the first request
 * that finds something; thousands of attachments are usual.
 */
#ifndef QUARN_SMS_ATTACHMENT_H
#define QUARN_SMS_ATTACHMENT_H

#include <memory>
#include <vector>

#include "kinds/attachment_asset.h"
#include "kinds/kind.h"

class SmsAttachment : public Kind {
  public:
    SmsAttachment();
    ~SmsAttachment() override;

    // A new array (owned by the caller) of the resolved attachments, or null when no
    // attachment row was kept.
    plist_t FindContent(void* device, int flag) override;
    bool StreamContent(void* device, int flag, const ItemSink& sink) override;

    // Appends the attachment rows of one message database to the asset list; the databases
    // are numbered in the order they are added, from 0.
    void AddAttachmentList(const DatabasePath& file);

    // Gives the assets read so far their files through the device's manifest, dropping
    // those that the manifest does not keep.
    void ResolveFiles(const BackupDevice* device);

    // The dictionary ConvertToPlist lists for the asset at position, or null when it has no
    // file. The asset list is the one the content list is made from.
    plist_t AssetDict(size_t position) const;
    const std::vector<std::unique_ptr<AttachmentAsset>>& Assets() const { return assets_; }

    // Row callbacks of the newer and the older schema; context is the asset list. Return 0.
    static int PhotoDbCallback(void* context, int columns, char** texts, char** names);
    static int PhotoMadridDbCallback(void* context, int columns, char** texts, char** names);

    // Null when the list is empty; else a new array, possibly empty, of the assets whose
    // file was found, each named after its position in the whole list.
    plist_t ConvertToPlist() const;

    // The extension (from the last "." on) of the path's last component, or "" when it
    // has none; never reaches into a folder name.
    static std::string FileExtension(const std::string& queryPath);

  private:
    using AssetList = std::vector<std::unique_ptr<AttachmentAsset>>;

    // Reads the databases and finds the files while no attachment row is kept.
    void ReadOnce(const BackupDevice* record);

    AssetList assets_;
    size_t databases_ = 0;
};

#endif
