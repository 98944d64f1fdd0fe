// Contacts extractor against address books built by the tests, in Manifest.db and
// Manifest.mbdb backups: listed fields, labelled values, name lookups, bad files.
#include <gtest/gtest.h>
#include <plist/plist.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "base/quarn_handles.h"
#include "fixture/address_book_fixture.h"
#include "fixture/analyzed_device.h"
#include "fixture/backup_builder.h"
#include "fixture/content_list_helpers.h"
#include "kinds/contact.h"

namespace {

using fixture::AddressBookFixture;
using fixture::Date2001Text;
using fixture::DictString;
using fixture::DictUint;
using fixture::ManifestKind;

const char kAddressBook[] = "Library/AddressBook/AddressBook.sqlitedb";

// The "properties" of one person as (label, value) pairs, checking the array shape.
std::vector<std::pair<std::string, std::string>> Properties(plist_t person) {
    std::vector<std::pair<std::string, std::string>> pairs;
    plist_t array = plist_dict_get_item(person, "properties");
    EXPECT_EQ(plist_get_node_type(array), PLIST_ARRAY);
    for (uint32_t i = 0; i < plist_array_get_size(array); ++i) {
        plist_t entry = plist_array_get_item(array, i);
        EXPECT_EQ(plist_dict_get_size(entry), 1u);
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(entry, &it);
        char* key = nullptr;
        plist_t value = nullptr;
        plist_dict_next_item(entry, it, &key, &value);
        char* text = nullptr;
        plist_get_string_val(value, &text);
        pairs.emplace_back(key, text);
        free(key);
        free(text);
        free(it);
    }
    return pairs;
}

// A backup of the given kind holding the address books (one per domain, in order).
class ContactBackup {
  public:
    ContactBackup(ManifestKind kind, const std::vector<AddressBookFixture>& books) : backup_(kind) {
        const char* domains[] = {"HomeDomain", "AppDomain-com.example.other"};
        for (size_t i = 0; i < books.size(); ++i) {
            EXPECT_TRUE(backup_.AddDatabase(domains[i], kAddressBook, books[i].Sql()));
        }
        EXPECT_TRUE(backup_.Analyze());
    }

    BackupDevice* device() { return backup_.device(); }
    Contact* contact() { return device()->contact; }
    PlistPtr List() { return backup_.List(CT_CONTACT); }
    std::string StoredPath(const char* domain) const {
        return backup_.StoredPath(domain, kAddressBook);
    }

