#include "cli/record_schema.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "bridge/kind_table.h"

namespace {

const char* const kFlags[] = {"all_day", "locked", "group", "edited", "unsent"};
const char* const kDurations[] = {"duration"};
const char* const kDates[] = {"date",        "creationDate",    "birthday",   "create_date",
                              "modify_date", "lastVisitedDate", "start_date", "end_date"};

template <size_t N>
bool IsOne(const char* const (&names)[N], const char* name) {
    for (const char* candidate : names) {
        if (std::strcmp(candidate, name) == 0) return true;
    }
    return false;
}

bool IsCompanion(const char* name) {
    const size_t length = std::strlen(name);
    return length > 4 && std::strcmp(name + length - 4, "_iso") == 0;
}

// "hh:mm:ss" (any number of hours) as seconds; 0 for any other text.
uint64_t Seconds(const std::string& text) {
    unsigned long long hours = 0, minutes = 0, seconds = 0;
    char end = 0;
    if (std::sscanf(text.c_str(), "%llu:%llu:%llu%c", &hours, &minutes, &seconds, &end) != 3)
        return 0;
    return hours * 3600 + minutes * 60 + seconds;
}

std::string StringOf(plist_t node) {
    uint64_t length = 0;
    const char* text =
        plist_get_node_type(node) == PLIST_STRING ? plist_get_string_ptr(node, &length) : nullptr;
    return text != nullptr ? std::string(text, length) : std::string();
}

// A flag as the library writes it: "YES" or "1" set, anything else not.
bool IsSet(plist_t node) {
    const std::string text = StringOf(node);
    return text == "YES" || text == "1";
}

// The keys of a deleted item, in the dumps that may hold deleted items (--deleted,
// --with-deleted): then every record has "deleted_from" and a message has it where it was
// deleted; "deleted_date" only where the phone dated the deletion.
void AddDeletedKeys(nlohmann::ordered_json* properties) {
    (*properties)["deleted_from"] = {
        {"type", "string"},
        {"enum", {"", "recently-deleted", "free-space", "wal"}},
        {"description",
         "only with --deleted or --with-deleted: where a deleted item was found (a store the "
         "phone keeps deleted items in, a database's free space, the older pages of its "
         "write-ahead log); \"\" for a live item"}};
    (*properties)["deleted_date"] = {
        {"type", "string"},
        {"description", "ISO 8601: when the phone deleted the item, where it dated that"}};
}

}  // namespace

void RecordSchema::NormalizeKeys(const KindKey* keys, size_t count, plist_t record, bool nested) {
    for (size_t k = 0; k < count; ++k) {
        const KindKey& key = keys[k];
        if (key.name == nullptr || IsCompanion(key.name) || std::strcmp(key.name, "path") == 0)
            continue;
        plist_t node = plist_dict_get_item(record, key.name);
        // An item's keys (a message's reactions, its reply) stay absent where they do not
        // apply: a default would read as a value ("reply_to" 0 is the first message).
        if (nested && node == nullptr) continue;
        // Changed in place where the node is there, as the dates are.
        if (IsOne(kFlags, key.name)) {
            const uint8_t set = IsSet(node) ? 1 : 0;
            if (node != nullptr)
                plist_set_bool_val(node, set);
            else
                plist_dict_set_item(record, key.name, plist_new_bool(set));
        } else if (IsOne(kDurations, key.name)) {
            const uint64_t seconds = Seconds(StringOf(node));
            if (node != nullptr)
                plist_set_uint_val(node, seconds);
            else
                plist_dict_set_item(record, key.name, plist_new_uint(seconds));
        } else if (node == nullptr || plist_get_node_type(node) != key.type) {
            plist_dict_set_item(record, key.name,
                                key.type == PLIST_UINT    ? plist_new_uint(0)
                                : key.type == PLIST_ARRAY ? plist_new_array()
                                                          : plist_new_string(""));
        } else if (key.type == PLIST_ARRAY && key.elements != nullptr &&
                   key.elements[0].name != nullptr) {
            for (uint32_t i = 0; i < plist_array_get_size(node); ++i) {
                plist_t item = plist_array_get_item(node, i);
                if (plist_get_node_type(item) == PLIST_DICT)
                    NormalizeKeys(key.elements, key.elementCount, item, true);
            }
        }
    }
}

void RecordSchema::Normalize(const KindDescriptor& kind, plist_t record) {
    NormalizeKeys(kind.keys, kind.keyCount, record, false);
}

nlohmann::ordered_json RecordSchema::KeySchema(const KindKey& key) {
    if (IsOne(kFlags, key.name)) return {{"type", "boolean"}};
    if (IsOne(kDurations, key.name))
        return {{"type", "integer"}, {"minimum", 0}, {"description", "whole seconds"}};
    if (IsOne(kDates, key.name)) {
        return {{"type", "string"},
                {"description",
                 "ISO 8601: an instant with its offset (2024-11-10T16:20:00+01:00, or Z with "
                 "--utc); the day of an all-day item (2024-11-29); the wall-clock time of a "
                 "floating one, without an offset; \"\" when the store has none"}};
    }
    switch (key.type) {
        case PLIST_UINT:
            return {{"type", "integer"}, {"minimum", 0}};
        case PLIST_ARRAY: {
            nlohmann::ordered_json item = {{"type", "object"}};
            if (key.elements != nullptr && key.elements[0].name == nullptr) {
                // One label to one text per element.
                item["minProperties"] = 1;
                item["maxProperties"] = 1;
                item["additionalProperties"] = {{"type", "string"}};
            } else {
                // An item's keys are present where they apply.
                nlohmann::ordered_json properties = nlohmann::ordered_json::object();
                for (size_t e = 0; e < key.elementCount; ++e) {
                    if (IsCompanion(key.elements[e].name)) continue;
                    properties[key.elements[e].name] = KeySchema(key.elements[e]);
                }
                item["properties"] = properties;
                item["additionalProperties"] = false;
            }
            return {{"type", "array"}, {"items", item}};
        }
        default:
            return {{"type", "string"}};
    }
}

nlohmann::ordered_json RecordSchema::Document() {
    nlohmann::ordered_json kinds = nlohmann::ordered_json::object();
    for (const KindDescriptor& kind : KindTable::All()) {
        nlohmann::ordered_json properties = nlohmann::ordered_json::object();
        nlohmann::ordered_json required = nlohmann::ordered_json::array();
        for (size_t k = 0; k < kind.keyCount; ++k) {
            const KindKey& key = kind.keys[k];
            if (key.name == nullptr || IsCompanion(key.name)) continue;
            properties[key.name] = KeySchema(key);
            if (std::strcmp(key.name, "path") != 0) required.push_back(key.name);
        }
        AddDeletedKeys(&properties);
        if (kind.type == CT_SMS) AddDeletedKeys(&properties["message"]["items"]["properties"]);
        kinds[kind.commandName] = {{"type", "object"},
                                   {"properties", properties},
                                   {"required", required},
                                   {"additionalProperties", false}};
    }
    return {{"$schema", "https://json-schema.org/draft/2020-12/schema"},
            {"title", "The records of kelvane-cli dump"},
            {"description",
             "Each kind's records as \"kelvane-cli dump BACKUP KIND\" writes them in JSON: an "
             "array of the kind's records, or with --envelope an object with schema, backup, "
             "kind and records."},
            {"schema", kVersion},
            {"$defs", kinds}};
}
