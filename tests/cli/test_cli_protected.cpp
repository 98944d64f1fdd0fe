// A protected backup through kelvane-cli: the password from a file, from standard input,
// a wrong one, none at all; what it holds read and recovered as from the plain backup.

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "cli_run.h"
#include "fixture/backup_builder.h"
#include "fixture/protected_backup.h"

namespace fs = std::filesystem;

namespace {

using fixture::ManifestKind;

class CliProtected : public ::testing::TestWithParam<ManifestKind> {
  protected:
    CliProtected() : backup_(GetParam()), run_(tmp_.Path("home"), tmp_.path()) {}

    void SetUp() override {
        ASSERT_TRUE(backup_.ok());
        ASSERT_TRUE(fixture::MakeDirs(tmp_.Path("home")));
        ASSERT_TRUE(fixture::WriteFile(tmp_.Path("right"), backup_.options().password + "\n"));
        ASSERT_TRUE(fixture::WriteFile(tmp_.Path("wrong"), "not-the-password\n"));
    }

    fixture::TempDir tmp_;
    fixture::ProtectedBackup backup_;
    CliRun run_;
};

}  // namespace

TEST_P(CliProtected, ThePasswordOpensItAndAWrongOneIsRefused) {
    ASSERT_TRUE(run_({"summary", backup_.PlainPath()}));
    const std::string plain = run_.out;
    ASSERT_TRUE(run_({"summary", backup_.EncryptedPath(), "--password-file", tmp_.Path("right")}));
    EXPECT_EQ(run_.status, 0) << run_.err;
    EXPECT_EQ(run_.out, plain);
    ASSERT_TRUE(run_({"summary", backup_.EncryptedPath(), "--password-stdin"},
                     backup_.options().password + "\n"));
    EXPECT_EQ(run_.status, 0) << run_.err;
    EXPECT_EQ(run_.out, plain);

    ASSERT_TRUE(run_({"summary", backup_.EncryptedPath(), "--password-file", tmp_.Path("wrong")}));
    EXPECT_EQ(run_.status, 3);
    EXPECT_NE(run_.err.find("wrong password"), std::string::npos);
    EXPECT_EQ(run_.out, "");
    // Neither a password source nor a terminal to ask on.
    ASSERT_TRUE(run_({"summary", backup_.EncryptedPath()}));
    EXPECT_EQ(run_.status, 1);
}

TEST_P(CliProtected, DumpsWithoutPlaintextPathsAndRecoversTheOriginals) {
    ASSERT_TRUE(run_(
        {"dump", backup_.EncryptedPath(), "camera-roll", "--password-file", tmp_.Path("right")}));
    ASSERT_EQ(run_.status, 0) << run_.err;
    const nlohmann::json pictures = nlohmann::json::parse(run_.out);
    ASSERT_EQ(pictures.size(), 2u);
    for (const nlohmann::json& picture : pictures) {
        EXPECT_FALSE(picture.contains("path"));
        EXPECT_TRUE(picture.contains("file_name"));
    }
    const std::string out = tmp_.Path("recovered");
    ASSERT_TRUE(run_({"export", backup_.EncryptedPath(), "--to", out, "camera-roll", "contacts",
                      "--password-stdin"},
                     backup_.options().password + "\n"));
    ASSERT_EQ(run_.status, 0) << run_.err;
    EXPECT_EQ(fixture::ReadFile(out + "/Camera Roll/IMG_0001.JPG"),
              backup_.PictureBytes(fixture::ProtectedBackup::kCameraPicture));
    EXPECT_EQ(fixture::ReadFile(out + "/Camera Roll/IMG_0002.JPG"),
              backup_.PictureBytes(fixture::ProtectedBackup::kSecondCameraPicture));
    EXPECT_NE(fixture::ReadFile(out + "/Contacts.html").find("Ann"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(BothManifests, CliProtected,
                         ::testing::Values(ManifestKind::Db, ManifestKind::Mbdb),
                         [](const ::testing::TestParamInfo<ManifestKind>& info) {
                             return info.param == ManifestKind::Db ? std::string("ManifestDb")
                                                                   : std::string("Mbdb");
                         });
