#include "cli/content_list_dumper.h"

#include <cctype>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "bridge/kind_table.h"
#include "cli/csv_writer.h"
#include "cli/ical_writer.h"
#include "cli/json_list_writer.h"
#include "cli/record_schema.h"
#include "cli/vcard_writer.h"
#include "common/string_util.h"
#include "common/utf8_text.h"

namespace {

uint32_t SizeOf(plist_t list) {
    return list != nullptr && plist_get_node_type(list) == PLIST_ARRAY ? plist_array_get_size(list)
                                                                       : 0;
}

// The dictionaries of a list, in order; elements of other types are skipped.
template <typename Visit>
void ForEachDict(plist_t list, Visit visit) {
    const uint32_t count = SizeOf(list);
    for (uint32_t i = 0; i < count; ++i) {
        plist_t dict = plist_array_get_item(list, i);
        if (plist_get_node_type(dict) == PLIST_DICT) visit(dict, i);
    }
}

// A scalar node as one CSV cell: text as it is, numbers in decimal, "true" or "false".
std::string Cell(plist_t node) {
    const nlohmann::ordered_json value = JsonListWriter::FromPlist(node);
    if (value.is_null()) return std::string();
    return value.is_string() ? value.get<std::string>() : value.dump();
}

// "label: value" per entry of an array of one-entry dictionaries, one per line.
std::string LabelledCell(plist_t array) {
    std::string cell;
    ForEachDict(array, [&](plist_t entry, uint32_t) {
        const nlohmann::ordered_json pairs = JsonListWriter::FromPlist(entry);
        for (const auto& pair : pairs.items()) {
            if (!cell.empty()) cell += "\n";
            cell += pair.key() + ": " +
                    (pair.value().is_string() ? pair.value().get<std::string>() : "");
        }
    });
    return cell;
}

bool IsItemList(const KindKey& key) {
    return key.type == PLIST_ARRAY && key.elementCount > 0 && key.elements[0].name != nullptr;
}

const char kIsoSuffix[] = "_iso";
const size_t kIsoSuffixLength = sizeof kIsoSuffix - 1;

// Whether name is the ISO companion "K_iso" of a date key K.
bool IsIsoCompanion(const std::string& name) {
    return name.size() > kIsoSuffixLength &&
           name.compare(name.size() - kIsoSuffixLength, kIsoSuffixLength, kIsoSuffix) == 0;
}

// CSV leaves out the ISO companions of dates (the dates hold their texts) and a contact's
// property details (its cells hold the labelled values).
bool Skipped(const KindKey& key, bool withoutPath) {
    return key.name == nullptr || (withoutPath && std::string(key.name) == "path") ||
           IsIsoCompanion(key.name) || std::string(key.name) == "property_details";
}

// The cell of key name: a date key's companion in the zone, any other key's value.
std::string CellOf(plist_t dict, const char* name, const DateZone& zone) {
    plist_t iso = plist_dict_get_item(dict, (std::string(name) + kIsoSuffix).c_str());
    if (iso != nullptr) return zone.Text(Cell(iso));
    return Cell(plist_dict_get_item(dict, name));
}

// The kind's own cells of one record; the array of items, when the kind has one, in *items.
std::vector<std::string> RecordCells(const KindDescriptor& kind, plist_t dict, bool withoutPath,
                                     const DateZone& zone, plist_t* items) {
    std::vector<std::string> cells;
    for (size_t k = 0; k < kind.keyCount; ++k) {
        const KindKey& key = kind.keys[k];
        if (Skipped(key, withoutPath)) continue;
        plist_t node = plist_dict_get_item(dict, key.name);
        if (IsItemList(key)) {
            *items = node;
        } else if (key.type == PLIST_ARRAY) {
            cells.push_back(LabelledCell(node));
        } else {
            cells.push_back(CellOf(dict, key.name, zone));
        }
    }
    return cells;
}

// Gives every date key of a record as JSON (and of its items) its output text, from its
// companion, and drops the companions. The JSON copy is made for each element anyway;
// changing the list's own nodes would leave a hole in the heap for every message.
void RewriteDates(nlohmann::ordered_json& record, const DateZone& zone) {
    std::vector<std::string> companions;
    for (auto& item : record.items()) {
        if (IsIsoCompanion(item.key())) companions.push_back(item.key());
        if (item.value().is_array()) {
            for (auto& element : item.value())
                if (element.is_object()) RewriteDates(element, zone);
        }
    }
    for (const std::string& companion : companions) {
        const std::string date = companion.substr(0, companion.size() - kIsoSuffixLength);
        const nlohmann::ordered_json& iso = record[companion];
        if (record.contains(date) && iso.is_string())
            record[date] = zone.Text(iso.get<std::string>());
        record.erase(companion);
    }
}

// A string of a record, "" when it has none.
std::string TextOf(plist_t dict, const char* key) {
    plist_t node = plist_dict_get_item(dict, key);
    uint64_t length = 0;
    const char* text =
        plist_get_node_type(node) == PLIST_STRING ? plist_get_string_ptr(node, &length) : nullptr;
    return text != nullptr ? std::string(text, length) : std::string();
}

// The item's UID: its own identifier in its store and the backup's, so that the same item
// of the same backup always has the same one and two backups never share one.
std::string UidOf(const KindDescriptor& kind, plist_t dict, uint32_t position,
                  const std::string& backupId) {
    std::string item = TextOf(dict, "item_id");
    if (item.empty()) item = "item-" + std::to_string(position + 1);
    return std::string(kind.commandName) + "-" + item + "-" + backupId + "@kelvane";
}

const char kDeletedFrom[] = "deleted_from";
const char kDeletedDate[] = "deleted_date";

// The instant a deleted item was deleted, in ISO 8601 (UTC); "" when not known.
std::string DeletedInstant(plist_t dict) {
    return TextOf(dict, (std::string(kDeletedDate) + kIsoSuffix).c_str());
}

IcalWriter::Entry EntryOf(plist_t dict, const std::string& uid) {
    IcalWriter::Entry entry;
    entry.uid = uid;
    entry.title = TextOf(dict, "title");
    entry.location = TextOf(dict, "location");
    entry.description = TextOf(dict, "description");
    entry.url = TextOf(dict, "url");
    entry.start = TextOf(dict, "start_date_iso");
    entry.end = TextOf(dict, "end_date_iso");
    entry.timeZone = TextOf(dict, "area");
    entry.completed = TextOf(dict, "status") == "Completed";
    entry.deletedFrom = TextOf(dict, kDeletedFrom);
    entry.deletedDate = DeletedInstant(dict);
    return entry;
}

// The label inside the address book's "_$!<Home>!$_" form; the user's own label as it is.
std::string LabelText(const std::string& stored) {
    const size_t open = stored.find("_$!<");
    const size_t close = stored.find(">!$_");
    if (open == std::string::npos || close == std::string::npos || close < open + 4) return stored;
    return stored.substr(open + 4, close - open - 4);
}

// The label as vCard parameters: TYPE where vCard has a word for it, else X-ABLABEL; none
// for a value without a label.
VcardWriter::Parameters LabelParameters(const std::string& kind, const std::string& stored) {
    const std::string label = LabelText(stored);
    std::string lower;
    for (char c : label) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    VcardWriter::Parameters parameters;
    if (lower.empty()) return parameters;
    const bool phone = kind == "phone";
    if (lower == "home" || lower == "work") {
        parameters.emplace_back("TYPE", lower);
    } else if (phone && (lower == "mobile" || lower == "iphone")) {
        parameters.emplace_back("TYPE", "cell");
    } else if (phone && (lower == "homefax" || lower == "workfax")) {
        parameters.emplace_back("TYPE", lower.substr(0, 4) + ",fax");
    } else if (phone && lower == "pager") {
        parameters.emplace_back("TYPE", "pager");
    } else {
        parameters.emplace_back("X-ABLABEL", label);
    }
    return parameters;
}

// The parts of one address, gathered from its entries ("Street:Hauptstraße 5").
struct Address {
    std::string label;
    std::string street, locality, region, code, country;
};

void SetAddressPart(Address* address, const std::string& part, const std::string& value) {
    const std::string text =
        value.compare(0, part.size() + 1, part + ":") == 0 ? value.substr(part.size() + 1) : value;
    if (part == "Street")
        address->street = text;
    else if (part == "City")
        address->locality = text;
    else if (part == "State")
        address->region = text;
    else if (part == "ZIP")
        address->code = text;
    else if (part == "Country")
        address->country = text;
}

// One labelled value, with what the address book says of it.
struct CardValue {
    std::string value;
    std::string kind = "other";
    std::string label;
    uint64_t group = 0;
    std::string part;
};

std::vector<CardValue> CardValues(plist_t person) {
    std::vector<CardValue> values;
    plist_t properties = plist_dict_get_item(person, "properties");
    plist_t details = plist_dict_get_item(person, "property_details");
    ForEachDict(properties, [&](plist_t pair, uint32_t i) {
        CardValue value;
        const nlohmann::ordered_json entry = JsonListWriter::FromPlist(pair);
        for (const auto& item : entry.items()) {
            value.label = item.key();
            value.value = item.value().is_string() ? item.value().get<std::string>() : "";
        }
        plist_t detail =
            plist_array_get_size(details) > i ? plist_array_get_item(details, i) : nullptr;
        if (plist_get_node_type(detail) == PLIST_DICT) {
            value.kind = TextOf(detail, "kind");
            value.label = TextOf(detail, "label");
            value.part = TextOf(detail, "part");
            plist_get_uint_val(plist_dict_get_item(detail, "group"), &value.group);
        }
        values.push_back(value);
    });
    return values;
}

// BDAY from the day "YYYY-MM-DD"; the address book's year 1604 stands for no year.
std::string BirthdayValue(const std::string& day) {
    if (day.size() != 10) return "";
    const std::string monthDay = day.substr(5, 2) + day.substr(8, 2);
    return day.compare(0, 4, "1604") == 0 ? "--" + monthDay : day.substr(0, 4) + monthDay;
}

void WriteValue(VcardWriter& writer, const CardValue& value) {
    VcardWriter::Parameters parameters = LabelParameters(value.kind, value.label);
    std::string property = "X-KELVANE-VALUE";
    if (value.kind == "phone") {
        property = "TEL";
        parameters.emplace_back("VALUE", "text");
    } else if (value.kind == "email") {
        property = "EMAIL";
    } else if (value.kind == "url") {
        property = IcalWriter::IsOneUri(value.value) ? "URL" : "X-KELVANE-URL";
    } else if (value.kind == "im") {
        property = IcalWriter::IsOneUri(value.value) ? "IMPP" : "X-KELVANE-IMPP";
    } else if (value.kind == "related") {
        property = "RELATED";
        parameters.emplace_back("VALUE", "text");
    } else if (value.kind == "date") {
        property = "X-KELVANE-DATE";
    }
    writer.Property(property, parameters, value.value);
}

void WriteAddress(VcardWriter& writer, const Address& address, const std::string& kind) {
    writer.StructuredProperty(
        "ADR", LabelParameters(kind, address.label),
        {"", "", address.street, address.locality, address.region, address.code, address.country});
}

// The labelled values in the person's order; the parts of one address as one ADR where its
// first part stood.
void WriteValues(VcardWriter& writer, const std::vector<CardValue>& values) {
    std::map<uint64_t, Address> addresses;
    for (const CardValue& value : values) {
        if (value.kind != "address") continue;
        Address& address = addresses[value.group];
        if (address.label.empty()) address.label = value.label;
        if (!value.part.empty()) SetAddressPart(&address, value.part, value.value);
    }
    std::set<uint64_t> written;
    for (const CardValue& value : values) {
        if (value.kind != "address") {
            WriteValue(writer, value);
        } else if (written.insert(value.group).second) {
            WriteAddress(writer, addresses[value.group], value.kind);
        }
    }
}

std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

void WriteCard(VcardWriter& writer, plist_t person) {
    const std::vector<CardValue> values = CardValues(person);
    std::string name = Trimmed(TextOf(person, "name"));
    const std::string organization = TextOf(person, "organization");
    // A card needs a name to show: the person's, else the organization's, else a value.
    if (name.empty()) name = organization;
    for (size_t i = 0; name.empty() && i < values.size(); ++i) name = values[i].value;
    writer.Begin();
    writer.Property("FN", {}, name);
    writer.StructuredProperty("N", {},
                              {TextOf(person, "lastName"), TextOf(person, "firstName"),
                               TextOf(person, "middleName"), "", ""});
    const std::string nickName = TextOf(person, "nickName");
    if (!nickName.empty()) writer.Property("NICKNAME", {}, nickName);
    const std::string department = TextOf(person, "department");
    if (!organization.empty() || !department.empty())
        writer.StructuredProperty("ORG", {}, {organization, department});
    const std::string title = TextOf(person, "jobTitle");
    if (!title.empty()) writer.Property("TITLE", {}, title);
    const std::string birthday = BirthdayValue(TextOf(person, "birthday_iso"));
    if (!birthday.empty()) writer.Property("BDAY", {}, birthday);
    const std::string note = TextOf(person, "note");
    if (!note.empty()) writer.Property("NOTE", {}, note);
    const std::string created = TextOf(person, "creationDate_iso");
    if (!created.empty()) writer.Property("X-CREATION-DATE", {{"VALUE", "text"}}, created);
    WriteValues(writer, values);
    const std::string deletedFrom = TextOf(person, kDeletedFrom);
    if (!deletedFrom.empty()) writer.Property("X-KELVANE-DELETED-FROM", {}, deletedFrom);
    const std::string deletedDate = DeletedInstant(person);
    if (!deletedDate.empty()) writer.Property("X-KELVANE-DELETED-DATE", {}, deletedDate);
    writer.End();
}

}  // namespace

