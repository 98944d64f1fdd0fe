// Note documents of the note store: whole-body inflation with its limit, the document
// decoder against the fixed layout, and damaged or foreign input.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "fixture/notes_fixture.h"
#include "kinds/note_body_decoder.h"

namespace {

using fixture::Gzip;
using fixture::NoteDocument;

std::string InflateAll(const std::string& gzip) {
    std::string out;
    EXPECT_TRUE(NoteBodyDecoder::Inflate(reinterpret_cast<const unsigned char*>(gzip.data()),
                                         gzip.size(), &out));
    return out;
}

// The text ExtractText gives, or "<refused>" when it refuses the document.
std::string Text(std::string_view document) {
    std::string text;
    return NoteBodyDecoder::ExtractText(document, &text) ? text : "<refused>";
}

bool Inflates(const std::string& bytes) {
    std::string out;
    return NoteBodyDecoder::Inflate(reinterpret_cast<const unsigned char*>(bytes.data()),
                                    bytes.size(), &out);
}

TEST(NoteBodyDecoder, ShortNoteReadsTheSameByDocumentAndByFixedLayout) {
    std::string document = NoteDocument("Shopping\nMilk, eggs");
    std::string_view decoded;
    ASSERT_TRUE(NoteBodyDecoder::DecodeText(document, &decoded));
    EXPECT_EQ(decoded, "Shopping\nMilk, eggs");
    EXPECT_EQ(NoteBodyDecoder::FixedOffsetText(document), "Shopping\nMilk, eggs");
    EXPECT_EQ(Text(InflateAll(Gzip(document))), "Shopping\nMilk, eggs");
}

TEST(NoteBodyDecoder, LongNoteComesOutWhole) {
    std::string text;
    for (int i = 0; text.size() < 10000; ++i) text += "Line " + std::to_string(i) + " of a note\n";
    text.resize(10000);
    std::string inflated = InflateAll(Gzip(NoteDocument(text)));
    EXPECT_EQ(Text(inflated), text);
    // The fixed layout puts a length byte in front of any text of 128 bytes or more.
    EXPECT_NE(NoteBodyDecoder::FixedOffsetText(inflated), text);
}

TEST(NoteBodyDecoder, MultiByteTextIsKeptByteForByte) {
    const std::string text =
        "Einkauf: Äpfel, Brötchen \xE2\x82\xAC 3 \xF0\x9F\x8D\x8E Заметка 笔记";
    EXPECT_EQ(Text(InflateAll(Gzip(NoteDocument(text)))), text);
    std::string longText;
    while (longText.size() < 3000) longText += text + "\n";
    EXPECT_EQ(Text(InflateAll(Gzip(NoteDocument(longText)))), longText);
}

TEST(NoteBodyDecoder, EmptyNoteGivesEmptyText) {
    EXPECT_EQ(Text(NoteDocument("")), "");
}

TEST(NoteBodyDecoder, FixedLayoutCutsAtTheFirstMarkerOrZeroByte) {
    std::string forty(40, 'a');
    forty[20] = '\x1A';
    EXPECT_EQ(NoteBodyDecoder::FixedOffsetText(forty), std::string(6, 'a'));
    EXPECT_EQ(NoteBodyDecoder::FixedOffsetText(std::string(40, 'b')), std::string(26, 'b'));
    std::string withZero(40, 'c');
    withZero[17] = '\0';
    EXPECT_EQ(NoteBodyDecoder::FixedOffsetText(withZero), "ccc");
    EXPECT_EQ(NoteBodyDecoder::FixedOffsetText(std::string(14, 'd')), "");
    EXPECT_EQ(NoteBodyDecoder::FixedOffsetText(""), "");
}

TEST(NoteBodyDecoder, DocumentsThatDoNotDecodeFallBackToTheFixedLayout) {
    std::string document = NoteDocument("Hello");
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"cut in the middle", document.substr(0, document.size() / 2)},
        {"trailing partial tag", document + "\x80"},
        {"group wire type", document + "\x0B"},
        {"field number zero", document + std::string("\x02\x00", 2)},
        {"length past the end", std::string("\x08\x00\x12\xFF\x7F", 5) + "short"},
        {"over-long varint", std::string("\x08\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x7F", 11)},
        {"no field 2", std::string("\x08\x00\x18\x01", 4)},
        {"plain text", std::string("This is not a serialized document at all, just text")},
    };
    for (const auto& c : cases) {
        std::string_view text;
        EXPECT_FALSE(NoteBodyDecoder::DecodeText(c.bytes, &text)) << c.what;
        EXPECT_EQ(Text(c.bytes), NoteBodyDecoder::FixedOffsetText(c.bytes)) << c.what;
    }
}

TEST(NoteBodyDecoder, GarbageIsNoText) {
    std::string garbage(300, '\0');
    for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<char>(0x80 + i * 7);
    EXPECT_EQ(Text(garbage), "<refused>");
    const struct {
        const char* bytes;
        bool valid;
    } texts[] = {
        {"plain", true},
        {"\xC3\xA4", true},
        {"\xF0\x9F\x8D\x8E", true},
        {"\xC3", false},
        {"\xC0\xAF", false},
        {"\xED\xA0\x80", false},
        {"\xF4\x90\x80\x80", false},
        {"\xE2\x82", false},
        {"\xFF", false},
    };
    for (const auto& t : texts)
        EXPECT_EQ(NoteBodyDecoder::IsValidUtf8(t.bytes), t.valid) << t.bytes;
}

TEST(NoteBodyDecoder, InflateRefusesWhatIsNotAGzipStream) {
    std::string gzip = Gzip("some note document bytes");
    std::string corrupt = gzip;
    corrupt[12] ^= 0x55;
    std::string badTrailer = gzip;
    badTrailer[badTrailer.size() - 6] ^= 0x01;
    EXPECT_FALSE(Inflates(""));
    EXPECT_FALSE(Inflates("0123456789"));
    EXPECT_FALSE(Inflates(std::string("\x1F\x8B\x08\x00", 4) + std::string(40, '\xFF')));
    EXPECT_FALSE(Inflates(corrupt));
    EXPECT_FALSE(Inflates(badTrailer));
    EXPECT_FALSE(Inflates(Gzip("")));  // inflates to nothing
}

TEST(NoteBodyDecoder, InflateKeepsWhatACutStreamHeld) {
    std::string text(5000, 'x');
    std::string gzip = Gzip(text);
    std::string out;
    ASSERT_TRUE(NoteBodyDecoder::Inflate(reinterpret_cast<const unsigned char*>(gzip.data()),
                                         gzip.size() - 8, &out));
    EXPECT_EQ(out, text);  // only the trailer is missing
    std::string trailing = gzip + "garbage after the stream";
    ASSERT_TRUE(NoteBodyDecoder::Inflate(reinterpret_cast<const unsigned char*>(trailing.data()),
                                         trailing.size(), &out));
    EXPECT_EQ(out, text);
}

TEST(NoteBodyDecoder, InflateRefusesMoreThanTheLimit) {
    std::string atLimit(NoteBodyDecoder::kMaxInflatedSize, '\0');
    std::string out;
    std::string gzip = Gzip(atLimit);
    EXPECT_TRUE(NoteBodyDecoder::Inflate(reinterpret_cast<const unsigned char*>(gzip.data()),
                                         gzip.size(), &out));
    EXPECT_EQ(out.size(), NoteBodyDecoder::kMaxInflatedSize);
    atLimit.push_back('\0');
    EXPECT_FALSE(Inflates(Gzip(atLimit)));
}

}  // namespace
