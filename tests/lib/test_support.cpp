// Support routines: file queries, big-endian numbers, date and duration texts, plist files,
// row values, text helpers and gzip inflation.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "base/big_endian_bit_converter.h"
#include "base/date_text.h"
#include "base/gz_decompress.h"
#include "base/plist_file.h"
#include "base/quarn_handles.h"
#include "base/row_value.h"
#include "base/text_util.h"
#include "base/vq_tool.h"
#include "fixture/backup_builder.h"
#include "fixture/notes_fixture.h"
#include "fixture/plist_text.h"

namespace {

using fixture::XmlText;
const char kBerlin[] = "CET-1CEST,M3.5.0,M10.5.0/3";

std::string Take(char* text) {
    std::string copy = text != nullptr ? text : "<null>";
    std::free(text);
    return copy;
}

using fixture::Gzip;

const unsigned char* Bytes(const std::string& s) {
    return reinterpret_cast<const unsigned char*>(s.data());
}

}  // namespace

TEST(ToolLibrary, FileQueries) {
    fixture::TempDir tmp;
    ASSERT_TRUE(fixture::WriteFile(tmp.Path("empty"), ""));
    ASSERT_TRUE(fixture::WriteFile(tmp.Path("five"), "12345"));
    EXPECT_EQ(VQGetFileSize(tmp.Path("missing").c_str()), 0u);
    EXPECT_EQ(VQGetFileSize(tmp.Path("empty").c_str()), 0u);
    EXPECT_EQ(VQGetFileSize(tmp.Path("five").c_str()), 5u);
    EXPECT_EQ(VQGetFileSize(nullptr), 0u);
    EXPECT_EQ(VQIsFileExists(tmp.Path("missing").c_str()), 0);
    EXPECT_NE(VQIsFileExists(tmp.Path("empty").c_str()), 0);
    EXPECT_EQ(VQIsFileExists(nullptr), 0);
    const uint16_t probe = 0x0102;
    EXPECT_EQ(VQIsLittleEndian() != 0, *reinterpret_cast<const unsigned char*>(&probe) == 0x02);
}

TEST(BigEndian, ReadsMostSignificantFirstAtOffset) {
    const unsigned char buf[] = {0xAA, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0xFF, 0xFF,
                                 0xFF, 0xFE, 0x80, 0,    0,    0,    0,    0,    0,    0};
    EXPECT_EQ(BigEndianBitConverter::ToUInt16(buf, 1), 0x0102u);
    EXPECT_EQ(BigEndianBitConverter::ToUInt32(buf, 1), 0x01020304u);
    EXPECT_EQ(BigEndianBitConverter::ToInt32(buf, 1), 0x01020304);
    EXPECT_EQ(BigEndianBitConverter::ToInt64(buf, 1), 0x0102030405060708LL);
    EXPECT_EQ(BigEndianBitConverter::ToUInt16(buf, 9), 0xFFFFu);
    EXPECT_EQ(BigEndianBitConverter::ToInt32(buf, 9), -2);
    EXPECT_EQ(BigEndianBitConverter::ToUInt32(buf, 9), 0xFFFFFFFEu);
    EXPECT_EQ(BigEndianBitConverter::ToInt64(buf, 13), INT64_MIN);
}

TEST(DateText, InstantsInLocalTimeWithDaylightSaving) {
    fixture::ScopedTimeZone zone(kBerlin);
    const long winter = static_cast<long>(fixture::Seconds2001(2020, 1, 15, 12, 0, 0));
    const long summer = static_cast<long>(fixture::Seconds2001(2020, 7, 1, 22, 30, 5));
    EXPECT_EQ(Take(Convert2001GMTtoDate(0)), "2001-01-01 01:00:00");
    EXPECT_EQ(Take(Convert2001GMTtoDate(-5)), "2001-01-01 01:00:00");
    EXPECT_EQ(Take(Convert2001GMTtoDate(winter)), "2020-01-15 13:00:00");
    EXPECT_EQ(Take(Convert2001GMTtoDate(summer)), "2020-07-02 00:30:05");
    EXPECT_EQ(Take(Convert1900GMTDate(winter + 978307200L)), "2020-01-15 13:00:00");
    EXPECT_EQ(Take(Convert1900GMTDate(summer + 978307200L)), "2020-07-02 00:30:05");
    EXPECT_EQ(Take(Convert1900GMTDate(0)), "1970-01-01 01:00:00");
}

