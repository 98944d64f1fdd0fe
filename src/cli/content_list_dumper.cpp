#include "cli/content_list_dumper.h"

#include <cstdlib>
#include <memory>
#include <vector>

#include "bridge/contact.h"
#include "bridge/kind_table.h"
#include "cli/csv_writer.h"
#include "cli/ical_writer.h"
#include "cli/json_list_writer.h"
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

std::string Utf8(const wxString& text) {
    return StringUtil::ToUtf8(text);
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

// The kind's own cells of one record; the array of items, when the kind has one, in *items.
std::vector<std::string> RecordCells(const KindDescriptor& kind, plist_t dict, bool withoutPath,
                                     plist_t* items) {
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
            cells.push_back(Cell(node));
        }
    }
    return cells;
}

// A contact's labelled value as a vCard property: TEL, EMAIL or URL when the value has that
// shape, else a NOTE; its own label kept as X-LABEL and, where there is one, as TYPE.
void WriteLabelledValue(VcardWriter& writer, const wxString& label, const wxString& value) {
    const std::string text = Utf8(value);
    const std::string name = Utf8(label);
    std::string property = "NOTE";
    if (text.find('@') != std::string::npos && text.find(' ') == std::string::npos) {
        property = "EMAIL";
    } else if (text.rfind("http://", 0) == 0 || text.rfind("https://", 0) == 0) {
        property = "URL";
    } else if (!text.empty() &&
               text.find_first_not_of("0123456789+-() .#*/") == std::string::npos &&
               text.find_first_of("0123456789") != std::string::npos) {
        property = "TEL";
    }
    VcardWriter::Parameters parameters;
    const wxString lower = label.Lower();
    if (lower == "home" || lower == "work") parameters.emplace_back("TYPE", Utf8(lower));
    if (property == "TEL" && (lower == "mobile" || lower == "iphone"))
        parameters.emplace_back("TYPE", "cell");
    if (property == "TEL") parameters.emplace_back("VALUE", "text");
    parameters.emplace_back("X-LABEL", name);
    writer.Property(property, parameters, text);
}

void WriteCard(VcardWriter& writer, const Contact& person) {
    writer.Begin();
    writer.Property("FN", {}, Utf8(person.name));
    if (!person.nickName.empty()) writer.Property("NICKNAME", {}, Utf8(person.nickName));
    if (!person.organization.empty() || !person.department.empty())
        writer.StructuredProperty("ORG", {Utf8(person.organization), Utf8(person.department)});
    if (!person.jobTitle.empty()) writer.Property("TITLE", {}, Utf8(person.jobTitle));
    if (!person.birthday.empty())
        writer.Property("BDAY", {{"VALUE", "text"}}, Utf8(person.birthday));
    if (!person.note.empty()) writer.Property("NOTE", {}, Utf8(person.note));
    if (!person.creationDate.empty())
        writer.Property("X-CREATION-DATE", {{"VALUE", "text"}}, Utf8(person.creationDate));
    for (const Contact::Property& property : person.properties)
        WriteLabelledValue(writer, property.first, property.second);
    writer.End();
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
    return entry;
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
    Utf8Text::SanitizeTree(list);
    if (format == Format::Json || format == Format::Csv)
        ForEachDict(list, [&](plist_t dict, uint32_t) { RewriteDates(dict, options.zone); });
    switch (format) {
        case Format::Json:
            WriteJson(list, options.withoutPath, out);
            break;
        case Format::Csv:
            WriteCsv(kind, list, options, out);
            break;
        case Format::Vcard:
            WriteVcards(kind, list, out);
            break;
        case Format::Ical:
            WriteIcal(kind, list, options.backupId, out);
            break;
    }
}

