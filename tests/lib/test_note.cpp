// Notes extractor against notes.sqlite and NoteStore.sqlite files built by the tests, in
// Manifest.db and Manifest.mbdb backups: order of the two databases, dates, rows that are
// no notes, damaged bodies and databases.
#include <gtest/gtest.h>
#include <plist/plist.h>

#include <string>
#include <vector>

#include "base/quarn_handles.h"
#include "fixture/analyzed_device.h"
#include "fixture/backup_builder.h"
#include "fixture/content_list_helpers.h"
#include "fixture/notes_fixture.h"
#include "kinds/note.h"

namespace {

using fixture::DictString;
using fixture::Gzip;
using fixture::ManifestKind;
using fixture::NoteDocument;
using fixture::NotesFixture;
using fixture::NoteStoreFixture;

const char kNotesDb[] = "Library/Notes/notes.sqlite";
const char kNoteStore[] = "NoteStore.sqlite";
const char kNotesGroup[] = "AppDomainGroup-group.com.apple.notes";
const char kZone[] = "CET-1CEST,M3.5.0,M10.5.0/3";

struct NoteTexts {
    std::string created, modified, title, body;
    bool operator==(const NoteTexts& o) const {
        return created == o.created && modified == o.modified && title == o.title && body == o.body;
    }
};

void PrintTo(const NoteTexts& n, std::ostream* os) {
    *os << "{" << n.created << ", " << n.modified << ", " << n.title << ", " << n.body << "}";
}

std::vector<NoteTexts> Notes(plist_t list) {
    std::vector<NoteTexts> notes;
    EXPECT_EQ(plist_get_node_type(list), PLIST_ARRAY);
    for (uint32_t i = 0; i < plist_array_get_size(list); ++i) {
        plist_t dict = plist_array_get_item(list, i);
        EXPECT_EQ(plist_dict_get_size(dict), 6u);
        notes.push_back({DictString(dict, "create_date"), DictString(dict, "modify_date"),
                         DictString(dict, "title"), DictString(dict, "body")});
    }
    return notes;
}

class NoteTest : public ::testing::TestWithParam<ManifestKind> {
  protected:
    NoteTest() : zone_(kZone), backup_(GetParam()) {}

    void Add(const NotesFixture& notes) {
        ASSERT_TRUE(backup_.AddDatabase("HomeDomain", kNotesDb, notes.Sql()));
    }
    void Add(const NoteStoreFixture& store) {
        ASSERT_TRUE(backup_.AddDatabase(kNotesGroup, kNoteStore, store.Sql()));
    }

    // The notes of one request on the backup, written and analysed again.
    std::vector<NoteTexts> Read() {
        EXPECT_TRUE(backup_.Analyze());
        PlistPtr list(device()->note->FindContent(device(), 0));
        EXPECT_NE(list, nullptr);
        return list ? Notes(list.get()) : std::vector<NoteTexts>{};
    }
    BackupDevice* device() const { return backup_.device(); }

    fixture::ScopedTimeZone zone_;
    fixture::DeviceBackup backup_;
};

TEST_P(NoteTest, OlderNotesComeFirstThenTheStoreNewestFirst) {
    NotesFixture notes;
    notes.AddNote(507654321.5, 507654400.0, "Old one", "<div>first</div>");
    notes.AddNote(400000000.0, 400000000.0, "Old two", "second");
    Add(notes);
    NoteStoreFixture store;
    store.AddNote(500000000.0, 500000000.0, "Earlier", Gzip(NoteDocument("Earlier\ntext")));
    store.AddNote(500000000.0, 510000000.0, "Later", Gzip(NoteDocument("Later\ntext")));
    Add(store);
    std::vector<NoteTexts> expected = {
        {"2017-02-01 16:05:21", "2017-02-01 16:06:40", "Old one", "<div>first</div>"},
        {"2013-09-04 17:06:40", "2013-09-04 17:06:40", "Old two", "second"},
        {"2016-11-05 01:53:20", "2017-02-28 19:40:00", "Later", "Later\ntext"},
        {"2016-11-05 01:53:20", "2016-11-05 01:53:20", "Earlier", "Earlier\ntext"},
    };
    EXPECT_EQ(Read(), expected);
}

TEST_P(NoteTest, NullColumnsGiveEmptyTexts) {
    NotesFixture notes;
    notes.AddNote(std::nullopt, std::nullopt, nullptr, nullptr);
    Add(notes);
    NoteStoreFixture store;
    store.AddNote(std::nullopt, std::nullopt, nullptr, Gzip(NoteDocument("")));
    Add(store);
    std::vector<NoteTexts> expected = {{"", "", "", ""}, {"", "", "", ""}};
    EXPECT_EQ(Read(), expected);
}

TEST_P(NoteTest, StoreRowsWithoutReadableNoteDataAreNotListed) {
    NoteStoreFixture store;
    store.AddObject("Notes folder", 520000000.0);
    store.AddNoteWithMissingData("Orphan", 519000000.0);
    store.AddNote(500000000.0, 518000000.0, "No data", std::nullopt);
    store.AddNote(500000000.0, 517000000.0, "Empty data", std::string());
    store.AddNote(500000000.0, 516000000.0, "Locked", std::string("\x25\xFF\x27\x6B encrypted"));
    std::string damaged = Gzip(NoteDocument("damaged"));
    damaged[damaged.size() / 2] ^= 0x5A;
    store.AddNote(500000000.0, 515000000.0, "Damaged", damaged);
    store.AddNote(500000000.0, 514000000.0, "Garbage", Gzip(std::string(200, '\xFE')));
    store.AddNote(500000000.0, 513000000.0, "Kept", Gzip(NoteDocument("Kept")));
    Add(store);
    std::vector<NoteTexts> notes = Read();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].title, "Kept");
}

