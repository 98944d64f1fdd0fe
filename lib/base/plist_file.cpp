/*
 * Whole-file property-list reading. Files are read into memory in one piece; the plist
 * library takes 32-bit lengths, so anything of 4 GiB or more is treated as unreadable.
 */
#include "base/plist_file.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "base/gz_decompress.h"
#include "base/quarn_handles.h"
#include "base/vq_tool.h"

namespace {

const char kBinaryMagic[] = "bplist00";
const size_t kMagicLength = 8;

bool HasBinaryMagic(const char* bytes, size_t length) {
    return length >= kMagicLength && std::memcmp(bytes, kBinaryMagic, kMagicLength) == 0;
}

}  // namespace

bool IsBinPlist(const char* path) {
    if (path == nullptr) return false;
    FilePtr file(Quarnfopen(path, "rb"));
    if (!file) return false;
    char head[kMagicLength];
    size_t got = fread(head, 1, kMagicLength, file.get());
    return HasBinaryMagic(head, got);
}

plist_t ReadPlist(const char* path) {
    if (path == nullptr) return nullptr;
    uint64_t size = VQGetFileSize(path);
    if (size == 0 || size >= UINT32_MAX) return nullptr;
    FilePtr file(Quarnfopen(path, "rb"));
    if (!file) return nullptr;
    std::unique_ptr<char, decltype(&std::free)> bytes(static_cast<char*>(std::malloc(size)),
                                                      &std::free);
    if (!bytes) return nullptr;
    // The file may have shrunk since its size was taken: parse what is there.
    size_t got = fread(bytes.get(), 1, static_cast<size_t>(size), file.get());
    if (got == 0) return nullptr;
    plist_t tree = nullptr;
    uint32_t length = static_cast<uint32_t>(got);
    if (HasBinaryMagic(bytes.get(), got)) {
        plist_from_bin(bytes.get(), length, &tree);
    } else {
        plist_from_xml(bytes.get(), length, &tree);
    }
    return tree;
}

bool PlistStringText(plist_t node, std::string* text) {
    uint64_t length = 0;
    const char* bytes = node != nullptr ? plist_get_string_ptr(node, &length) : nullptr;
    if (bytes == nullptr) return false;
    // strnlen, not the length alone: a copied node keeps the length of its original while
    // its buffer ends at the first NUL.
    text->assign(bytes, strnlen(bytes, static_cast<size_t>(length)));
    return true;
}

bool PlistDataBytes(plist_t node, std::string* out) {
    if (node == nullptr || plist_get_node_type(node) != PLIST_DATA) return false;
    char* raw = nullptr;
    uint64_t length = 0;
    plist_get_data_val(node, &raw, &length);
    MallocText owned(raw);
    out->assign(raw != nullptr ? raw : "", raw != nullptr ? length : 0);
    return true;
}

bool NextDictEntry(plist_t dict, plist_dict_iter iter, plist_t* key, plist_t* value) {
    *value = nullptr;
    plist_dict_next_item(dict, iter, nullptr, value);
    if (*value == nullptr) return false;
    *key = plist_dict_item_get_key(*value);
    return *key != nullptr;
}

bool PlistKeyIs(plist_t key, const char* name) {
    return plist_get_node_type(key) == PLIST_KEY && plist_key_val_compare(key, name) == 0;
}

void InsertPlistDictString(plist_t dict, const char* key, const char* value) {
    if (dict == nullptr || key == nullptr || plist_get_node_type(dict) != PLIST_DICT) return;
    plist_dict_set_item(dict, key, plist_new_string(value != nullptr ? value : ""));
}

void plist_std_free(void* text) {
    std::free(text);
}
