/*
 * The rows of one text grid (call history, contacts, messages, notes, Safari, calendar,
 * reminders, voice memos), made from the kind's records as the grid draws them: the grid
 * holds no copies of the texts. The table keeps, per record, the check cell that holds
 * its mark, and shows the records that match the search text in the order of the column
 * the user sorted by, so check marks belong to records, not to rows, and survive any
 * filter and sort.
 *
 * Lists of a hundred thousand records are usual: each record's search text is lowered
 * once, when its row is made, and each sort key once per sorted column; a keystroke then
 * costs one substring search per record (or per shown record while the query grows) and
 * re-sorting the matches by their precomputed rank.
 */
#ifndef KELVANE_REPORT_TABLE_H
#define KELVANE_REPORT_TABLE_H

#include <wx/grid.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "bridge/data_words.h"
#include "bridge/record_list.h"

class DhPhotoCheckCellRender;
struct KindDescriptor;

class ReportTable : public wxGridTableBase {
  public:
    // The most characters of a record text a cell shows (it is cut at the column's width
    // long before), and the most a tooltip shows.
    static constexpr size_t kCellLimit = 1000;
    static constexpr size_t kTooltipLimit = 4000;

    // records is not owned and must outlive the table; kind must be a text kind.
    ReportTable(int kind, RecordList* records, const DataWords& words, int generation);
    ~ReportTable() override;

    int GetNumberRows() override;
    int GetNumberCols() override;
    // Column 0 is the check cell (its value a blank); the others one line of the record's
    // text, a blank when it is empty.
    wxString GetValue(int row, int col) override;
    // The cells are read-only; nothing is stored.
    void SetValue(int row, int col, const wxString& value) override;
    bool IsEmptyCell(int row, int col) override;
    wxGridCellAttr* GetAttr(int row, int col, wxGridCellAttr::wxAttrKind kind) override;
    void SetColLabelValue(int col, const wxString& label) override;
    wxString GetColLabelValue(int col) override;

    // Makes the rows of records [GetLoadedCount(), end), each with an unchecked mark;
    // those that match the search text are shown, in the sort order.
    void AddRecords(size_t end);
    size_t GetLoadedCount() const { return checks_.size(); }

    // Shows only the records one of whose texts contains query, in any letter case (for
    // messages, also the texts of the conversation's messages); an empty query shows all.
    void SetFilter(const wxString& query);
    const wxString& GetFilter() const { return filter_; }
    // Orders the rows by col (dates as dates, numbers and sizes as numbers, texts in
    // any letter case), ties in record order.
    void SortBy(int col, bool ascending);
    int GetSortColumn() const { return sortColumn_; }
    // The data words of another language (generation counts the switches); texts and
    // search texts follow.
    void SetDataWords(const DataWords& words, int generation);
    int GetWordsGeneration() const { return wordsGeneration_; }

    // Records from liveCount on are deleted items: their texts take colour, and a last
    // column, "Deleted", says where each was found (from[record - liveCount], in the
    // library's words; not owned, must outlive the table) behind the theme's waste-bin
    // mark. Set before the first row.
    void SetDeleted(size_t liveCount, const std::vector<std::string>* from, const wxColour& colour);
    bool IsDeleted(size_t record) const { return from_ != nullptr && record >= liveCount_; }

    // The record index of a shown row; -1 when there is no such row.
    int RecordOfRow(int row) const;
    // The check cell of a record (owned by the table); null for an index not loaded.
    DhPhotoCheckCellRender* CheckOf(size_t record) const;
    // Sets the mark of every shown row.
    void CheckShown(bool mark);
    // Appends the checked records, shown or not, in the order the rows would have without
    // the filter, and returns how many of them the filter hides.
    size_t CheckedRecords(std::vector<int32_t>& selection) const;
    // A cell's whole text, several lines and all, cut at kTooltipLimit characters.
    wxString WholeText(int row, int col) const;
    // The widest first line of col among the first `sample` records in dc's font, loaded
    // or not; 0 when all of them are empty in that column.
    int WidestText(int col, wxDC& dc, size_t sample) const;
    // Whether the cell shows less than its whole text in its current width.
    bool IsCut(int row, int col, int width, wxDC& dc) const;

  private:
    wxString RecordText(size_t record, int col) const;
    bool IsLocked(size_t record, int col) const;
    void ForgetLocks();
    std::string SearchText(size_t record) const;
    std::string SortKey(size_t record, int col) const;
    void Rank();
    void ShowAll();
    void SortShown();
    void Announce(int before);

    // The kind's columns, and the one that says where a deleted item was found.
    int Columns() const;
    int DeletedColumn() const;

    const KindDescriptor& kind_;
    RecordList* records_;
    size_t liveCount_ = 0;
    const std::vector<std::string>* from_ = nullptr;
    wxGridCellAttr* deletedAttr_ = nullptr;  // the text colour of deleted records' cells
    wxGridCellAttr* fromAttr_ = nullptr;     // and their "Deleted" cell, with the mark
    DataWords words_;
    std::vector<wxString> labels_;
    std::vector<wxGridCellAttr*> checks_;  // one owned reference per record
    // The padlock cells of locked records, by record and column; made when first drawn.
    std::map<std::pair<size_t, int>, wxGridCellAttr*> locks_;
    std::vector<std::string> search_;  // per record: its texts, lowered, UTF-8
    std::vector<uint32_t> shown_;      // record indices of the rows, in row order
    std::vector<uint32_t> rank_;       // per record: its place in the sort order
    wxString filter_;
    std::string query_;  // filter_ lowered, UTF-8
    int sortColumn_;
    bool ascending_;
    int wordsGeneration_;
};

#endif