// Instants from 1902 to 2100, steps of a few days and odd seconds, across every daylight
// saving change of the zone: the texts are the C library's own.
TEST(DateText, TextsMatchTheCLibrarysLocalTime) {
    fixture::ScopedTimeZone zone(kBerlin);
    for (long long t = -2145916800LL; t < 4102444800LL; t += 86400LL * 3 + 3607) {
        const time_t instant = static_cast<time_t>(t);
        struct tm local = {};
        localtime_r(&instant, &local);
        char expected[32];
        std::strftime(expected, sizeof expected, "%Y-%m-%d %H:%M:%S", &local);
        ASSERT_EQ(Take(Convert1900GMTDate(static_cast<long>(t))), expected) << t;
    }
}

TEST(DateText, UtcAndExtremeValues) {
    fixture::ScopedTimeZone zone("UTC0");
    EXPECT_EQ(Take(Convert2001GMTtoDate(0)), "2001-01-01 00:00:00");
    EXPECT_EQ(Take(Convert2001GMTtoDate(LONG_MIN)), "2001-01-01 00:00:00");
    EXPECT_EQ(Take(Convert2001GMTtoDate(LONG_MAX)), "9999-12-31 23:59:59");
    EXPECT_EQ(Take(Convert1900GMTDate(LONG_MAX)), "9999-12-31 23:59:59");
    EXPECT_EQ(Take(Convert1900GMTDate(LONG_MIN)), "0001-01-01 00:00:00");
    EXPECT_EQ(Take(Convert1900GMTDate(-1)), "1969-12-31 23:59:59");
}

TEST(DateText, CurrentDateIsLocalNow) {
    fixture::ScopedTimeZone zone(kBerlin);
    for (int attempt = 0; attempt < 3; ++attempt) {
        time_t before = std::time(nullptr);
        std::string text = Take(GetCurrentDate());
        if (std::time(nullptr) != before) continue;
        struct tm local = {};
        localtime_r(&before, &local);
        char expected[32];
        std::strftime(expected, sizeof expected, "%Y-%m-%d %H:%M:%S", &local);
        EXPECT_EQ(text, expected);
        return;
    }
    FAIL() << "the clock kept moving";
}

TEST(DateText, Durations) {
    struct Case {
        unsigned seconds;
        const char* text;
    } cases[] = {{0, "00:00:00"},
                 {59, "00:00:59"},
                 {3725, "01:02:05"},
                 {90000, "25:00:00"},
                 {359999, "99:59:59"},
                 {360000, "100:00:00"},
                 {UINT_MAX, "1193046:28:15"}};
    for (const Case& c : cases) EXPECT_EQ(Take(ConvertSecondsToTime(c.seconds)), c.text);
}

TEST(PlistFile, ReadsXmlAndBinaryAlike) {
    fixture::TempDir tmp;
    fixture::PlistDict dict;
    dict.SetString("Device Name", "Ann").SetBool("IsEncrypted", true).SetDate("Date", 12345);
    dict.SetDict("Lockdown", fixture::PlistDict().SetString("SerialNumber", "F17"));
    ASSERT_TRUE(fixture::WriteFile(tmp.Path("x.plist"), dict.Serialize(fixture::PlistFormat::Xml)));
    ASSERT_TRUE(
        fixture::WriteFile(tmp.Path("b.plist"), dict.Serialize(fixture::PlistFormat::Binary)));
    PlistPtr xml(ReadPlist(tmp.Path("x.plist").c_str()));
    PlistPtr bin(ReadPlist(tmp.Path("b.plist").c_str()));
    ASSERT_TRUE(xml && bin);
    EXPECT_EQ(XmlText(xml.get()), XmlText(bin.get()));
    EXPECT_EQ(XmlText(xml.get()), XmlText(dict.node()));
    EXPECT_TRUE(IsBinPlist(tmp.Path("b.plist").c_str()));
    EXPECT_FALSE(IsBinPlist(tmp.Path("x.plist").c_str()));
    EXPECT_FALSE(IsBinPlist(tmp.Path("missing").c_str()));
}