std::vector<std::string> ContentListDumper::FormatNames() {
    return {"json", "csv", "vcf", "ics"};
}

bool ContentListDumper::ParseFormat(const std::string& name, Format* format) {
    if (name == "json")
        *format = Format::Json;
    else if (name == "csv")
        *format = Format::Csv;
    else if (name == "vcf")
        *format = Format::Vcard;
    else if (name == "ics")
        *format = Format::Ical;
    else
        return false;
    return true;
}

bool ContentListDumper::Supports(const KindDescriptor& kind, Format format) {
    switch (format) {
        case Format::Vcard:
            return kind.type == CT_CONTACT;
        case Format::Ical:
            return kind.type == CT_CALENDAR || kind.type == CT_REMINDER;
        default:
            return true;
    }
}

void ContentListDumper::Write(const KindDescriptor& kind, plist_t list, Format format,
                              const Options& options, std::ostream& out) {
    ContentListDumper dumper(kind, format, options, out);
    dumper.Begin();
    ForEachDict(list, [&](plist_t dict, uint32_t i) { dumper.Record(dict, i); });
    dumper.End();
}

ContentListDumper::ContentListDumper(const KindDescriptor& kind, Format format,
                                     const Options& options, std::ostream& out)
    : kind_(kind), format_(format), options_(options), out_(out) {}

