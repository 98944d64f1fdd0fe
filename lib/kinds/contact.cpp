#include "kinds/contact.h"

#include <plist/plist.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <system_error>

#include "base/backup_database.h"
#include "base/date_text.h"
#include "base/plist_file.h"
#include "base/row_value.h"
#include "base/spare_cores.h"
#include "base/text_util.h"
#include "base/thread_stop.h"

namespace {

const char kPersonQuery[] =
    "select rowid as record_id, (ifnull(First,'')||' '|| ifnull(Middle,'')|| ' ' || "
    "ifnull(Last,'')) as name,Organization,Department,Note,Birthday,JobTitle,Nickname,"
    "CreationDate from ABPerson";
const char kValueQuery[] =
    "select  m.record_id, l.value as type,m.value from ABMultiValue m left join "
    "ABMultiValueLabel l on l.rowid=m.label;";
const char kEntryQuery[] =
    "select m.record_id,l.value,k.value || ':' || a.value from ABMultiValue m "
    ",ABMultiValueLabel l, ABMultiValueEntry a , ABMultiValueEntryKey k on l.rowid=m.label "
    "and a.parent_id = m.uid and k.rowid = a.key;";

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
    for (const std::string& path : DatabasePaths(record, DatabaseKey::Contact)) {
        maps_.push_back(std::make_unique<PersonMap>());
        AddContactList(maps_.back().get(), path.c_str());
    }
}

void Contact::AddContactList(PersonMap* map, const char* path) {
    SqlitePtr db = OpenBackupDatabase(path);
    if (!db) return;
    if (!RunQuery(db.get(), kPersonQuery, &PersonCallback, map)) return;
    if (!RunQuery(db.get(), kValueQuery, &PropertiesCallback, map)) return;
    RunQuery(db.get(), kEntryQuery, &PropertiesCallback, map);
}

int Contact::PersonCallback(void* context, int columns, char** texts, char**) {
    if (columns < 9) return 0;
    auto person = std::make_unique<Person>();
    person->recordId = GetZeroIntIsNull(texts[0]);
    person->name = TakeText(DeleteDelims(texts[1], " ", " "));
    person->organization = GetEmptyStringIsNull(texts[2]);
    person->department = GetEmptyStringIsNull(texts[3]);
    person->note = GetEmptyStringIsNull(texts[4]);
    person->birthday = GetEmptyStringIsNull(texts[5]);
    person->jobTitle = GetEmptyStringIsNull(texts[6]);
    person->nickName = GetEmptyStringIsNull(texts[7]);
    if (!IsEmptyText(texts[8])) {
        person->creationDate = TakeText(Convert2001GMTtoDate(GetZeroLongIsNull(texts[8])));
    }
    PersonMap& map = *static_cast<PersonMap*>(context);
    int32_t id = person->recordId;
    map[id] = std::move(person);
    return 0;
}

int Contact::PropertiesCallback(void* context, int columns, char** texts, char**) {
    if (columns < 3) return 0;
    PersonMap& map = *static_cast<PersonMap*>(context);
    auto found = map.find(GetZeroIntIsNull(texts[0]));
    if (found == map.end()) return 0;
    found->second->properties.emplace_back(CutLabel(texts[1]), StoredValue(texts[2]));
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

void Contact::ConvertToPlist(const PersonMap& map, plist_t array) {
    for (const auto& entry : map) {
        const Person& person = *entry.second;
        plist_t dict = plist_new_dict();
        plist_dict_set_item(
            dict, "id",
            plist_new_uint(static_cast<uint64_t>(static_cast<int64_t>(person.recordId))));
        InsertPlistDictString(dict, "name", person.name.c_str());
        InsertPlistDictString(dict, "organization", person.organization.c_str());
        InsertPlistDictString(dict, "department", person.department.c_str());
        InsertPlistDictString(dict, "note", person.note.c_str());
        InsertPlistDictString(dict, "birthday", person.birthday.c_str());
        InsertPlistDictString(dict, "jobTitle", person.jobTitle.c_str());
        InsertPlistDictString(dict, "nickName", person.nickName.c_str());
        InsertPlistDictString(dict, "creationDate", person.creationDate.c_str());
        // One single-entry dictionary per value: a label may repeat, and a dictionary
        // insert would keep only the last value under it.
        plist_t properties = plist_new_array();
        for (const Person::Property& property : person.properties) {
            plist_t pair = plist_new_dict();
            InsertPlistDictString(pair, property.first.c_str(), property.second.c_str());
            plist_array_append_item(properties, pair);
        }
        plist_dict_set_item(dict, "properties", properties);
        plist_array_append_item(array, dict);
    }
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
