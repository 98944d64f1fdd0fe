#include "kinds/contact.h"

#include <plist/plist.h>
#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "base/backup_database.h"
#include "base/date_text.h"
#include "base/plist_file.h"
#include "base/quarn_handles.h"
#include "base/row_value.h"
#include "base/spare_cores.h"
#include "base/text_util.h"
#include "base/thread_stop.h"
#include "kinds/recovered_database.h"

namespace {

const char kPersonQuery[] =
    "select rowid as record_id, (ifnull(First,'')||' '|| ifnull(Middle,'')|| ' ' || "
    "ifnull(Last,'')) as name,Organization,Department,Note,Birthday,JobTitle,Nickname,"
    "CreationDate,First,Middle,Last from ABPerson";
// Both give: person, label, value, the value's property (phone, e-mail, address...), its
// row (the group of an address's parts) and, for a part, the part's key.
const char kValueQuery[] =
    "select  m.record_id, l.value as type,m.value,m.property,m.UID,'' from ABMultiValue m left "
    "join ABMultiValueLabel l on l.rowid=m.label;";
const char kEntryQuery[] =
    "select m.record_id,l.value,k.value || ':' || a.value,m.property,m.UID,k.value from "
    "ABMultiValue m join ABMultiValueEntry a on a.parent_id = m.uid join ABMultiValueEntryKey "
    "k on k.rowid = a.key left join ABMultiValueLabel l on l.rowid=m.label;";

// The address book's property numbers of multi-value rows, and their names in the list.
struct PropertyKind {
    int number;
    const char* name;
};
const PropertyKind kPropertyKinds[] = {
    {3, "phone"}, {4, "email"}, {5, "address"},  {12, "date"},
    {13, "im"},   {22, "url"},  {23, "related"}, {46, "social"},
};

const char* PropertyName(const char* number) {
    const int property = GetZeroIntIsNull(number);
    for (const PropertyKind& kind : kPropertyKinds) {
        if (kind.number == property) return kind.name;
    }
    return "other";
}

const char kLabelOpen[] = "_$!<";
const char kLabelClose[] = ">!$_";

bool IsEmptyText(const char* text) {
    return text == nullptr || text[0] == '\0';
}

// The value with "-" and every byte that cannot stand in a dialled number removed.
std::string DialledForm(const std::string& value) {
    std::string dialled;
    dialled.reserve(value.size());
    for (char c : value) {
        if (isNotPhoneNumberChar(static_cast<unsigned char>(c)) == 0) dialled.push_back(c);
    }
    return dialled;
}

// A birthday is a day, the same in every zone: the address book keeps it as seconds since
// 2001 of a time on that day in UTC; older books as a date text. "YYYY-MM-DD", or "" when
// the column holds neither.
std::string BirthdayDate(const std::string& stored) {
    if (stored.size() >= 10 && stored[4] == '-' && stored[7] == '-' &&
        std::all_of(stored.begin(), stored.begin() + 4, ::isdigit))
        return stored.substr(0, 10);
    char* end = nullptr;
    const double seconds = std::strtod(stored.c_str(), &end);
    if (stored.empty() || end == stored.c_str() || *end != '\0' ||
        !(seconds > -4e10 && seconds < 4e10))
        return "";
    return Kind::TakeText(Iso2001Date(static_cast<long>(std::floor(seconds))));
}

}  // namespace

Contact::Contact() = default;

Contact::~Contact() = default;

void Contact::ReadAhead(void* device) {
    std::call_once(aheadOnce_, [this, device] {
        if (SpareCores::Count() == 0) return;
        try {
            readingAhead_.Start([this, device, stop = StopFlag()] {
                ThreadStop::Set(stop);
                // A failure here leaves the reading to the first lookup, on its thread.
                try {
                    ReadOnce(device);
                } catch (...) {
                }
            });
        } catch (const std::system_error&) {
        }
    });
}

// A thread that waits here for another's reading and finds it cut reads the books itself.
bool Contact::ReadOnce(void* device) {
    std::lock_guard<std::mutex> lock(readMutex_);
    if (read_) return true;
    StorePersonMap(device);
    if (ThreadStop::Requested()) {
        maps_.clear();
        return false;
    }
    read_ = true;
    return true;
}

plist_t Contact::FindContent(void* device, int) {
    plist_t array = plist_new_array();
    if (ReadOnce(device) && !maps_.empty()) ConvertToPlist(*maps_.front(), array);
    return array;
}

// What an earlier reading left (one that failed half-way) is dropped first.
void Contact::StorePersonMap(void* device) {
    maps_.clear();
    const BackupDevice* record = static_cast<const BackupDevice*>(device);
    for (const DatabasePath& database : DatabasePaths(record, DatabaseKey::Contact)) {
        maps_.push_back(std::make_unique<PersonMap>());
        AddContactList(maps_.back().get(), database);
    }
}