ContentListDumper::~ContentListDumper() = default;

void ContentListDumper::Begin() {
    switch (format_) {
        case Format::Json:
            BeginJson();
            break;
        case Format::Csv:
            BeginCsv();
            break;
        case Format::Vcard:
            vcard_ = std::make_unique<VcardWriter>(out_);
            break;
        case Format::Ical:
            ical_ = std::make_unique<IcalWriter>(out_);
            ical_->Begin();
            break;
    }
}

void ContentListDumper::Record(plist_t dict, uint32_t index) {
    Utf8Text::SanitizeTree(dict);
    switch (format_) {
        case Format::Json:
            JsonRecord(dict);
            break;
        case Format::Csv:
            CsvRecord(dict);
            break;
        case Format::Vcard:
            WriteCard(*vcard_, dict);
            break;
        case Format::Ical:
            IcalRecord(dict, index);
            break;
    }
}

void ContentListDumper::End() {
    if (json_ != nullptr) {
        json_->End();
        if (!options_.envelope.is_null()) out_ << "}\n";
    }
    if (ical_ != nullptr) ical_->End();
}

void ContentListDumper::BeginJson() {
    if (!options_.envelope.is_null()) {
        // The envelope's own keys, then the records streamed as its last member.
        std::string head = options_.envelope.dump(-1, ' ', false,
                                                  nlohmann::ordered_json::error_handler_t::replace);
        head.pop_back();
        out_ << head << (options_.envelope.empty() ? "" : ",") << "\"records\":";
    }
    json_ = std::make_unique<JsonListWriter>(out_);
    json_->Begin();
}