TEST(PlistFile, BadFilesGiveNull) {
    fixture::TempDir tmp;
    std::string binary =
        fixture::PlistDict().SetString("k", "v").Serialize(fixture::PlistFormat::Binary);
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"garbage", "\x01\x02 not a property list at all"},
        {"magic-only", "bplist00"},
        {"cut-binary", binary.substr(0, binary.size() - 10)},
        {"cut-xml", "<?xml version=\"1.0\"?><plist><dict><key>a</key><str"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(fixture::WriteFile(tmp.Path(c.name), c.bytes));
        PlistPtr tree(ReadPlist(tmp.Path(c.name).c_str()));
        EXPECT_FALSE(tree) << c.name;
    }
    EXPECT_EQ(ReadPlist(tmp.Path("missing").c_str()), nullptr);
    EXPECT_EQ(ReadPlist(tmp.path().c_str()), nullptr);
    EXPECT_EQ(ReadPlist(nullptr), nullptr);
}

TEST(PlistFile, InsertStringTreatsNullAsEmpty) {
    PlistPtr dict(plist_new_dict());
    InsertPlistDictString(dict.get(), "a", "x");
    InsertPlistDictString(dict.get(), "b", nullptr);
    InsertPlistDictString(dict.get(), "a", "y");
    char* a = nullptr;
    char* b = nullptr;
    plist_get_string_val(plist_dict_get_item(dict.get(), "a"), &a);
    plist_get_string_val(plist_dict_get_item(dict.get(), "b"), &b);
    EXPECT_STREQ(a, "y");
    EXPECT_STREQ(b, "");
    plist_std_free(a);
    plist_std_free(b);
    EXPECT_EQ(plist_dict_get_size(dict.get()), 2u);
}

TEST(RowValue, NullTolerantConversions) {
    EXPECT_EQ(GetEmptyStringIsNull(nullptr), "");
    EXPECT_EQ(GetEmptyStringIsNull(""), "");
    EXPECT_EQ(GetEmptyStringIsNull("Ann"), "Ann");
    struct Case {
        const char* text;
        int asInt;
        long asLong;
    } cases[] = {
        {nullptr, 0, 0},
        {"abc", 0, 0},
        {"394 ", 394, 394},
        {"12.7", 12, 12},
        {"  -42x", -42, -42},
        {"+7", 7, 7},
        {"5000000000", INT_MAX, 5000000000L},
        {"-5000000000", INT_MIN, -5000000000L},
        {"99999999999999999999", INT_MAX, LONG_MAX},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetZeroIntIsNull(c.text), c.asInt) << (c.text ? c.text : "null");
        EXPECT_EQ(GetZeroLongIsNull(c.text), c.asLong) << (c.text ? c.text : "null");
    }
}

TEST(TextUtil, PathsAndPhoneCharacters) {
    EXPECT_STREQ(GetPathSeperatorLine(), "/");
    const char* path = "a.b/c.JPG";
    EXPECT_EQ(GetFilePostfix(path), path + 5);
    EXPECT_EQ(GetFilePostfix("noext"), nullptr);
    EXPECT_EQ(GetFilePostfix(nullptr), nullptr);
    EXPECT_TRUE(IsPhoneFormat("555-1234", '-'));
    EXPECT_FALSE(IsPhoneFormat("+1 555", '-'));
    EXPECT_TRUE(IsPhoneFormat("", '-'));
    for (char c : std::string("0123456789#*+,;")) EXPECT_EQ(isNotPhoneNumberChar(c), 0) << c;
    for (char c : std::string("- ()a.")) EXPECT_EQ(isNotPhoneNumberChar(c), 1) << c;
}

