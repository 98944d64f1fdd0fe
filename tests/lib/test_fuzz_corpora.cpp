// Replays the inputs the property-list and SQLite fuzz targets kept, fed the way the
// targets feed them: each must read quietly, and every text of every list must be readable
// with the plist library's plain getters (no NUL inside a string).
#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/quarn_handles.h"
#include "fixture/analyzed_device.h"
#include "fixture/backup_builder.h"
#include "fixture/fuzz_database_layout.h"
#include "fixture/plist_text.h"
#include "kinds/history.h"
#include "service/backup_analysis.h"
#include "service/backup_discovery.h"

namespace {

std::vector<std::string> CorpusFiles(const char* name) {
    std::vector<std::string> files;
    const std::string folder = std::string(QUARN_TEST_DATA_DIR) + "/" + name + "/";
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            if (entry->d_name[0] != '.') files.push_back(folder + entry->d_name);
        }
        closedir(dir);
    }
    std::sort(files.begin(), files.end());
    return files;
}

using Layout = fixture::FuzzDatabaseLayout;

}  // namespace

TEST(PlistCorpus, EveryInputReadsQuietlyAsInfoManifestAndHistoryPlist) {
    const std::vector<std::string> files = CorpusFiles("plist_corpus");
    ASSERT_GE(files.size(), 7u);
    fixture::TempDir tmp;
    const std::string folder = tmp.path() + "/";
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        const std::string bytes = fixture::ReadFile(file);
        for (const char* name : {"Info.plist", "Manifest.plist", "History.plist"}) {
            ASSERT_TRUE(fixture::WriteFile(folder + name, bytes));
        }
        auto* device = static_cast<BackupDevice*>(calloc(1, sizeof(BackupDevice)));
        device->backupPath = strdup(folder.c_str());
        StoreBackupDeviceInfo(device);
        EXPECT_TRUE(device->isEncrypted == 0 || device->isEncrypted == 1);
        FreeBackupDevice(device);
        PlistPtr list(plist_new_array());
        ItemOutput output(list.get());
        History::AddHistoryList((folder + "History.plist").c_str(), output);
        fixture::AllStrings(list.get());
    }
}

TEST(SqliteCorpus, EveryInputReadsAllElevenListsQuietly) {
    const std::vector<std::string> files = CorpusFiles("sqlite_corpus");
    ASSERT_GE(files.size(), 12u);
    fixture::TempDir tmp;
    fixture::BackupBuilder builder(tmp.Path("backup"), fixture::ManifestKind::Db);
    for (size_t i = 0; i < Layout::kDatabaseCount; ++i) {
        fixture::FileEntry entry;
        entry.domain = "HomeDomain";
        entry.relativePath = Layout::kDatabases[i];
        entry.fileID = Layout::IdOf(i);
        builder.Add(entry);
    }
    ASSERT_TRUE(builder.Write());
    const std::string manifestPath = builder.BackupPath() + "Manifest.db";
    const std::string manifest = fixture::ReadFile(manifestPath);
    DataRecoveryService* service = CreateDataRecoveryService();
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        const std::string bytes = fixture::ReadFile(file);
        if (bytes.empty()) continue;
        const size_t target = static_cast<unsigned char>(bytes[0]) % (Layout::kDatabaseCount + 1);
        const std::string path = target < Layout::kDatabaseCount
                                     ? builder.StoredPath(Layout::IdOf(target))
                                     : manifestPath;
        ASSERT_TRUE(fixture::WriteFile(path, bytes.substr(1)));
        fixture::DevicePtr device = fixture::AnalyzedDevice(builder);
        for (int type = CT_CALL_HISTORY; type <= CT_PHOTO; ++type) {
            PlistPtr list(
                service->GetContentList(device.get(), static_cast<iDeviceContentType>(type)));
            if (list) fixture::AllStrings(list.get());
        }
        ASSERT_TRUE(fixture::WriteFile(path, target < Layout::kDatabaseCount ? "" : manifest));
    }
    FreeiDeviceBackupService(service);
}
