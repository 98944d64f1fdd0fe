// Message attachments extractor against sms.db files built by the tests: device paths
// from both schemas, resolution through either manifest, numbering, bad files.
#include <gtest/gtest.h>
#include <plist/plist.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "base/quarn_handles.h"
#include "fixture/analyzed_device.h"
#include "fixture/backup_builder.h"
#include "fixture/content_list_helpers.h"
#include "fixture/sms_fixture.h"
#include "kinds/sms_attachment.h"

namespace {

using fixture::MadridSmsFixture;
using fixture::ManifestKind;
using fixture::SmsFixture;

const char kSmsDb[] = "Library/SMS/sms.db";

using Listed = fixture::ListedFile;

// A backup holding a message database and, for each given device path, a file.
class AttachmentBackup {
  public:
    AttachmentBackup(ManifestKind kind, const std::string& smsSql,
                     const std::vector<std::string>& present)
        : backup_(kind) {
        if (!smsSql.empty()) {
            EXPECT_TRUE(backup_.AddDatabase("HomeDomain", kSmsDb, smsSql));
        }
        for (const std::string& path : present) {
            backup_.builder().AddFile("MediaDomain", path, std::string(path.size(), 'x'));
        }
        EXPECT_TRUE(backup_.Analyze());
    }

    PlistPtr List() { return backup_.List(CT_SMS_ATTACHMENT); }
    std::string Stored(const std::string& path) const {
        return backup_.StoredPath("MediaDomain", path);
    }
    std::string StoredSms() const { return backup_.StoredPath("HomeDomain", kSmsDb); }
    Listed Expect(const char* name, const std::string& path, uint64_t type) const {
        return {name, Stored(path), path, path.size(), type};
    }

