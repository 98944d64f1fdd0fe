// The command-line tool's writers on their own: CSV quoting (RFC 4180), vCard escaping and
// folding (RFC 6350, RFC 6868), iCalendar through libical, and the streamed JSON array,
// each read back by a strict reader.

#include <gtest/gtest.h>
#include <libical/ical.h>
#include <plist/plist.h>

#include <ctime>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "cli/csv_writer.h"
#include "cli/ical_writer.h"
#include "cli/json_list_writer.h"
#include "cli/vcard_writer.h"
#include "fixture/backup_builder.h"
#include "fixture/hostile_plist.h"
#include "strict_csv_reader.h"
#include "strict_vcard_reader.h"

namespace {

// Texts that break careless writers: separators, quotes, every line break, blanks at the
// ends, backslashes, and text in three scripts.
const std::vector<std::string> kHardTexts = {
    "",
    "plain",
    "Lee, Ann",
    "say \"hi\"",
    "two\nlines",
    "windows\r\nline",
    "lone\rreturn",
    " padded ",
    "semi;colon\\back",
    "Zoë Ñúñez — 日本語のメモ — Привет",
    "\"",
    ",,,",
};

}  // namespace

TEST(CsvWriter, QuotesOnlyWhatNeedsIt) {
    struct Case {
        const char* text;
        const char* field;
    };
    const Case cases[] = {
        {"plain", "plain"},   {"", ""},
        {"a,b", "\"a,b\""},   {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"a\nb", "\"a\nb\""}, {"a\r\nb", "\"a\r\nb\""},
        {" x", "\" x\""},     {"日本語", "日本語"},
    };
    for (const Case& c : cases) EXPECT_EQ(CsvWriter::Field(c.text), c.field) << c.text;
}

TEST(CsvWriter, EveryHardTextReadsBackExactly) {
    std::ostringstream out;
    CsvWriter writer(out);
    writer.WriteRow({"id", "text"});
    for (size_t i = 0; i < kHardTexts.size(); ++i)
        writer.WriteRow({std::to_string(i), kHardTexts[i]});
    std::vector<StrictCsvReader::Row> rows;
    std::string error;
    ASSERT_TRUE(StrictCsvReader::Read(out.str(), &rows, &error)) << error;
    ASSERT_EQ(rows.size(), kHardTexts.size() + 1);
    EXPECT_EQ(rows[0], (StrictCsvReader::Row{"id", "text"}));
    for (size_t i = 0; i < kHardTexts.size(); ++i) {
        EXPECT_EQ(rows[i + 1], (StrictCsvReader::Row{std::to_string(i), kHardTexts[i]}));
    }
}

TEST(VcardWriter, EscapesValuesAndParameters) {
    EXPECT_EQ(VcardWriter::EscapeValue("a,b;c\\d\ne\r\nf"), "a\\,b\\;c\\\\d\\ne\\nf");
    EXPECT_EQ(VcardWriter::ParameterValue("Mobile"), "Mobile");
    EXPECT_EQ(VcardWriter::ParameterValue("a:b"), "\"a:b\"");
    EXPECT_EQ(VcardWriter::ParameterValue("say \"hi\"^\n"), "say ^'hi^'^^^n");
}

TEST(VcardWriter, FoldsAt75OctetsWithoutSplittingCharacters) {
    for (const std::string& unit :
         {std::string("a"), std::string("ü"), std::string("日"), std::string("😀")}) {
        std::string line = "NOTE:";
        while (line.size() < 400) line += unit;
        const std::string folded = VcardWriter::Fold(line);
        std::string joined;
        size_t start = 0;
        while (start < folded.size()) {
            const size_t end = folded.find("\r\n", start);
            ASSERT_NE(end, std::string::npos);
            std::string piece = folded.substr(start, end - start);
            EXPECT_LE(piece.size(), 75u);
            if (start > 0) {
                ASSERT_EQ(piece[0], ' ');
                piece.erase(0, 1);
                // A continuation never starts inside a character.
                EXPECT_NE(static_cast<unsigned char>(piece[0]) & 0xC0, 0x80) << unit;
            }
            joined += piece;
            start = end + 2;
        }
        EXPECT_EQ(joined, line);
    }
    EXPECT_EQ(VcardWriter::Fold("FN:short"), "FN:short\r\n");
}

TEST(VcardWriter, CardsReadBackWithEveryHardText) {
    std::ostringstream out;
    VcardWriter writer(out);
    for (const std::string& text : kHardTexts) {
        writer.Begin();
        writer.Property("FN", {}, text);
        writer.StructuredProperty("ORG", {text, "Dept; one"});
        writer.Property("TEL", {{"TYPE", "cell"}, {"X-LABEL", text}}, text + std::string(80, 'x'));
        writer.End();
    }
    std::vector<StrictVcardReader::Card> cards;
    std::string error;
    ASSERT_TRUE(StrictVcardReader::Read(out.str(), &cards, &error)) << error;
    ASSERT_EQ(cards.size(), kHardTexts.size());
    for (size_t i = 0; i < cards.size(); ++i) {
        // Line breaks of every kind come back as "\n", as the format has only that one.
        std::string text = kHardTexts[i];
        for (size_t at; (at = text.find("\r\n")) != std::string::npos;) text.replace(at, 2, "\n");
        for (char& c : text) c = c == '\r' ? '\n' : c;
        const StrictVcardReader::Card& card = cards[i];
        ASSERT_EQ(card.size(), 4u);
        EXPECT_EQ(card[1].name, "FN");
        EXPECT_EQ(card[1].components, std::vector<std::string>{text});
        EXPECT_EQ(card[2].components, (std::vector<std::string>{text, "Dept; one"}));
        EXPECT_EQ(card[3].parameters[1].second, text);
        EXPECT_EQ(card[3].components, std::vector<std::string>{text + std::string(80, 'x')});
    }
}

