/*
 * libFuzzer target for the note-document reader. Each input is tried twice: as a gzip
 * body as the note store keeps it (inflated whole, up to the 64 MiB limit) and as an
 * already inflated document. Whatever comes out must be a text the document holds: the
 * decoded field lies inside the document, and the fallback never reads past its end.
 */
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "kinds/note_body_decoder.h"

namespace {

void CheckDocument(std::string_view document) {
    std::string_view decoded;
    if (NoteBodyDecoder::DecodeText(document, &decoded)) {
        if (decoded.data() < document.data() ||
            decoded.data() + decoded.size() > document.data() + document.size()) {
            abort();
        }
    }
    std::string text;
    bool valid = NoteBodyDecoder::ExtractText(document, &text);
    if (valid != NoteBodyDecoder::IsValidUtf8(text)) abort();
    if (text.size() > document.size()) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    CheckDocument(input);
    std::string inflated;
    if (NoteBodyDecoder::Inflate(data, size, &inflated)) {
        if (inflated.empty() || inflated.size() > NoteBodyDecoder::kMaxInflatedSize) abort();
        CheckDocument(inflated);
    }
    return 0;
}