void ContentListDumper::RewriteDates(plist_t record, const DateZone& zone) {
    std::vector<std::string> companions;
    std::vector<plist_t> items;
    plist_dict_iter iter = nullptr;
    plist_dict_new_iter(record, &iter);
    if (iter == nullptr) return;
    for (;;) {
        char* key = nullptr;
        plist_t value = nullptr;
        plist_dict_next_item(record, iter, &key, &value);
        if (key == nullptr) break;
        if (IsIsoCompanion(key)) companions.emplace_back(key);
        if (plist_get_node_type(value) == PLIST_ARRAY) items.push_back(value);
        std::free(key);
    }
    std::free(iter);
    for (const std::string& companion : companions) {
        const std::string date = companion.substr(0, companion.size() - kIsoSuffixLength);
        plist_t iso = plist_dict_get_item(record, companion.c_str());
        uint64_t length = 0;
        const char* text =
            plist_get_node_type(iso) == PLIST_STRING ? plist_get_string_ptr(iso, &length) : "";
        const std::string output = zone.Text(std::string(text != nullptr ? text : "", length));
        if (plist_dict_get_item(record, date.c_str()) != nullptr)
            plist_dict_set_item(record, date.c_str(), plist_new_string(output.c_str()));
        plist_dict_remove_item(record, companion.c_str());
    }
    for (plist_t array : items) ForEachDict(array, [&](plist_t item, uint32_t) {
        RewriteDates(item, zone);
    });
}

void ContentListDumper::WriteJson(plist_t list, bool withoutPath, std::ostream& out) {
    JsonListWriter writer(out,
                          withoutPath ? std::set<std::string>{"path"} : std::set<std::string>{});
    writer.Begin();
    ForEachDict(list, [&](plist_t dict, uint32_t) { writer.Element(dict); });
    writer.End();
}

void ContentListDumper::WriteCsv(const KindDescriptor& kind, plist_t list, const Options& options,
                                 std::ostream& out) {
    const bool withoutPath = options.withoutPath;
    CsvWriter writer(out, options.csvRaw);
    std::vector<std::string> header;
    const KindKey* itemList = nullptr;
    for (size_t k = 0; k < kind.keyCount; ++k) {
        const KindKey& key = kind.keys[k];
        if (Skipped(key, withoutPath)) continue;
        if (IsItemList(key)) {
            itemList = &key;
        } else {
            header.push_back(key.name);
        }
    }
    if (itemList != nullptr) {
        for (size_t e = 0; e < itemList->elementCount; ++e) {
            if (!Skipped(itemList->elements[e], withoutPath))
                header.push_back(itemList->elements[e].name);
        }
    }
    writer.WriteRow(header);
    ForEachDict(list, [&](plist_t dict, uint32_t) {
        plist_t items = nullptr;
        const std::vector<std::string> cells = RecordCells(kind, dict, withoutPath, &items);
        if (itemList == nullptr) {
            writer.WriteRow(cells);
            return;
        }
        ForEachDict(items, [&](plist_t item, uint32_t) {
            std::vector<std::string> row = cells;
            for (size_t e = 0; e < itemList->elementCount; ++e) {
                if (!Skipped(itemList->elements[e], withoutPath))
                    row.push_back(Cell(plist_dict_get_item(item, itemList->elements[e].name)));
            }
            writer.WriteRow(row);
        });
    });
}

void ContentListDumper::WriteVcards(const KindDescriptor& kind, plist_t list, std::ostream& out) {
    VcardWriter writer(out);
    ForEachDict(list, [&](plist_t dict, uint32_t) {
        std::unique_ptr<VqBase> record(KindTable::MakeRecord(kind, dict));
        WriteCard(writer, static_cast<const Contact&>(*record));
    });
}

void ContentListDumper::WriteIcal(const KindDescriptor& kind, plist_t list,
                                  const std::string& backupId, std::ostream& out) {
    IcalWriter writer(out);
    writer.Begin();
    ForEachDict(list, [&](plist_t dict, uint32_t i) {
        const IcalWriter::Entry entry = EntryOf(dict, UidOf(kind, dict, i, backupId));
        if (kind.type == CT_REMINDER) {
            writer.Todo(entry);
        } else {
            writer.Event(entry);
        }
    });
    writer.End();
}