plist_t Contact::FindDeletedContent(void* device, int) {
    plist_t array = plist_new_array();
    const std::vector<DatabasePath> databases =
        DatabasePaths(static_cast<const BackupDevice*>(device), DatabaseKey::Contact);
    if (databases.empty()) return array;
    const DatabasePath& database = databases.front();
    SqlitePtr live = OpenBackupDatabase(database.path, database.walPath);
    std::vector<RecoveredRecord> records;
    if (!live || !RecoveredRecords(database, &records)) return array;
    for (auto origin : {RecoveredDatabase::Origin::FreeSpace, RecoveredDatabase::Origin::Wal}) {
        // A deleted person's values go with it; the labels and entry keys stay live.
        SqlitePtr db = RecoveredDatabase::Build(live.get(), records, origin,
                                                {"ABPerson", "ABMultiValue", "ABMultiValueEntry"},
                                                {"ABMultiValueLabel", "ABMultiValueEntryKey"});
        PersonMap map;
        if (!RunQuery(db.get(), kPersonQuery, &PersonCallback, &map)) continue;
        AddUnclaimedValues(db.get(), live.get(), &map);
        if (RunQuery(db.get(), kValueQuery, &PropertiesCallback, &map)) {
            RunQuery(db.get(), kEntryQuery, &PropertiesCallback, &map);
        }
        // A person whose own key was overwritten is listed without it (id 0).
        for (auto& entry : map) {
            if (entry.first < 0) entry.second->recordId = 0;
        }
        const uint32_t before = plist_array_get_size(array);
        ConvertToPlist(map, array);
        for (uint32_t i = before; i < plist_array_get_size(array); ++i) {
            MarkDeleted(plist_array_get_item(array, i), RecoveredDatabase::OriginName(origin), "");
        }
    }
    return array;
}

// Values whose person is neither recovered nor live: the person's record is gone or lost
// its key, so the values are listed under their person's number without a name.
void Contact::AddUnclaimedValues(sqlite3* db, sqlite3* live, PersonMap* map) {
    StatementPtr owners(nullptr);
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, "select distinct record_id from ABMultiValue where record_id > 0",
                           -1, &raw, nullptr) != SQLITE_OK) {
        sqlite3_finalize(raw);
        return;
    }
    owners.reset(raw);
    raw = nullptr;
    sqlite3_prepare_v2(live, "select 1 from ABPerson where rowid = ?1", -1, &raw, nullptr);
    StatementPtr alive(raw);
    while (sqlite3_step(owners.get()) == SQLITE_ROW) {
        const int64_t id = sqlite3_column_int64(owners.get(), 0);
        if (id > INT32_MAX || map->count(static_cast<int32_t>(id)) != 0) continue;
        if (alive != nullptr) {
            sqlite3_reset(alive.get());
            sqlite3_bind_int64(alive.get(), 1, id);
            if (sqlite3_step(alive.get()) == SQLITE_ROW) continue;
        }
        auto person = std::make_unique<Person>();
        person->recordId = static_cast<int32_t>(id);
        (*map)[person->recordId] = std::move(person);
    }
}

void Contact::AddContactList(PersonMap* map, const DatabasePath& database) {
    SqlitePtr db = OpenBackupDatabase(database.path, database.walPath);
    if (db) ReadContactList(map, db.get());
}

void Contact::ReadContactList(PersonMap* map, sqlite3* db) {
    if (!RunQuery(db, kPersonQuery, &PersonCallback, map)) return;
    if (!RunQuery(db, kValueQuery, &PropertiesCallback, map)) return;
    RunQuery(db, kEntryQuery, &PropertiesCallback, map);
}

int Contact::PersonCallback(void* context, int columns, char** texts, char**) {
    if (columns < 12) return 0;
    auto person = std::make_unique<Person>();
    person->recordId = GetZeroIntIsNull(texts[0]);
    person->name = TakeText(DeleteDelims(texts[1], " ", " "));
    person->organization = GetEmptyStringIsNull(texts[2]);
    person->department = GetEmptyStringIsNull(texts[3]);
    person->note = GetEmptyStringIsNull(texts[4]);
    person->birthday = GetEmptyStringIsNull(texts[5]);
    person->jobTitle = GetEmptyStringIsNull(texts[6]);
    person->nickName = GetEmptyStringIsNull(texts[7]);
    person->firstName = GetEmptyStringIsNull(texts[9]);
    person->middleName = GetEmptyStringIsNull(texts[10]);
    person->lastName = GetEmptyStringIsNull(texts[11]);
    if (!IsEmptyText(texts[8])) {
        person->creationDate = TakeText(Convert2001GMTtoDate(GetZeroLongIsNull(texts[8])));
        person->creationDateIso = TakeText(Iso2001Instant(GetZeroLongIsNull(texts[8])));
    }
    PersonMap& map = *static_cast<PersonMap*>(context);
    int32_t id = person->recordId;
    map[id] = std::move(person);
    return 0;
}

int Contact::PropertiesCallback(void* context, int columns, char** texts, char**) {
    if (columns < 6) return 0;
    PersonMap& map = *static_cast<PersonMap*>(context);
    auto found = map.find(GetZeroIntIsNull(texts[0]));
    if (found == map.end()) return 0;
    found->second->properties.emplace_back(CutLabel(texts[1]), StoredValue(texts[2]));
    Person::Detail detail;
    detail.kind = PropertyName(texts[3]);
    detail.label = GetEmptyStringIsNull(texts[1]);
    detail.group = GetZeroIntIsNull(texts[4]);
    detail.part = GetEmptyStringIsNull(texts[5]);
    found->second->details.push_back(std::move(detail));
    return 0;
}