TEST(IcalWriter, EventsAndTodosReadBackThroughLibical) {
    fixture::ScopedTimeZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
    IcalWriter::Entry event;
    event.uid = "event-1@test";
    event.title = "Dinner, \"late\"; bring wine\nand cheese";
    event.location = "Café Zoë, Köln";
    event.description = "日本語のメモ";
    event.url = "https://example.org/a?b=c;d";
    event.start = "2024-07-01 19:30:00";
    event.end = "2024-07-01 22:00:00";
    event.timeZone = "Europe/Berlin";
    IcalWriter::Entry holiday;
    holiday.uid = "event-2@test";
    holiday.title = "Holiday";
    holiday.start = "2024-12-24 00:00:00";
    holiday.end = "2024-12-26 00:00:00";
    holiday.allDay = true;
    IcalWriter::Entry todo;
    todo.uid = "todo-1@test";
    todo.title = "Pay rent";
    todo.start = "2024-01-15 09:00:00";
    todo.completed = true;

    std::ostringstream out;
    IcalWriter writer(out);
    writer.Begin();
    writer.Event(event);
    writer.Event(holiday);
    writer.Todo(todo);
    writer.End();

    icalcomponent* calendar = icalparser_parse_string(out.str().c_str());
    ASSERT_NE(calendar, nullptr);
    ASSERT_EQ(icalcomponent_isa(calendar), ICAL_VCALENDAR_COMPONENT);
    EXPECT_EQ(icalcomponent_count_errors(calendar), 0);
    icalcomponent* first = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT);
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(icalcomponent_get_summary(first), event.title.c_str());
    EXPECT_STREQ(icalcomponent_get_location(first), event.location.c_str());
    EXPECT_STREQ(icalcomponent_get_description(first), event.description.c_str());
    EXPECT_STREQ(icalcomponent_get_uid(first), "event-1@test");
    // 19:30 summer time in Berlin is 17:30 UTC.
    const icaltimetype start = icalcomponent_get_dtstart(first);
    EXPECT_TRUE(icaltime_is_utc(start));
    EXPECT_EQ(start.hour, 17);
    EXPECT_EQ(start.minute, 30);
    EXPECT_EQ(icalcomponent_get_dtend(first).hour, 20);

    icalcomponent* second = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT);
    ASSERT_NE(second, nullptr);
    const icaltimetype day = icalcomponent_get_dtstart(second);
    EXPECT_TRUE(day.is_date);
    EXPECT_EQ(day.month, 12);
    EXPECT_EQ(day.day, 24);

    icalcomponent* reminder = icalcomponent_get_first_component(calendar, ICAL_VTODO_COMPONENT);
    ASSERT_NE(reminder, nullptr);
    EXPECT_STREQ(icalcomponent_get_summary(reminder), "Pay rent");
    EXPECT_EQ(icalcomponent_get_status(reminder), ICAL_STATUS_COMPLETED);
    icalcomponent_free(calendar);
}

TEST(JsonListWriter, StreamsOneObjectPerElementWithTheListsKeys) {
    plist_t first = plist_new_dict();
    plist_dict_set_item(first, "text", plist_new_string("Zoë, \"hi\"\n"));
    plist_dict_set_item(first, "type", plist_new_uint(1));
    plist_dict_set_item(first, "path", plist_new_string("/tmp/plain-copy"));
    plist_t messages = plist_new_array();
    plist_t message = plist_new_dict();
    plist_dict_set_item(message, "ok", plist_new_bool(1));
    plist_array_append_item(messages, message);
    plist_dict_set_item(first, "message", messages);
    plist_dict_set_item(first, "blob", plist_new_data("\x01\x02\x03\xff", 4));

    std::ostringstream out;
    JsonListWriter writer(out, {"path"});
    writer.Begin();
    writer.Element(first);
    writer.Element(first);
    writer.End();
    plist_free(first);

    const nlohmann::json parsed = nlohmann::json::parse(out.str());
    ASSERT_TRUE(parsed.is_array());
    ASSERT_EQ(parsed.size(), 2u);
    EXPECT_EQ(parsed[0]["text"], "Zoë, \"hi\"\n");
    EXPECT_EQ(parsed[0]["type"], 1);
    EXPECT_FALSE(parsed[0].contains("path"));
    EXPECT_EQ(parsed[0]["message"][0]["ok"], true);
    EXPECT_EQ(parsed[0]["blob"], "AQID/w==");

    std::ostringstream empty;
    JsonListWriter none(empty);
    none.Begin();
    none.End();
    EXPECT_EQ(nlohmann::json::parse(empty.str()), nlohmann::json::array());
}

// A text holding U+0000 ends there, as the program's records and the library's own readers
// take it, instead of carrying the NUL and what follows into the JSON.
TEST(JsonListWriter, TextHoldingUPlus0000EndsThere) {
    fixture::PlistDict dict;
    dict.SetString("text", std::string("Ann") + fixture::kNul + "hidden");
    const std::string bytes = fixture::WithUtf16Nul(dict.Serialize(fixture::PlistFormat::Binary));
    plist_t parsed = nullptr;
    plist_from_bin(bytes.data(), static_cast<uint32_t>(bytes.size()), &parsed);
    ASSERT_NE(parsed, nullptr);

    std::ostringstream out;
    JsonListWriter writer(out);
    writer.Begin();
    writer.Element(parsed);
    writer.End();
    plist_free(parsed);
    EXPECT_EQ(nlohmann::json::parse(out.str())[0]["text"], "Ann");
}