TEST_P(NoteTest, LongStoreNoteComesOutWhole) {
    NoteStoreFixture store = NoteStoreFixture::Generated(3, 10000);
    Add(store);
    std::vector<NoteTexts> notes = Read();
    ASSERT_EQ(notes.size(), 3u);
    for (const NoteTexts& note : notes) {
        EXPECT_EQ(note.body.size(), 10000u);
        EXPECT_EQ(note.body.rfind(note.title + "\n", 0), 0u) << note.title;
    }
}

TEST_P(NoteTest, MissingOrCorruptDatabasesGiveAnEmptyArrayEveryTime) {
    ASSERT_TRUE(fixture::WriteFile(backup_.TempPath("broken"), std::string(4096, 'x')));
    backup_.builder().AddFileFromDisk(kNotesGroup, kNoteStore, backup_.TempPath("broken"));
    EXPECT_TRUE(Read().empty());
    PlistPtr again(device()->note->FindContent(device(), 0));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(plist_array_get_size(again.get()), 0u);
}

TEST_P(NoteTest, EachRequestReadsAgainAndGivesAnEqualArray) {
    NotesFixture notes;
    notes.AddNote(1.0, 2.0, "One", "body");
    Add(notes);
    std::vector<NoteTexts> first = Read();
    PlistPtr second(device()->note->FindContent(device(), 0));
    EXPECT_EQ(Notes(second.get()), first);
    EXPECT_EQ(first.size(), 1u);
}

// Stores of iOS 15 and later: creation dates that fall back to ZCREATIONDATE1 and then
// ZCREATIONDATE3, and locked notes listed without their text.
TEST_P(NoteTest, NewerStoresFillTheCreationDateAndListLockedNotes) {
    NoteStoreFixture store(NoteStoreFixture::Generation::Ios15);
    const std::string body = Gzip(NoteDocument("Open text"));
    store.AddModernNote(500000000.0, 500000100.0, 500000200.0, 530000000.0, "First", body, false);
    store.AddModernNote(std::nullopt, 510000100.0, 510000200.0, 529000000.0, "Second", body, false);
    store.AddModernNote(std::nullopt, std::nullopt, 520000200.0, 528000000.0, "Third", body, false);
    store.AddModernNote(std::nullopt, std::nullopt, std::nullopt, 527000000.0, "Fourth", body,
                        false);
    store.AddModernNote(std::nullopt, std::nullopt, 521000000.0, 526000000.0, "Secret",
                        std::string("\x25\xFF\x27\x6B encrypted"), true);
    Add(store);
    ASSERT_TRUE(backup_.Analyze());
    PlistPtr list = backup_.List(CT_NOTE);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(plist_array_get_size(list.get()), 5u);
    const std::pair<const char*, std::string> created[] = {
        {"First", fixture::Date2001Text(500000000)},
        {"Second", fixture::Date2001Text(510000100)},
        {"Third", fixture::Date2001Text(520000200)},
        {"Fourth", ""},
        {"Secret", fixture::Date2001Text(521000000)}};
    for (uint32_t i = 0; i < 5; ++i) {
        plist_t note = plist_array_get_item(list.get(), i);
        EXPECT_EQ(DictString(note, "title"), created[i].first);
        EXPECT_EQ(DictString(note, "create_date"), created[i].second) << created[i].first;
        const bool locked = i == 4;
        EXPECT_EQ(DictString(note, "body"), locked ? "" : "Open text");
        EXPECT_EQ(plist_dict_get_size(note), locked ? 7u : 6u);
        if (locked) {
            EXPECT_EQ(DictString(note, "locked"), "1");
            EXPECT_EQ(DictString(note, "modify_date"), fixture::Date2001Text(526000000));
        }
    }
}

TEST_P(NoteTest, StoresBeforeIos15FallBackToTheSecondCreationDate) {
    NoteStoreFixture store;
    store.AddModernNote(std::nullopt, 510000100.0, std::nullopt, 529000000.0, "Older",
                        Gzip(NoteDocument("Text")), false);
    Add(store);
    std::vector<NoteTexts> expected = {
        {fixture::Date2001Text(510000100), fixture::Date2001Text(529000000), "Older", "Text"}};
    EXPECT_EQ(Read(), expected);
}

INSTANTIATE_TEST_SUITE_P(BothManifests, NoteTest, fixture::BothManifestKinds(),
                         fixture::ManifestKindName);

TEST(Note, RecordWithoutReaderOrKnownKindGivesAnEmptyArray) {
    fixture::TempDir tmp;
    fixture::DevicePtr device = fixture::ListedDevice(tmp.path() + "/", ManifestKind::Db);
    device->manifestKind = 7;
    Note note;
    PlistPtr list(note.FindContent(device.get(), 0));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(plist_array_get_size(list.get()), 0u);
}

}  // namespace
