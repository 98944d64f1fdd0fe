/*
 * libFuzzer target for the message-body reader. Each input is an attributedBody blob as
 * the message database holds it. A text that comes out must lie inside the blob, and the
 * placeholder removal must leave no placeholder and never grow the text.
 */
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "kinds/message_body_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view body(reinterpret_cast<const char*>(data), size);
    std::string_view text;
    if (MessageBodyDecoder::DecodeText(body, &text)) {
        if (!MessageBodyDecoder::IsArchive(body)) abort();
        if (text.data() < body.data() || text.data() + text.size() > body.data() + body.size()) {
            abort();
        }
    }
    std::string copy(text.empty() ? body : text);
    const size_t before = copy.size();
    MessageBodyDecoder::RemoveAttachmentPlaceholders(&copy);
    if (copy.size() > before || copy.find("\xEF\xBF\xBC") != std::string::npos) abort();
    return 0;
}