std::string Contact::CutLabel(const char* text) {
    if (IsEmptyText(text)) return "";
    const char* open = strstr(text, kLabelOpen);
    const char* close = strstr(text, kLabelClose);
    if (open == nullptr || close == nullptr) return text;
    const char* start = open + strlen(kLabelOpen);
    if (close <= start) return "";
    return std::string(start, close);
}

std::string Contact::StoredValue(const char* text) {
    if (IsEmptyText(text)) return "";
    std::string value(text);
    if (IsPhoneFormat(text, '-'))
        value.erase(std::remove(value.begin(), value.end(), '-'), value.end());
    return value;
}

bool Contact::StreamContent(void* device, int, const ItemSink& sink) {
    if (!ReadOnce(device) || maps_.empty()) return true;
    for (const auto& entry : *maps_.front()) {
        PlistPtr dict(PersonDict(*entry.second));
        if (!sink(dict.get())) return false;
    }
    return true;
}

void Contact::ConvertToPlist(const PersonMap& map, plist_t array) {
    for (const auto& entry : map) plist_array_append_item(array, PersonDict(*entry.second));
}

plist_t Contact::PersonDict(const Person& person) {
    plist_t dict = plist_new_dict();
    plist_dict_set_item(
        dict, "id", plist_new_uint(static_cast<uint64_t>(static_cast<int64_t>(person.recordId))));
    InsertPlistDictString(dict, "name", person.name.c_str());
    InsertPlistDictString(dict, "organization", person.organization.c_str());
    InsertPlistDictString(dict, "department", person.department.c_str());
    InsertPlistDictString(dict, "note", person.note.c_str());
    InsertPlistDictString(dict, "birthday", person.birthday.c_str());
    InsertPlistDictString(dict, "jobTitle", person.jobTitle.c_str());
    InsertPlistDictString(dict, "nickName", person.nickName.c_str());
    InsertPlistDictString(dict, "creationDate", person.creationDate.c_str());
    InsertPlistDictString(dict, "creationDate_iso", person.creationDateIso.c_str());
    InsertPlistDictString(dict, "birthday_iso", BirthdayDate(person.birthday).c_str());
    // One single-entry dictionary per value: a label may repeat, and a dictionary
    // insert would keep only the last value under it.
    plist_t properties = plist_new_array();
    for (const Person::Property& property : person.properties) {
        plist_t pair = plist_new_dict();
        InsertPlistDictString(pair, property.first.c_str(), property.second.c_str());
        plist_array_append_item(properties, pair);
    }
    plist_dict_set_item(dict, "properties", properties);
    InsertPlistDictString(dict, "firstName", person.firstName.c_str());
    InsertPlistDictString(dict, "middleName", person.middleName.c_str());
    InsertPlistDictString(dict, "lastName", person.lastName.c_str());
    plist_t details = plist_new_array();
    for (const Person::Detail& detail : person.details) {
        plist_t entry = plist_new_dict();
        InsertPlistDictString(entry, "kind", detail.kind);
        InsertPlistDictString(entry, "label", detail.label.c_str());
        plist_dict_set_item(
            entry, "group",
            plist_new_uint(static_cast<uint64_t>(detail.group > 0 ? detail.group : 0)));
        InsertPlistDictString(entry, "part", detail.part.c_str());
        plist_array_append_item(details, entry);
    }
    plist_dict_set_item(dict, "property_details", details);
    return dict;
}

const char* Contact::FindNameByPhone(void* device, const char* phone) {
    if (phone == nullptr || phone[0] == '\0') return nullptr;
    if (!ReadOnce(device) || maps_.empty()) return nullptr;
    std::call_once(indexOnce_, [this] { IndexPhones(); });
    auto found = phoneIndex_.find(phone);
    return found == phoneIndex_.end() ? nullptr : found->second->name.c_str();
}

// Walks the persons in lookup order once; the first person to claim a piece keeps it,
// which is the person a sequential search would have found first.
void Contact::IndexPhones() {
    size_t values = 0;
    for (const auto& map : maps_) {
        for (const auto& entry : *map) values += entry.second->properties.size();
    }
    phoneIndex_.reserve(values);
    std::vector<std::string> pieces;
    for (const auto& map : maps_) {
        for (const auto& entry : *map) {
            const Person* person = entry.second.get();
            for (const Person::Property& property : person->properties) {
                std::string dialled = DialledForm(property.second);
                if (dialled.find(';') == std::string::npos) {
                    if (!dialled.empty()) phoneIndex_.emplace(std::move(dialled), person);
                    continue;
                }
                pieces.clear();
                SplitWithFlag(dialled.c_str(), ';', pieces);
                for (std::string& piece : pieces) {
                    if (!piece.empty()) phoneIndex_.emplace(std::move(piece), person);
                }
            }
        }
    }
}
