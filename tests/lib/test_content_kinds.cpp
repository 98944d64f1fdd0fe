// The library's kind table: every content type once, each group's kinds side by side in
// preparation order, every database and file lookup needed by some kind, and extractors
// that come and go with an analysis, borrowers wired to the contacts they name from.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "kinds/call_history.h"
#include "kinds/sms.h"
#include "service/content_kinds.h"

namespace {

TEST(ContentKinds, NameEveryContentTypeOnceAndFindIt) {
    std::set<unsigned> types;
    for (const ContentKind& kind : ContentKinds::All()) {
        types.insert(static_cast<unsigned>(kind.type));
        EXPECT_EQ(ContentKinds::Find(kind.type), &kind);
    }
    EXPECT_EQ(types.size(), ContentKinds::kCount);
    EXPECT_EQ(*types.rbegin(), ContentKinds::kCount - 1);
    EXPECT_EQ(ContentKinds::Find(ContentKinds::kCount), nullptr);
    EXPECT_EQ(ContentKinds::Order().front(), CT_CONTACT);  // the others take names from it
}

TEST(ContentKinds, GroupKindsOfOneExtractorInPreparationOrderWithDistinctHalves) {
    const auto groups = ContentKinds::Groups();
    std::vector<unsigned> flattened;
    for (const auto& group : groups) {
        std::set<int> halves;
        for (unsigned type : group) {
            flattened.push_back(type);
            EXPECT_EQ(ContentKinds::Find(type)->extractor, ContentKinds::Find(group[0])->extractor);
            halves.insert(ContentKinds::Find(type)->flag);
        }
        EXPECT_EQ(halves.size(), group.size());
    }
    std::vector<unsigned> order;
    for (iDeviceContentType type : ContentKinds::Order()) order.push_back(type);
    EXPECT_EQ(flattened, order);
    EXPECT_EQ(groups.size(), 9u);
}

TEST(ContentKinds, NeedEveryDatabaseAndEveryFileLookup) {
    std::set<DatabaseKey> keys;
    std::set<DatabaseKey> sources;
    std::set<FileLookup> lookups;
    for (const ContentKind& kind : ContentKinds::All()) {
        for (DatabaseKey key : kind.keys) {
            if (key != DatabaseKey::Count) keys.insert(key);
        }
        // A kind's status comes from its own databases, never from a list's end mark.
        EXPECT_GE(kind.sources, 1u) << kind.type;
        for (size_t k = 0; k < kind.sources && k < ContentKind::kMaxKeys; ++k) {
            EXPECT_NE(kind.keys[k], DatabaseKey::Count) << kind.type;
            sources.insert(kind.keys[k]);
        }
        for (FileLookup lookup : kind.lookups) {
            if (lookup != FileLookup::None) lookups.insert(lookup);
        }
    }
    EXPECT_EQ(keys.size(), static_cast<size_t>(DatabaseKey::Count));
    EXPECT_EQ(sources, keys);
    EXPECT_EQ(lookups.size(), static_cast<size_t>(FileLookup::None));
}

TEST(ContentKinds, CreateEveryExtractorOnceAndReleaseThemAll) {
    auto* device = static_cast<BackupDevice*>(calloc(1, sizeof(BackupDevice)));
    ContentKinds::CreateExtractors(device, nullptr);
    for (const ContentKind& kind : ContentKinds::All())
        EXPECT_NE(kind.Extractor(device), nullptr) << kind.type;
    EXPECT_EQ(device->callHistory->contact, device->contact);
    EXPECT_EQ(device->sms->contact, device->contact);
    ContentKinds::ReleaseExtractors(device);
    for (const ContentKind& kind : ContentKinds::All())
        EXPECT_EQ(kind.Extractor(device), nullptr) << kind.type;
    free(device);
}

}  // namespace
