#include "kinds/message_summary_decoder.h"

#include <plist/plist.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "base/quarn_handles.h"
#include "kinds/message_body_decoder.h"

namespace {

// A message holds a handful of parts; more is damage, not a message.
const uint32_t kMaxParts = 64;

bool IsType(plist_t node, plist_type type) {
    return node != nullptr && plist_get_node_type(node) == type;
}

int64_t DateOf(plist_t node) {
    if (IsType(node, PLIST_UINT)) {
        uint64_t value = 0;
        plist_get_uint_val(node, &value);
        return value > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())
                   ? 0
                   : static_cast<int64_t>(value);
    }
    if (IsType(node, PLIST_REAL)) {
        double value = 0;
        plist_get_real_val(node, &value);
        // Beyond any stored date, or not a number: no date.
        if (!(std::fabs(value) < 9.0e18)) return 0;
        return static_cast<int64_t>(value);
    }
    return 0;
}

// The text of one version's "t" archive; empty when it cannot be read.
std::string TextOf(plist_t node) {
    if (!IsType(node, PLIST_DATA)) return "";
    uint64_t length = 0;
    const char* bytes = plist_get_data_ptr(node, &length);
    std::string_view text;
    if (bytes == nullptr || !MessageBodyDecoder::DecodeText(
                                std::string_view(bytes, static_cast<size_t>(length)), &text)) {
        return "";
    }
    std::string result(text);
    MessageBodyDecoder::RemoveAttachmentPlaceholders(&result);
    return result;
}

}  // namespace

bool MessageSummaryDecoder::Decode(std::string_view summary) {
    earlier_.clear();
    retracted_ = false;
    if (summary.size() < 8 || summary.size() > UINT32_MAX ||
        std::memcmp(summary.data(), "bplist00", 8) != 0) {
        return false;
    }
    plist_t raw = nullptr;
    plist_from_bin(summary.data(), static_cast<uint32_t>(summary.size()), &raw);
    PlistPtr tree(raw);
    if (!IsType(tree.get(), PLIST_DICT)) return false;
    plist_t retracted = plist_dict_get_item(tree.get(), "rp");
    retracted_ = IsType(retracted, PLIST_ARRAY) && plist_array_get_size(retracted) > 0;
    plist_t edits = plist_dict_get_item(tree.get(), "ec");
    if (!IsType(edits, PLIST_DICT)) return true;
    // Parts by number, so that a part's versions follow the part before.
    for (uint32_t part = 0; part < kMaxParts; ++part) {
        plist_t versions = plist_dict_get_item(edits, std::to_string(part).c_str());
        if (!IsType(versions, PLIST_ARRAY)) continue;
        const uint32_t count = plist_array_get_size(versions);
        for (uint32_t i = 0; i + 1 < count; ++i) {
            plist_t version = plist_array_get_item(versions, i);
            if (!IsType(version, PLIST_DICT)) continue;
            earlier_.push_back({TextOf(plist_dict_get_item(version, "t")),
                                DateOf(plist_dict_get_item(version, "d"))});
        }
    }
    return true;
}
