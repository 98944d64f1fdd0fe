/*
 * One content list written out in one of the dump formats, element by element as the list
 * is walked, so the output costs one record of memory beyond the list: JSON with the
 * list's own keys, CSV with the kind table's keys as columns (one row per record; for a
 * kind whose records hold a list of items with keys of their own, such as the messages of
 * a conversation, one row per item after its record's own keys), vCard 4.0 for contacts and
 * iCalendar for calendar events and reminders. A deleted item says where it was found and,
 * where known, when it was deleted: "deleted_from" and "deleted_date" in JSON and CSV,
 * X-KELVANE-DELETED-FROM and X-KELVANE-DELETED-DATE in vCard and iCalendar.
 */
#ifndef KELVANE_CONTENT_LIST_DUMPER_H
#define KELVANE_CONTENT_LIST_DUMPER_H

#include <plist/plist.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "cli/date_zone.h"

class CsvWriter;
class IcalWriter;
class JsonListWriter;
class VcardWriter;
struct KindDescriptor;
struct KindKey;

class ContentListDumper {
  public:
    enum class Format { Json, Csv, Vcard, Ical };

    // How a list is written beyond its format.
    struct Options {
        // Leave out the "path" key (a protected backup's plaintext copies are gone when the
        // tool ends).
        bool withoutPath = false;
        // CSV cells that would read as formulas are written as they are.
        bool csvRaw = false;
        // JSON and CSV: the zone of the dates; iCalendar: UTC instead of each item's zone
        // when it is UTC.
        DateZone zone{false, ""};
        // The backup's identifier, part of every iCalendar UID.
        std::string backupId;
        // JSON: an object to wrap the records in (they go under "records"); null for
        // the plain array.
        nlohmann::ordered_json envelope;
        // The list may hold deleted items: every JSON record has "deleted_from" ("" for a
        // live one), and CSV ends each row with the columns deleted_from and deleted_date.
        bool deletedKeys = false;
    };

    // The --format names, in the order --help gives them.
    static std::vector<std::string> FormatNames();
    // The format of a --format name; false for an unknown name.
    static bool ParseFormat(const std::string& name, Format* format);
    // Whether the kind can be written in the format (vCard: contacts; iCalendar: calendar
    // and reminders; JSON and CSV: every kind).
    static bool Supports(const KindDescriptor& kind, Format format);

    // Writes list (an array of dictionaries; null counts as empty). Its texts are first
    // repaired in place to well-formed UTF-8, so every format decodes. In JSON and CSV a
    // date key K holds the date of its companion "K_iso" in the options' zone (see
    // DateZone), and the companion itself is not written. JSON records have the shape of
    // RecordSchema.
    static void Write(const KindDescriptor& kind, plist_t list, Format format,
                      const Options& options, std::ostream& out);

    // The same output record by record, for a list that is never whole: Begin, then
    // Record for each dictionary of the list in order (index: its place in the list),
    // which it repairs and rewrites in place as Write does, then End. options and out
    // must outlive the dumper.
    ContentListDumper(const KindDescriptor& kind, Format format, const Options& options,
                      std::ostream& out);
    ~ContentListDumper();
    ContentListDumper(const ContentListDumper&) = delete;
    ContentListDumper& operator=(const ContentListDumper&) = delete;
    void Begin();
    void Record(plist_t dict, uint32_t index);
    void End();

  private:
    void BeginJson();
    void JsonRecord(plist_t dict);
    void BeginCsv();
    void CsvRecord(plist_t dict);
    // row with the deleted_from and deleted_date cells of dict after it, when the list
    // may hold deleted items.
    std::vector<std::string> DeletedCells(std::vector<std::string> row, plist_t dict) const;
    void IcalRecord(plist_t dict, uint32_t index);

    const KindDescriptor& kind_;
    const Format format_;
    const Options& options_;
    std::ostream& out_;
    std::unique_ptr<JsonListWriter> json_;
    std::unique_ptr<CsvWriter> csv_;
    std::unique_ptr<VcardWriter> vcard_;
    std::unique_ptr<IcalWriter> ical_;
    // CSV: the key whose items each get a row of their own, if the kind has one.
    const KindKey* itemList_ = nullptr;
};

#endif
