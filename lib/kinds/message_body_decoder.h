/*
 * Text of a message from its attributedBody column. Newer devices leave message.text
 * empty and keep the text in a typedstream archive of an attributed string; its text is
 * the archive's first NSString: after that class name, the first '+' is followed by a
 * length (one byte below 0x80, or 0x81 and 16 bits, or 0x82 and 32 bits, little-endian)
 * and that many UTF-8 bytes. Bodies are a few hundred bytes; every length is checked
 * against the bytes that remain, so a damaged body yields no text and nothing else.
 */
#ifndef QUARN_MESSAGE_BODY_DECODER_H
#define QUARN_MESSAGE_BODY_DECODER_H

#include <cstddef>
#include <string>
#include <string_view>

class MessageBodyDecoder {
  public:
    // True when body begins with the typedstream signature 0x04 0x0B "streamtyped".
    static bool IsArchive(std::string_view body);

    // Sets *text to the archive's first string (a view into body) and returns true; false
    // when body is not an archive or its string cannot be read (*text untouched).
    static bool DecodeText(std::string_view body, std::string_view* text);

    // Removes every U+FFFC, the placeholder a device puts where an attachment sits.
    static void RemoveAttachmentPlaceholders(std::string* text);
};

#endif
