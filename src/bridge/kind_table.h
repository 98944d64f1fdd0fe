/*
 * The content kinds in one place: for each kind its content type, its names (the tree
 * label, a catalogue text, and the command-line name), the keys of its content list with
 * their node types, how a record is made from one dictionary, the grid columns, the report
 * columns or the files it exports, and the order the load asks for the kinds. The Device
 * slots, the load, the screens, the export and the command-line tool all read this table,
 * so a kind, a key or a column is added here once.
 *
 * The descriptors are plain data and functions over records and plist nodes; nothing here
 * needs the windows.
 */
#ifndef KELVANE_KIND_TABLE_H
#define KELVANE_KIND_TABLE_H

#include <plist/plist.h>
#include <wx/string.h>

#include <cstddef>

#include "base/vq_base.h"
#include "bridge/record_list.h"
#include "service/service.h"

class DataWords;

// One key of a content list's dictionaries.
struct KindKey {
    const char* name;  // null: any label (the entries of one contact property)
    plist_type type;
    // Stores the node (possibly null or of another type) into the record; null for keys the
    // library writes and the program does not show.
    void (*read)(plist_t node, VqBase& record);
    // For an array of dictionaries: the keys of each element.
    const KindKey* elements;
    size_t elementCount;
};

// The text of one cell taken from one record.
typedef wxString (*CellText)(const VqBase& record);
// The text of one cell on the line-th extra report line of a record.
typedef wxString (*LineText)(const VqBase& record, size_t line);

// The text of one cell whose record texts hold data words, in the words' language.
typedef wxString (*WordsText)(const VqBase& record, const DataWords& words);

// How the cells of a column compare when the user sorts by it. Dates are the library's
// "YYYY-MM-DD hh:mm:ss" texts; durations "h:mm:ss" with any number of hours; sizes the
// display form of a byte count ("1.5 MB").
enum class ColumnOrder { kText, kNumber, kDate, kDuration, kSize };

struct GridColumn {
    const char* title;  // catalogue text; "." is a hidden column that is never translated
    int width;          // pixels, in proportion to the other columns' widths
    CellText text;      // null: the running number
    ColumnOrder order = ColumnOrder::kText;  // the running number always sorts as a number
    bool dataWords = false;                  // the whole cell is a data word (DataWords)
    WordsText wordsText = nullptr;           // set: the cell's text, with its data words
    // Set: when it holds for a record, its cell shows the padlock in front of the text.
    bool (*locked)(const VqBase& record) = nullptr;
};

struct ReportColumn {
    const char* title;              // catalogue text
    CellText text;                  // null: the running number
    LineText line;                  // the cell on the record's extra lines; null leaves it empty
    bool dataWords = false;         // the cells, on every line, are data words
    WordsText wordsText = nullptr;  // set: the record's own cell, with its data words
};

struct KindDescriptor {
    iDeviceContentType type;
    const char* label;        // tree label, catalogue text
    const char* commandName;  // the kind's name on the command line
    const char* icon;         // theme archive entry of the tree icon
    bool picture;             // shown as a picture grid, exported as files

    const KindKey* keys;
    size_t keyCount;
    VqBase* (*create)();  // a new empty record of the kind's class

    const GridColumn* gridColumns;  // none for picture kinds
    int gridColumnCount;

    const ReportColumn* reportColumns;  // none for kinds exported as files
    int reportColumnCount;
    size_t (*extraLines)(const VqBase& record);  // report lines after the record's own
    const char* reportName;                      // catalogue text, "/Name.html"
    const char* reportTitle;  // the report's title, a catalogue text (the kind's label)

    CellText filePath;  // kinds exported as files: the file inside the backup
    CellText fileName;  // and the name the copy gets
};

class KindTable {
  public:
    KindTable() = delete;

    static constexpr int kCount = 11;

    // Every kind, in content-type order (entry i describes content type i).
    static const KindDescriptor (&All())[kCount];
    // Every content type in the order the load asks for them: contacts first, since the
    // library resolves names in the other kinds from the contacts it read.
    static const iDeviceContentType (&LoadOrder())[kCount];
    // The kind of a content type; null for any other value.
    static const KindDescriptor* Find(int type);
    // The kind with this command-line name; null when none has it.
    static const KindDescriptor* FindByCommandName(const char* name);

    // A new record of the kind from one dictionary of its content list: every key with a
    // reader is read, missing keys and keys of another type leave the field empty.
    static VqBase* MakeRecord(const KindDescriptor& kind, plist_t dict);
    // Reads every key of keys from dict into record.
    static void ReadKeys(const KindKey* keys, size_t count, plist_t dict, VqBase& record);
};

#endif