  private:
    fixture::DeviceBackup backup_;
};

const std::string kJpeg = "Library/SMS/Attachments/ab/12/X/IMG_0042.JPG";
const std::string kMovie = "Library/SMS/Attachments/c4/04/Y/clip.mov";
const std::string kNote = "Library/SMS/Attachments/d1/00/Z/voice.caf";

class SmsAttachmentTest : public ::testing::TestWithParam<ManifestKind> {};

TEST_P(SmsAttachmentTest, ResolvesNewerSchemaLocations) {
    SmsFixture sms;
    sms.AddAttachment(("~/" + kJpeg).c_str(), "image/jpeg");
    sms.AddAttachment(("~/" + kMovie).c_str(), nullptr);
    sms.AddAttachment(("~/" + kNote).c_str(), "audio/x-caf");
    sms.AddAttachment(nullptr, "image/png");  // no location: no attachment
    sms.AddAttachment("~/", "image/png");     // too short
    AttachmentBackup backup(GetParam(), sms.Sql(), {kJpeg, kMovie, kNote});
    PlistPtr list = backup.List();
    ASSERT_NE(list, nullptr);
    std::vector<Listed> expected = {backup.Expect("IMG_1.JPG", kJpeg, 0),
                                    backup.Expect("IMG_2.mov", kMovie, 1),
                                    backup.Expect("IMG_3.caf", kNote, 1)};
    EXPECT_EQ(fixture::ListedFiles(list.get()), expected);
}

TEST_P(SmsAttachmentTest, ResolvesOlderSchemaLocations) {
    MadridSmsFixture sms;
    sms.AddAttachment(("/var/mobile/" + kMovie).c_str(), "video/quicktime");
    sms.AddAttachment(("/var/mobile/" + kJpeg).c_str(), "image/jpeg");
    sms.AddAttachment("/var/mobile/", "image/jpeg");  // too short
    AttachmentBackup backup(GetParam(), sms.Sql(), {kJpeg, kMovie});
    std::vector<Listed> expected = {backup.Expect("IMG_1.mov", kMovie, 1),
                                    backup.Expect("IMG_2.JPG", kJpeg, 0)};
    EXPECT_EQ(fixture::ListedFiles(backup.List().get()), expected);
}

// Newer backups drop unresolved attachments before numbering; older ones keep their place.
TEST_P(SmsAttachmentTest, NumbersFollowTheManifestKind) {
    SmsFixture sms;
    sms.AddAttachment(("~/" + kJpeg).c_str(), "image/jpeg");
    sms.AddAttachment("~/Library/SMS/Attachments/ee/ee/gone.png", "image/png");
    sms.AddAttachment(("~/" + kMovie).c_str(), "video/quicktime");
    AttachmentBackup backup(GetParam(), sms.Sql(), {kJpeg, kMovie});
    const char* second = GetParam() == ManifestKind::Db ? "IMG_2.mov" : "IMG_3.mov";
    std::vector<Listed> expected = {backup.Expect("IMG_1.JPG", kJpeg, 0),
                                    backup.Expect(second, kMovie, 1)};
    EXPECT_EQ(fixture::ListedFiles(backup.List().get()), expected);
}

// A device path without an extension in its file name gives a bare number, never a folder.
TEST_P(SmsAttachmentTest, NameWithoutExtensionIsTheBareNumber) {
    const std::string plain = "Library/SMS/Attachments/aa/00/X.dir/noextension";
    SmsFixture sms;
    sms.AddAttachment(("~/" + plain).c_str(), "application/octet-stream");
    AttachmentBackup backup(GetParam(), sms.Sql(), {plain});
    std::vector<Listed> expected = {backup.Expect("IMG_1", plain, 1)};
    EXPECT_EQ(fixture::ListedFiles(backup.List().get()), expected);
}

TEST_P(SmsAttachmentTest, TwoRequestsGiveEqualIndependentListsFromOneRead) {
    SmsFixture sms;
    sms.AddAttachment(("~/" + kJpeg).c_str(), "image/jpeg");
    AttachmentBackup backup(GetParam(), sms.Sql(), {kJpeg});
    PlistPtr first = backup.List();
    ASSERT_EQ(remove(backup.StoredSms().c_str()), 0);
    fixture::ExpectEqualSeparateLists(std::move(first), backup.List(), 1);
}

// No attachment kept is null; older backups keep unresolved ones, listing none of them.
TEST_P(SmsAttachmentTest, NothingResolvedIsNullOrEmptyByManifestKind) {
    SmsFixture sms;
    sms.AddAttachment(("~/" + kJpeg).c_str(), "image/jpeg");
    AttachmentBackup backup(GetParam(), sms.Sql(), {});
    PlistPtr list = backup.List();
    if (GetParam() == ManifestKind::Db) {
        EXPECT_EQ(list, nullptr);
    } else {
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(plist_array_get_size(list.get()), 0u);
    }
}

TEST_P(SmsAttachmentTest, MissingOrBadDatabasesGiveNull) {
    SmsFixture noTables;
    noTables.AddSql("DROP TABLE message_attachment_join; DROP TABLE attachment;");
    std::vector<std::string> scripts = {"", noTables.Sql()};
    for (const std::string& sql : scripts) {
        AttachmentBackup backup(GetParam(), sql, {kJpeg});
        EXPECT_EQ(backup.List(), nullptr);
    }
    for (const std::string& bytes :
         {std::string(), std::string("SQLite format 3") + std::string(5000, '\x33')}) {
        fixture::DeviceBackup backup(GetParam());
        backup.builder().AddFile("HomeDomain", kSmsDb, bytes);
        ASSERT_TRUE(backup.Analyze());
        EXPECT_EQ(backup.device()->smsAttachment->FindContent(backup.device(), 0), nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(BothManifests, SmsAttachmentTest, fixture::BothManifestKinds(),
                         fixture::ManifestKindName);

TEST(SmsAttachmentExtension, TakesTheLastComponentsExtension) {
    EXPECT_EQ(SmsAttachment::FileExtension("a/b/IMG_0042.JPG"), ".JPG");
    EXPECT_EQ(SmsAttachment::FileExtension("a/b/archive.tar.gz"), ".gz");
    EXPECT_EQ(SmsAttachment::FileExtension("a/b.d/plain"), "");
    EXPECT_EQ(SmsAttachment::FileExtension("plain"), "");
    EXPECT_EQ(SmsAttachment::FileExtension("a/b/trailing."), ".");
}

}  // namespace
