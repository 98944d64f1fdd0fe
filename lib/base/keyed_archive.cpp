#include "base/keyed_archive.h"

#include <cstring>

#include "base/plist_file.h"

namespace {

// An object that refers to another object that refers on, three steps, is more than any
// archiver writes; longer chains (or cycles) are damage.
const int kMaxReferenceSteps = 3;

}  // namespace

bool KeyedArchive::Parse(const char* data, size_t size) {
    tree_.reset();
    objects_ = nullptr;
    root_ = nullptr;
    if (data == nullptr || size < 8 || size > UINT32_MAX) return false;
    plist_t tree = nullptr;
    if (std::memcmp(data, "bplist00", 8) == 0) {
        plist_from_bin(data, static_cast<uint32_t>(size), &tree);
    } else {
        plist_from_xml(data, static_cast<uint32_t>(size), &tree);
    }
    tree_.reset(tree);
    if (tree == nullptr || plist_get_node_type(tree) != PLIST_DICT) return false;
    objects_ = plist_dict_get_item(tree, "$objects");
    plist_t top = plist_dict_get_item(tree, "$top");
    if (objects_ == nullptr || plist_get_node_type(objects_) != PLIST_ARRAY || top == nullptr ||
        plist_get_node_type(top) != PLIST_DICT) {
        objects_ = nullptr;
        return false;
    }
    root_ = Resolve(plist_dict_get_item(top, "root"));
    if (root_ == nullptr || plist_get_node_type(root_) != PLIST_DICT) {
        root_ = nullptr;
        return false;
    }
    return true;
}

plist_t KeyedArchive::Resolve(plist_t node) const {
    for (int step = 0; node != nullptr && plist_get_node_type(node) == PLIST_UID; ++step) {
        if (step == kMaxReferenceSteps) return nullptr;
        uint64_t index = 0;
        plist_get_uid_val(node, &index);
        if (index >= plist_array_get_size(objects_)) return nullptr;
        node = plist_array_get_item(objects_, static_cast<uint32_t>(index));
    }
    return node;
}

plist_t KeyedArchive::RootValue(const char* key) const {
    if (root_ == nullptr || key == nullptr) return nullptr;
    return Resolve(plist_dict_get_item(root_, key));
}

bool KeyedArchive::GetInteger(const char* key, uint64_t& value) const {
    plist_t node = RootValue(key);
    if (node == nullptr || plist_get_node_type(node) != PLIST_UINT) return false;
    plist_get_uint_val(node, &value);
    return true;
}

bool KeyedArchive::GetData(const char* key, std::string& bytes) const {
    plist_t node = RootValue(key);
    if (node != nullptr && plist_get_node_type(node) == PLIST_DICT) {
        node = Resolve(plist_dict_get_item(node, "NS.data"));
    }
    return PlistDataBytes(node, &bytes);
}
