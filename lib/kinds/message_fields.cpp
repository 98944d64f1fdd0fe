#include "kinds/message_fields.h"

#include <cctype>

#include "base/date_text.h"
#include "base/row_value.h"
#include "kinds/kind.h"
#include "kinds/message_body_decoder.h"

namespace {

// No date in seconds comes near this bound (it lies beyond the year 5000), so anything
// above it is nanoseconds.
const int64_t kNanosecondThreshold = 100000000000LL;
const int64_t kNanosecondsPerSecond = 1000000000LL;

}  // namespace

std::string MessageFields::Date2001(int64_t stamp) {
    if (stamp > kNanosecondThreshold) stamp /= kNanosecondsPerSecond;
    return Kind::TakeText(Convert2001GMTtoDate(stamp));
}

std::string MessageFields::Date2001(const char* text) {
    return Date2001(GetZeroLongIsNull(text));
}

std::string MessageFields::PhoneOf(const std::string& address) {
    std::string phone;
    phone.reserve(address.size());
    for (char c : address) {
        if (c != '-' && !isspace(static_cast<unsigned char>(c))) phone.push_back(c);
    }
    return phone;
}

std::string MessageFields::Text(const char* text) {
    std::string result = GetEmptyStringIsNull(text);
    MessageBodyDecoder::RemoveAttachmentPlaceholders(&result);
    return result;
}
