#include "service/database_recovery.h"

#include <plist/plist.h>

#include <vector>

#include "base/boundary_guard.h"
#include "recovery/recovery_engine.h"

namespace {

plist_t ValueNode(const RecordValue& value) {
    switch (value.kind) {
        case RecordValue::Kind::Integer:
            return plist_new_uint(uint64_t(value.integer));  // two's complement when negative
        case RecordValue::Kind::Real:
            return plist_new_real(value.real);
        case RecordValue::Kind::Text:
            return plist_new_string(value.bytes.c_str());
        case RecordValue::Kind::Blob:
            return plist_new_data(value.bytes.data(), value.bytes.size());
        case RecordValue::Kind::Null:
            break;
    }
    return plist_new_string("");
}

const char* TypeName(RecordValue::Kind kind) {
    switch (kind) {
        case RecordValue::Kind::Integer:
            return "integer";
        case RecordValue::Kind::Real:
            return "real";
        case RecordValue::Kind::Text:
            return "text";
        case RecordValue::Kind::Blob:
            return "blob";
        case RecordValue::Kind::Null:
            break;
    }
    return "null";
}

plist_t RecordNode(const RecoveredRecord& record) {
    plist_t node = plist_new_dict();
    plist_dict_set_item(node, "table", plist_new_string(record.table.c_str()));
    if (record.hasRowid) plist_dict_set_item(node, "rowid", plist_new_uint(uint64_t(record.rowid)));
    plist_t values = plist_new_array();
    plist_t types = plist_new_array();
    for (const RecordValue& value : record.values) {
        plist_array_append_item(values, ValueNode(value));
        plist_array_append_item(types, plist_new_string(TypeName(value.kind)));
    }
    plist_dict_set_item(node, "values", values);
    plist_dict_set_item(node, "types", types);
    plist_dict_set_item(node, "source", plist_new_string(record.source));
    plist_dict_set_item(node, "page", plist_new_uint(record.page));
    return node;
}

plist_t Recover(const char* path) {
    if (path == nullptr) return nullptr;
    std::vector<RecoveredRecord> records;
    RecoveryEngine engine;
    if (!engine.Run(path, &records)) return nullptr;
    plist_t list = plist_new_array();
    for (const RecoveredRecord& record : records) plist_array_append_item(list, RecordNode(record));
    return list;
}

}  // namespace

plist_t RecoverDatabaseRecords(const char* path) {
    return BoundaryGuard::Run<plist_t>("RecoverDatabaseRecords", nullptr,
                                       [path] { return Recover(path); });
}