  private:
    fixture::DeviceBackup backup_;
};

AddressBookFixture SampleBook() {
    AddressBookFixture book;
    fixture::PersonDetails ann;
    ann.organization = "Acme";
    ann.department = "Sales";
    ann.note = "met at the fair";
    ann.birthday = "1990-04-02";
    ann.jobTitle = "Buyer";
    ann.nickname = "Annie";
    ann.creationDate = 599529600.75;
    book.AddPerson(7, "Ann", nullptr, "Lee", ann);
    book.AddPerson(2, nullptr, nullptr, nullptr);
    book.AddPerson(12, "  Jo\tAnn ", "", "  Smith  ");
    book.AddValue(7, "_$!<Mobile>!$_", "555-123-4567");
    book.AddValue(7, "_$!<Mobile>!$_", "(555) 987-6543");
    book.AddValue(7, "Work phone", "123;456");
    int64_t address = book.AddValue(7, "_$!<Home>!$_", nullptr);
    book.AddEntry(address, "Street", "1 Main St");
    book.AddEntry(address, "City", "Leeds");
    book.AddValue(7, "_$!<>!$_", "ann@example.com");
    book.AddValue(2, nullptr, "+1 555-222-3333");
    book.AddValue(99, "_$!<Mobile>!$_", "5550000000");  // nobody has id 99
    return book;
}

class ContactTest : public ::testing::TestWithParam<ManifestKind> {};

TEST_P(ContactTest, ListsPersonsOfTheAddressBookInIdOrder) {
    ContactBackup backup(GetParam(), {SampleBook()});
    PlistPtr list = backup.List();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(plist_array_get_size(list.get()), 3u);

    plist_t nameless = plist_array_get_item(list.get(), 0);
    EXPECT_EQ(DictUint(nameless, "id"), 2u);
    EXPECT_EQ(DictString(nameless, "name"), "");
    EXPECT_EQ(DictString(nameless, "organization"), "");
    EXPECT_EQ(DictString(nameless, "creationDate"), "");

    plist_t ann = plist_array_get_item(list.get(), 1);
    EXPECT_EQ(DictUint(ann, "id"), 7u);
    EXPECT_EQ(DictString(ann, "name"), "Ann Lee");
    EXPECT_EQ(DictString(ann, "organization"), "Acme");
    EXPECT_EQ(DictString(ann, "department"), "Sales");
    EXPECT_EQ(DictString(ann, "note"), "met at the fair");
    EXPECT_EQ(DictString(ann, "birthday"), "1990-04-02");
    EXPECT_EQ(DictString(ann, "jobTitle"), "Buyer");
    EXPECT_EQ(DictString(ann, "nickName"), "Annie");
    EXPECT_EQ(DictString(ann, "creationDate"), Date2001Text(599529600));

    // Only blanks are squeezed; the tab stays.
    EXPECT_EQ(DictString(plist_array_get_item(list.get(), 2), "name"), "Jo\tAnn Smith");
}

TEST_P(ContactTest, PropertiesKeepEveryLabelledValueInOrder) {
    ContactBackup backup(GetParam(), {SampleBook()});
    PlistPtr list = backup.List();
    ASSERT_EQ(plist_array_get_size(list.get()), 3u);

    std::vector<std::pair<std::string, std::string>> expected = {
        {"Mobile", "5551234567"},  // digits and "-" only: the "-" go
        {"Mobile", "(555) 987-6543"},
        {"Work phone", "123;456"},
        {"Home", ""},  // a multi-part value has no text of its own
        {"", "ann@example.com"},
        {"Home", "Street:1 Main St"},
        {"Home", "City:Leeds"},
    };
    EXPECT_EQ(Properties(plist_array_get_item(list.get(), 1)), expected);
    std::vector<std::pair<std::string, std::string>> unlabelled = {{"", "+1 555-222-3333"}};
    EXPECT_EQ(Properties(plist_array_get_item(list.get(), 0)), unlabelled);
    EXPECT_TRUE(Properties(plist_array_get_item(list.get(), 2)).empty());
}

TEST_P(ContactTest, FindsNamesByNormalisedNumber) {
    AddressBookFixture book = SampleBook();
    book.AddPerson(20, "Later", nullptr, "Duplicate");
    book.AddValue(20, "_$!<Mobile>!$_", "555 123 4567");  // same number as Ann
    ContactBackup backup(GetParam(), {book});
    Contact* contact = backup.contact();

    struct Case {
        const char* phone;
        const char* name;  // null: no match
    } cases[] = {
        {"5551234567", "Ann Lee"},  // first of two persons with the number
        {"5559876543", "Ann Lee"},  // blanks, brackets and "-" dropped
        {"+15551234567", nullptr},  // the lookup text is not normalised
        {"456", "Ann Lee"},         // one piece of "123;456"
        {"123", "Ann Lee"},        {"123;456", nullptr},
        {"+15552223333", ""},  // the nameless person's name
        {"5550000000", nullptr},   {"", nullptr},
    };
    for (const Case& c : cases) {
        const char* name = contact->FindNameByPhone(backup.device(), c.phone);
        if (c.name == nullptr) {
            EXPECT_EQ(name, nullptr) << c.phone;
        } else {
            ASSERT_NE(name, nullptr) << c.phone;
            EXPECT_STREQ(name, c.name) << c.phone;
        }
    }
    EXPECT_EQ(contact->FindNameByPhone(backup.device(), nullptr), nullptr);
}

TEST_P(ContactTest, OnlyTheFirstAddressBookIsListedButBothAnswerLookups) {
    AddressBookFixture first;
    first.AddPerson(1, "First", nullptr, "Book");
    first.AddValue(1, "_$!<Mobile>!$_", "5551111111");
    AddressBookFixture second;
    second.AddPerson(1, "Second", nullptr, "Book");
    second.AddValue(1, "_$!<Mobile>!$_", "5551111111");
    second.AddPerson(2, "Only", nullptr, "Second");
    second.AddValue(2, "_$!<Mobile>!$_", "555-222-2222");
    ContactBackup backup(GetParam(), {first, second});

    // A lookup first: it reads both books, and the list later uses them.
    EXPECT_STREQ(backup.contact()->FindNameByPhone(backup.device(), "5552222222"), "Only Second");
    EXPECT_STREQ(backup.contact()->FindNameByPhone(backup.device(), "5551111111"), "First Book");
    PlistPtr list = backup.List();
    ASSERT_EQ(plist_array_get_size(list.get()), 1u);
    EXPECT_EQ(DictString(plist_array_get_item(list.get(), 0), "name"), "First Book");
}

TEST_P(ContactTest, TwoRequestsGiveEqualIndependentListsFromOneRead) {
    ContactBackup backup(GetParam(), {SampleBook()});
    PlistPtr first = backup.List();
    ASSERT_EQ(remove(backup.StoredPath("HomeDomain").c_str()), 0);
    fixture::ExpectEqualSeparateLists(std::move(first), backup.List(), 3);
}

TEST_P(ContactTest, WithoutAddressBookTheListIsEmptyAndLookupsFail) {
    ContactBackup backup(GetParam(), {});
    for (int attempt = 0; attempt < 2; ++attempt) {
        PlistPtr list = backup.List();
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(plist_array_get_size(list.get()), 0u);
        EXPECT_EQ(backup.contact()->FindNameByPhone(backup.device(), "5551234567"), nullptr);
    }
}

// Damaged or foreign files list nothing; a later query failing keeps what came before.
TEST_P(ContactTest, BadAddressBooksGiveWhatTheyCan) {
    struct Case {
        const char* what;
        AddressBookFixture book;
        size_t persons;
        size_t properties;  // of the first person
    };
    AddressBookFixture noPersons = SampleBook();
    noPersons.AddSql("DROP TABLE ABPerson;");
    AddressBookFixture noEntries = SampleBook();
    noEntries.AddSql("DROP TABLE ABMultiValueEntry;");
    AddressBookFixture noValues = SampleBook();
    noValues.AddSql("DROP TABLE ABMultiValue;");
    AddressBookFixture foreign;
    foreign.AddSql("DROP TABLE ABPerson; CREATE TABLE ABPerson (x);");
    std::vector<Case> cases = {{"no ABPerson", noPersons, 0, 0},
                               {"no ABMultiValueEntry", noEntries, 3, 1},
                               {"no ABMultiValue", noValues, 3, 0},
                               {"unknown schema", foreign, 0, 0}};
    for (const Case& c : cases) {
        ContactBackup backup(GetParam(), {c.book});
        PlistPtr list = backup.List();
        ASSERT_EQ(plist_array_get_size(list.get()), c.persons) << c.what;
        if (c.persons > 0) {
            EXPECT_EQ(Properties(plist_array_get_item(list.get(), 0)).size(), c.properties)
                << c.what;
        }
    }
}

TEST_P(ContactTest, CorruptOrEmptyFilesListNothing) {
    for (const std::string& bytes :
         {std::string(), std::string("SQLite format 3") + std::string(4000, '\x5a'),
          std::string(8192, '\0')}) {
        fixture::DeviceBackup backup(GetParam());
        backup.builder().AddFile("HomeDomain", kAddressBook, bytes);
        ASSERT_TRUE(backup.Analyze());
        BackupDevice* device = backup.device();
        PlistPtr list(device->contact->FindContent(device, 0));
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(plist_array_get_size(list.get()), 0u);
        EXPECT_EQ(device->contact->FindNameByPhone(device, "5551234567"), nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(BothManifests, ContactTest, fixture::BothManifestKinds(),
                         fixture::ManifestKindName);

TEST(ContactLabel, CutsBetweenTheMarkers) {
    struct Case {
        const char* stored;
        const char* label;
    } cases[] = {
        {"_$!<Home>!$_", "Home"},   {"Work phone", "Work phone"}, {"_$!<>!$_", ""},
        {">!$_x_$!<", ""},          {"_$!<Home", "_$!<Home"},     {"", ""},
        {"x_$!<Main>!$_y", "Main"},
    };
    for (const Case& c : cases) EXPECT_EQ(Contact::CutLabel(c.stored), c.label) << c.stored;
    EXPECT_EQ(Contact::CutLabel(nullptr), "");
}

}  // namespace