void ContentListDumper::JsonRecord(plist_t dict) {
    RecordSchema::Normalize(kind_, dict);
    nlohmann::ordered_json record = JsonListWriter::FromPlist(dict);
    RewriteDates(record, options_.zone);
    if (options_.withoutPath) record.erase("path");
    if (options_.deletedKeys && !record.contains(kDeletedFrom)) record[kDeletedFrom] = "";
    json_->Element(record);
}

void ContentListDumper::BeginCsv() {
    const bool withoutPath = options_.withoutPath;
    csv_ = std::make_unique<CsvWriter>(out_, options_.csvRaw);
    std::vector<std::string> header;
    for (size_t k = 0; k < kind_.keyCount; ++k) {
        const KindKey& key = kind_.keys[k];
        if (Skipped(key, withoutPath)) continue;
        if (IsItemList(key)) {
            itemList_ = &key;
        } else {
            header.push_back(key.name);
        }
    }
    if (itemList_ != nullptr) {
        for (size_t e = 0; e < itemList_->elementCount; ++e) {
            if (!Skipped(itemList_->elements[e], withoutPath))
                header.push_back(itemList_->elements[e].name);
        }
    }
    if (options_.deletedKeys) {
        header.push_back(kDeletedFrom);
        header.push_back(kDeletedDate);
    }
    csv_->WriteRow(header);
}