TEST(TextUtil, DeleteDelims) {
    struct Case {
        const char* text;
        const char* delims;
        const char* joiner;
        const char* result;  // null: no text
    } cases[] = {
        {"  a  b ", " ", " ", "a b"},     {"555-12-34", "-", nullptr, "5551234"},
        {"---", "-", nullptr, nullptr},   {"", "-", nullptr, nullptr},
        {nullptr, "-", nullptr, nullptr}, {"(555) 12-34", "() -", "", "5551234"},
        {"a,b;c", ",;", "+", "a+b+c"},
    };
    for (const Case& c : cases) {
        char* out = DeleteDelims(c.text, c.delims, c.joiner);
        if (c.result == nullptr) {
            EXPECT_EQ(out, nullptr) << (c.text ? c.text : "null");
        } else {
            EXPECT_STREQ(out, c.result);
        }
        std::free(out);
    }
}

TEST(TextUtil, SplitWithFlagReadsLikeLines) {
    struct Case {
        const char* text;
        std::vector<std::string> pieces;
    } cases[] = {
        {"a;;b;", {"a", "", "b"}}, {"", {}},          {";", {""}},
        {"abc", {"abc"}},          {";x", {"", "x"}}, {nullptr, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> out{"kept"};
        SplitWithFlag(c.text, ';', out);
        std::vector<std::string> expected{"kept"};
        expected.insert(expected.end(), c.pieces.begin(), c.pieces.end());
        EXPECT_EQ(out, expected) << (c.text ? c.text : "null");
    }
}

TEST(GZDecompress, InflatesAndCutsAtCapacity) {
    std::string text;
    for (int i = 0; i < 500; ++i) text += "note line " + std::to_string(i) + "\n";
    const std::string gz = Gzip(text);

    std::vector<unsigned char> out(text.size() + 100, 0xEE);
    size_t length = out.size();
    ASSERT_EQ(GZDecompress(Bytes(gz), gz.size(), out.data(), &length), 0);
    EXPECT_EQ(std::string(out.begin(), out.begin() + length), text);
    EXPECT_EQ(out[length], 0xEE);

    std::vector<unsigned char> small(100, 0xEE);
    length = small.size();
    ASSERT_EQ(GZDecompress(Bytes(gz), gz.size(), small.data(), &length), 0);
    EXPECT_EQ(length, small.size());
    EXPECT_EQ(std::string(small.begin(), small.end()), text.substr(0, 100));
}

TEST(GZDecompress, RejectsWhatIsNotIntactGzip) {
    const std::string text = "hello, gzip";
    std::string badTrailer = Gzip(text);
    badTrailer[badTrailer.size() - 6] ^= 0x55;  // inside the CRC
    const std::string cases[] = {
        std::string("0123456789"),
        Gzip(text, 15),  // zlib wrapper
        badTrailer,
    };
    for (const std::string& input : cases) {
        std::vector<unsigned char> out(64);
        size_t length = out.size();
        EXPECT_EQ(GZDecompress(Bytes(input), input.size(), out.data(), &length), -1);
        EXPECT_EQ(length, out.size());
    }
}

TEST(GZDecompress, EmptyInputOrCapacityGivesNothing) {
    const std::string gz = Gzip("abc");
    unsigned char out[8];
    size_t length = 0;
    EXPECT_EQ(GZDecompress(Bytes(gz), gz.size(), out, &length), 0);
    EXPECT_EQ(length, 0u);
    length = sizeof out;
    EXPECT_EQ(GZDecompress(Bytes(gz), 0, out, &length), 0);
    EXPECT_EQ(length, 0u);
}
