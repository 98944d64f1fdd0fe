// Message bodies of newer devices: the three length forms, bodies cut short at every
// byte, foreign blobs, the placeholder removal, and the inputs the fuzz target kept.
#include <dirent.h>
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "fixture/backup_builder.h"
#include "fixture/sms_fixture.h"
#include "kinds/message_body_decoder.h"

namespace {

using fixture::BodyLength;
using fixture::TypedStreamBody;

// The decoded text, or "<none>" when the body is refused.
std::string Text(std::string_view body) {
    std::string_view text;
    return MessageBodyDecoder::DecodeText(body, &text) ? std::string(text) : "<none>";
}

std::string Repeated(const std::string& piece, size_t size) {
    std::string text;
    while (text.size() < size) text += piece;
    text.resize(size);
    return text;
}

TEST(MessageBodyDecoder, EveryLengthFormGivesTheText) {
    const std::string multiByte = "Grüße, 日本語 and 👋";
    const std::string long16 = Repeated("Lange Nachricht. ", 300);
    const std::string long32 = Repeated("x", 70000);
    struct Case {
        std::string text;
        BodyLength form;
    } cases[] = {{"Hello", BodyLength::Shortest},
                 {multiByte, BodyLength::Shortest},
                 {"", BodyLength::Shortest},
                 {Repeated("a", 127), BodyLength::Shortest},
                 {Repeated("a", 128), BodyLength::Shortest},
                 {long16, BodyLength::Shortest},
                 {"Hi", BodyLength::Short16},
                 {"Hi", BodyLength::Long32},
                 {long32, BodyLength::Shortest}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.size());
        EXPECT_EQ(Text(TypedStreamBody(c.text, c.form)), c.text);
    }
}

TEST(MessageBodyDecoder, BodyCutShortAtEveryByteIsRefusedOrReadsInsideIt) {
    for (BodyLength form : {BodyLength::Shortest, BodyLength::Short16, BodyLength::Long32}) {
        const std::string text = "Bis morgen 👋";
        const std::string body = TypedStreamBody(text, form);
        const size_t end = body.find(text) + text.size();
        for (size_t cut = 0; cut < body.size(); ++cut) {
            SCOPED_TRACE(cut);
            // Up to the text's last byte the length no longer fits; after it the text is
            // whole and the attribute run that follows does not matter.
            EXPECT_EQ(Text(std::string_view(body).substr(0, cut)), cut < end ? "<none>" : text);
        }
    }
}

TEST(MessageBodyDecoder, ForeignAndMalformedBodiesAreRefused) {
    const std::string good = TypedStreamBody("Hello");
    const size_t plus = good.find("NSString") + 8 + 4;
    ASSERT_EQ(good[plus], '+');
    std::string badLengthByte = good;
    badLengthByte[plus + 1] = '\x83';
    std::string noMarker = good.substr(0, plus);
    std::string noClass = good;
    noClass.replace(good.find("NSString"), 8, "NSNumber");
    const std::string cases[] = {"",
                                 "bplist00",
                                 std::string("\x04\x0B"
                                             "streamtype",
                                             12),
                                 good.substr(1),
                                 badLengthByte,
                                 noMarker,
                                 noClass};
    for (const std::string& body : cases) EXPECT_EQ(Text(body), "<none>") << body.size();
    EXPECT_TRUE(MessageBodyDecoder::IsArchive(good));
    EXPECT_FALSE(MessageBodyDecoder::IsArchive("streamtyped"));
}

TEST(MessageBodyDecoder, PlaceholdersGoWhereverTheyStand) {
    const std::string mark = "\xEF\xBF\xBC";
    const std::pair<std::string, std::string> cases[] = {
        {mark + "Look at this", "Look at this"},
        {"Look" + mark + " here", "Look here"},
        {"Look here" + mark, "Look here"},
        {mark, ""},
        {mark + mark + "a" + mark, "a"},
        {"no placeholder", "no placeholder"},
        {"\xEF\xBF\xBD kept", "\xEF\xBF\xBD kept"},
    };
    for (const auto& [in, out] : cases) {
        std::string text = in;
        MessageBodyDecoder::RemoveAttachmentPlaceholders(&text);
        EXPECT_EQ(text, out);
    }
}

std::vector<std::string> CorpusFiles() {
    std::vector<std::string> files;
    const std::string folder = std::string(QUARN_TEST_DATA_DIR) + "/message_body_corpus/";
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            if (entry->d_name[0] != '.') files.push_back(folder + entry->d_name);
        }
        closedir(dir);
    }
    return files;
}

// The fuzz target's inputs: each decodes quietly, and a text it gives lies in the body.
TEST(MessageBodyDecoder, FuzzCorpusDecodesQuietly) {
    const std::vector<std::string> files = CorpusFiles();
    ASSERT_GE(files.size(), 10u);
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        const std::string body = fixture::ReadFile(file);
        std::string_view text;
        if (MessageBodyDecoder::DecodeText(body, &text)) {
            EXPECT_TRUE(MessageBodyDecoder::IsArchive(body));
            EXPECT_GE(text.data(), body.data());
            EXPECT_LE(text.data() + text.size(), body.data() + body.size());
        }
        std::string copy(body);
        MessageBodyDecoder::RemoveAttachmentPlaceholders(&copy);
        EXPECT_EQ(copy.find("\xEF\xBF\xBC"), std::string::npos);
    }
}

}  // namespace
