/*
 * Plain text of a note from the note store's body blobs. A body is a gzip stream holding
 * the note's serialized document, a protocol-buffer message; the text is the string field
 * 2 of the message in field 3 of the message in field 2 of the document. Bodies are
 * inflated whole, up to 64 MiB, so long notes come out complete; a document that does not
 * decode that way falls back to the store's fixed layout (text from byte 14 up to the
 * first 0x1A). Every tag and length is checked against the bytes that remain.
 */
#ifndef QUARN_NOTE_BODY_DECODER_H
#define QUARN_NOTE_BODY_DECODER_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class NoteBodyDecoder {
  public:
    static constexpr size_t kMaxInflatedSize = size_t{64} << 20;

    // Inflates the whole gzip stream in data into *out (replacing its contents). A stream
    // cut short gives what it held up to the cut. Returns false, with *out unspecified, for
    // input that is not gzip or is damaged, that inflates to nothing, or to more than
    // kMaxInflatedSize bytes.
    static bool Inflate(const unsigned char* data, size_t size, std::string* out);

    // Sets *text to the note's text in an inflated document: the decoded field when the
    // document reads as the message described above, otherwise FixedOffsetText. Returns
    // false when that text is not valid UTF-8 (a document of garbage, not a note).
    static bool ExtractText(std::string_view document, std::string* text);

    // Sets *text to the string field 2/3/2 and returns true when every level parses to
    // its end and holds the field; false otherwise (*text untouched).
    static bool DecodeText(std::string_view document, std::string_view* text);

    // The fixed layout: bytes from offset 14 up to the first 0x1A or zero byte after it,
    // or to the end; empty when the document has 14 bytes or fewer.
    static std::string FixedOffsetText(std::string_view document);

    // True when text is well-formed UTF-8 (no overlong forms, surrogates or values
    // beyond U+10FFFF).
    static bool IsValidUtf8(std::string_view text);

  private:
    static bool FindLengthDelimited(std::string_view message, uint64_t field,
                                    std::string_view* value);
};

#endif
