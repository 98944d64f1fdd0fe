#include "cli/json_list_writer.h"

#include <cstdlib>
#include <string>
#include <utility>

#include "base/plist_file.h"

namespace {

const char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string Base64(const char* bytes, uint64_t length) {
    std::string text;
    for (uint64_t i = 0; i < length; i += 3) {
        uint32_t group = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < length) group |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        if (i + 2 < length) group |= static_cast<unsigned char>(bytes[i + 2]);
        text += kBase64[(group >> 18) & 63];
        text += kBase64[(group >> 12) & 63];
        text += i + 1 < length ? kBase64[(group >> 6) & 63] : '=';
        text += i + 2 < length ? kBase64[group & 63] : '=';
    }
    return text;
}

nlohmann::ordered_json FromDict(plist_t dict) {
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    plist_dict_iter iter = nullptr;
    plist_dict_new_iter(dict, &iter);
    if (iter == nullptr) return object;
    for (;;) {
        char* key = nullptr;
        plist_t value = nullptr;
        plist_dict_next_item(dict, iter, &key, &value);
        if (key == nullptr) break;
        object[key] = JsonListWriter::FromPlist(value);
        std::free(key);
    }
    std::free(iter);
    return object;
}

}  // namespace

JsonListWriter::JsonListWriter(std::ostream& out, std::set<std::string> droppedKeys)
    : out_(out), droppedKeys_(std::move(droppedKeys)) {}

nlohmann::ordered_json JsonListWriter::FromPlist(plist_t node) {
    switch (node != nullptr ? plist_get_node_type(node) : PLIST_NONE) {
        case PLIST_STRING: {
            // Up to a NUL it holds, as every other reader of the lists takes it.
            std::string text;
            PlistStringText(node, &text);
            return text;
        }
        case PLIST_BOOLEAN: {
            uint8_t value = 0;
            plist_get_bool_val(node, &value);
            return value != 0;
        }
        case PLIST_UINT: {
            uint64_t value = 0;
            plist_get_uint_val(node, &value);
            return value;
        }
        case PLIST_REAL: {
            double value = 0;
            plist_get_real_val(node, &value);
            return value;
        }
        case PLIST_DATE: {
            int32_t seconds = 0;
            int32_t micros = 0;
            plist_get_date_val(node, &seconds, &micros);
            return seconds + micros / 1e6;
        }
        case PLIST_DATA: {
            char* bytes = nullptr;
            uint64_t length = 0;
            plist_get_data_val(node, &bytes, &length);
            nlohmann::ordered_json text = Base64(bytes, length);
            std::free(bytes);
            return text;
        }
        case PLIST_ARRAY: {
            nlohmann::ordered_json array = nlohmann::ordered_json::array();
            const uint32_t count = plist_array_get_size(node);
            for (uint32_t i = 0; i < count; ++i)
                array.push_back(FromPlist(plist_array_get_item(node, i)));
            return array;
        }
        case PLIST_DICT:
            return FromDict(node);
        default:
            return nullptr;
    }
}

void JsonListWriter::Begin() {
    out_ << '[';
    first_ = true;
}

void JsonListWriter::Element(plist_t node) {
    nlohmann::ordered_json value = FromPlist(node);
    if (!droppedKeys_.empty() && value.is_object()) {
        for (const std::string& key : droppedKeys_) value.erase(key);
    }
    Element(value);
}

void JsonListWriter::Element(const nlohmann::ordered_json& value) {
    out_ << (first_ ? "\n" : ",\n");
    first_ = false;
    out_ << value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void JsonListWriter::End() {
    out_ << (first_ ? "]\n" : "\n]\n");
}