void ContentListDumper::CsvRecord(plist_t dict) {
    const bool withoutPath = options_.withoutPath;
    plist_t items = nullptr;
    const std::vector<std::string> cells =
        RecordCells(kind_, dict, withoutPath, options_.zone, &items);
    if (itemList_ == nullptr) {
        csv_->WriteRow(DeletedCells(cells, dict));
        return;
    }
    ForEachDict(items, [&](plist_t item, uint32_t) {
        std::vector<std::string> row = cells;
        for (size_t e = 0; e < itemList_->elementCount; ++e) {
            if (!Skipped(itemList_->elements[e], withoutPath))
                row.push_back(CellOf(item, itemList_->elements[e].name, options_.zone));
        }
        // A message says itself whether it was deleted; its conversation may hold both.
        csv_->WriteRow(DeletedCells(row, item));
    });
}

std::vector<std::string> ContentListDumper::DeletedCells(std::vector<std::string> row,
                                                         plist_t dict) const {
    if (!options_.deletedKeys) return row;
    row.push_back(Cell(plist_dict_get_item(dict, kDeletedFrom)));
    row.push_back(CellOf(dict, kDeletedDate, options_.zone));
    return row;
}

void ContentListDumper::IcalRecord(plist_t dict, uint32_t index) {
    IcalWriter::Entry entry = EntryOf(dict, UidOf(kind_, dict, index, options_.backupId));
    // --utc: every instant in UTC, no zone definitions to read.
    if (options_.zone.utc()) entry.timeZone.clear();
    if (kind_.type == CT_REMINDER) {
        ical_->Todo(entry);
    } else {
        ical_->Event(entry);
    }
}
