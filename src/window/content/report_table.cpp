/*
 * Record texts are made when a row is drawn, never stored: a cell asks the kind table's
 * column for its text. Sort ranks are computed for all loaded records when the user sorts
 * (and again when rows arrive while a sort is in force); the shown rows are then ordered
 * by rank alone.
 */
#include "window/content/report_table.h"

#include <wx/dc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <numeric>

#include "bridge/deleted_list.h"
#include "bridge/kind_table.h"
#include "common/string_util.h"
#include "window/base/deleted_cell_renderer.h"
#include "window/base/dh_pdf_item_grid_cell_renderer.h"
#include "window/base/dh_photo_check_cell_render.h"
#include "window/base/xy_grid.h"

namespace {

// Fields of a record's search text are kept apart, so a query never matches across two.
const char kFieldSeparator = '\x01';
const wxString kBlank(" ");
const wxString kMoreLines = StringUtil::FromUtf8(" \xE2\x80\xA6");

std::string Lowered(const wxString& text) {
    return StringUtil::ToUtf8(text.Lower());
}

// The text without leading line breaks, up to its next line break, tabs as blanks; a
// text of several lines ends in an ellipsis.
wxString FirstLine(const wxString& text) {
    size_t start = 0;
    while (start < text.length() && (text[start] == '\r' || text[start] == '\n')) ++start;
    size_t end = text.find_first_of("\r\n", start);
    const bool more =
        end != wxString::npos && text.find_first_not_of(" \t\r\n", end) != wxString::npos;
    if (end == wxString::npos) end = text.length();
    wxString line = text.substr(start, std::min(end - start, ReportTable::kCellLimit));
    line.Replace("\t", " ");
    if (more || end - start > ReportTable::kCellLimit) line += kMoreLines;
    return line;
}

// Numbers as keys that compare as texts: fixed width, leading zeros.
std::string NumberKey(double value) {
    char key[40];
    std::snprintf(key, sizeof key, "%030.3f", std::max(0.0, value));
    return key;
}

// "h:mm:ss" in seconds; the hours may have any number of digits.
double Seconds(const wxString& text) {
    double seconds = 0;
    for (const wxString& part : wxSplit(text, ':')) {
        double value = 0;
        part.ToCDouble(&value);
        seconds = seconds * 60 + value;
    }
    return seconds;
}

// "1.5 MB" in bytes.
double Bytes(const wxString& text) {
    double value = 0;
    text.BeforeFirst(' ').ToCDouble(&value);
    const wxString unit = text.AfterFirst(' ');
    const char* const units[] = {"B", "KB", "MB", "GB", "TB"};
    for (const char* name : units) {
        if (unit == name) return value;
        value *= 1024;
    }
    return 0;
}

}  // namespace

ReportTable::ReportTable(int kind, RecordList* records, const DataWords& words, int generation)
    : kind_(*KindTable::Find(kind)),
      records_(records),
      words_(words),
      labels_(static_cast<size_t>(kind_.gridColumnCount), "."),
      sortColumn_(-1),
      ascending_(true),
      wordsGeneration_(generation) {}

ReportTable::~ReportTable() {
    for (wxGridCellAttr* attr : checks_) attr->DecRef();
    ForgetLocks();
    if (deletedAttr_ != nullptr) deletedAttr_->DecRef();
    if (fromAttr_ != nullptr) fromAttr_->DecRef();
}

void ReportTable::SetDeleted(size_t liveCount, const std::vector<std::string>* from,
                             const wxColour& colour) {
    liveCount_ = liveCount;
    from_ = from;
    labels_.push_back(_("Deleted"));
    if (deletedAttr_ == nullptr) deletedAttr_ = new wxGridCellAttr();
    deletedAttr_->SetTextColour(colour);
    deletedAttr_->SetReadOnly();
    if (fromAttr_ == nullptr) {
        fromAttr_ = deletedAttr_->Clone();
        fromAttr_->SetRenderer(new DeletedCellRenderer());
    }
}

int ReportTable::DeletedColumn() const {
    return from_ != nullptr ? kind_.gridColumnCount : -1;
}

int ReportTable::Columns() const {
    return kind_.gridColumnCount + (from_ != nullptr ? 1 : 0);
}

void ReportTable::ForgetLocks() {
    for (const auto& lock : locks_) lock.second->DecRef();
    locks_.clear();
}

bool ReportTable::IsLocked(size_t record, int col) const {
    const GridColumn& column = kind_.gridColumns[col];
    return column.locked != nullptr && column.locked(*(*records_)[record]);
}

int ReportTable::GetNumberRows() {
    return static_cast<int>(shown_.size());
}

int ReportTable::GetNumberCols() {
    return Columns();
}

int ReportTable::RecordOfRow(int row) const {
    return row >= 0 && static_cast<size_t>(row) < shown_.size() ? static_cast<int>(shown_[row])
                                                                : -1;
}

wxString ReportTable::RecordText(size_t record, int col) const {
    const GridColumn& column = kind_.gridColumns[col];
    const VqBase& item = *(*records_)[record];
    if (column.wordsText != nullptr) return column.wordsText(item, words_);
    if (column.text == nullptr) return wxString::Format("%d", static_cast<int>(record + 1));
    return column.dataWords ? words_.Translate(column.text(item)) : column.text(item);
}

int ReportTable::WidestText(int col, wxDC& dc, size_t sample) const {
    int widest = 0;
    const size_t count = std::min(sample, records_->size());
    for (size_t record = 0; record < count && col > 0 && col < kind_.gridColumnCount; ++record) {
        const wxString line = FirstLine(RecordText(record, col));
        if (!line.empty()) widest = std::max(widest, dc.GetTextExtent(line).x);
    }
    return widest;
}

wxString ReportTable::GetValue(int row, int col) {
    const int record = RecordOfRow(row);
    if (record >= 0 && col == DeletedColumn()) {
        return IsDeleted(static_cast<size_t>(record))
                   ? DeletedList::FromText((*from_)[static_cast<size_t>(record) - liveCount_])
                   : kBlank;
    }
    if (record < 0 || col <= 0 || col >= kind_.gridColumnCount) return kBlank;
    // The padlock's renderer draws a locked cell's text itself.
    if (IsLocked(static_cast<size_t>(record), col)) return kBlank;
    const wxString line = FirstLine(RecordText(static_cast<size_t>(record), col));
    return line.empty() ? kBlank : line;
}

void ReportTable::SetValue(int, int, const wxString&) {}

bool ReportTable::IsEmptyCell(int row, int col) {
    return GetValue(row, col) == kBlank;
}

wxGridCellAttr* ReportTable::GetAttr(int row, int col, wxGridCellAttr::wxAttrKind kind) {
    const int record = RecordOfRow(row);
    if (col == 0 && record >= 0) {
        wxGridCellAttr* attr = checks_[static_cast<size_t>(record)];
        attr->IncRef();
        return attr;
    }
    if (record >= 0 && col > 0 && col < kind_.gridColumnCount &&
        IsLocked(static_cast<size_t>(record), col)) {
        wxGridCellAttr*& lock = locks_[std::make_pair(static_cast<size_t>(record), col)];
        if (lock == nullptr) {
            DhPdfItemGridCellRenderer* renderer = new DhPdfItemGridCellRenderer();
            renderer->SetItemType(DhPdfItemGridCellRenderer::kDelete);
            renderer->SetItemText(FirstLine(RecordText(static_cast<size_t>(record), col)));
            lock = new wxGridCellAttr();
            lock->SetRenderer(renderer);
            lock->SetReadOnly();
            lock->SetAlignment(wxALIGN_LEFT, wxALIGN_CENTRE);
        }
        lock->IncRef();
        return lock;
    }
    if (record >= 0 && col == DeletedColumn() && IsDeleted(static_cast<size_t>(record))) {
        fromAttr_->IncRef();
        return fromAttr_;
    }
    if (record >= 0 && col > 0 && IsDeleted(static_cast<size_t>(record))) {
        deletedAttr_->IncRef();
        return deletedAttr_;
    }
    return wxGridTableBase::GetAttr(row, col, kind);
}

void ReportTable::SetColLabelValue(int col, const wxString& label) {
    if (col >= 0 && static_cast<size_t>(col) < labels_.size()) labels_[col] = label;
}

wxString ReportTable::GetColLabelValue(int col) {
    return col >= 0 && static_cast<size_t>(col) < labels_.size() ? labels_[col] : wxString();
}

std::string ReportTable::SearchText(size_t record) const {
    std::string text;
    for (int col = 1; col < kind_.gridColumnCount; ++col) {
        if (kind_.gridColumns[col].width == 0) continue;  // hidden: the user never sees it
        text += Lowered(RecordText(record, col));
        text += kFieldSeparator;
    }
    // The lines a report adds (a conversation's messages, a person's labelled values).
    const VqBase& item = *(*records_)[record];
    const size_t lines = kind_.extraLines != nullptr ? kind_.extraLines(item) : 0;
    for (size_t line = 0; line < lines; ++line) {
        for (int col = 0; col < kind_.reportColumnCount; ++col) {
            const ReportColumn& column = kind_.reportColumns[col];
            if (column.line == nullptr) continue;
            const wxString value = column.line(item, line);
            text += Lowered(column.dataWords ? words_.Translate(value) : value);
            text += kFieldSeparator;
        }
    }
    return text;
}

void ReportTable::AddRecords(size_t end) {
    end = std::min(end, records_->size());
    const int before = GetNumberRows();
    const size_t first = checks_.size();
    for (size_t record = first; record < end; ++record) {
        DhPhotoCheckCellRender* check = new DhPhotoCheckCellRender();
        check->centred = true;
        check->checkX = 2;
        check->text = wxString::Format("%d", static_cast<int>(record + 1));
        wxGridCellAttr* attr = new wxGridCellAttr();
        attr->SetRenderer(check);
        attr->SetReadOnly();
        checks_.push_back(attr);
        search_.push_back(SearchText(record));
    }
    if (end <= first) return;
    if (sortColumn_ >= 0) Rank();
    for (size_t record = first; record < end; ++record) {
        if (query_.empty() || search_[record].find(query_) != std::string::npos) {
            shown_.push_back(static_cast<uint32_t>(record));
        }
    }
    // Unsorted rows are in record order already, the new ones last.
    if (sortColumn_ >= 0) SortShown();
    Announce(before);
}

void ReportTable::SetFilter(const wxString& query) {
    const std::string lowered = Lowered(query);
    if (lowered == query_) {
        filter_ = query;
        return;
    }
    const int before = GetNumberRows();
    // A query that contains the previous one matches only rows shown now.
    const bool narrowing = !query_.empty() && lowered.find(query_) != std::string::npos;
    filter_ = query;
    query_ = lowered;
    if (narrowing) {
        shown_.erase(std::remove_if(shown_.begin(), shown_.end(),
                                    [this](uint32_t record) {
                                        return search_[record].find(query_) == std::string::npos;
                                    }),
                     shown_.end());
    } else {
        ShowAll();
    }
    Announce(before);
}

void ReportTable::ShowAll() {
    shown_.clear();
    for (size_t record = 0; record < search_.size(); ++record) {
        if (query_.empty() || search_[record].find(query_) != std::string::npos) {
            shown_.push_back(static_cast<uint32_t>(record));
        }
    }
    SortShown();
}

std::string ReportTable::SortKey(size_t record, int col) const {
    const GridColumn& column = kind_.gridColumns[col];
    if (column.text == nullptr && column.wordsText == nullptr) return NumberKey(record);
    const wxString text = RecordText(record, col);
    switch (column.order) {
        case ColumnOrder::kNumber: {
            double value = 0;
            text.ToCDouble(&value);
            return NumberKey(value);
        }
        case ColumnOrder::kDate:
            return StringUtil::ToUtf8(text);
        case ColumnOrder::kDuration:
            return NumberKey(Seconds(text));
        case ColumnOrder::kSize:
            return NumberKey(Bytes(text));
        case ColumnOrder::kText:
            break;
    }
    return Lowered(text.Left(kCellLimit));
}

void ReportTable::Rank() {
    const size_t count = checks_.size();
    std::vector<std::string> keys(count);
    for (size_t record = 0; record < count; ++record) keys[record] = SortKey(record, sortColumn_);
    std::vector<uint32_t> order(count);
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(),
                     [&keys](uint32_t a, uint32_t b) { return keys[a] < keys[b]; });
    rank_.assign(count, 0);
    for (size_t place = 0; place < count; ++place)
        rank_[order[place]] = static_cast<uint32_t>(place);
}

void ReportTable::SortShown() {
    if (sortColumn_ < 0) {
        std::sort(shown_.begin(), shown_.end());
        return;
    }
    const bool ascending = ascending_;
    std::sort(shown_.begin(), shown_.end(), [this, ascending](uint32_t a, uint32_t b) {
        return ascending ? rank_[a] < rank_[b] : rank_[a] > rank_[b];
    });
}

void ReportTable::SortBy(int col, bool ascending) {
    if (col < 0 || col >= kind_.gridColumnCount) return;
    const int before = GetNumberRows();
    if (col != sortColumn_ || rank_.size() != checks_.size()) {
        sortColumn_ = col;
        Rank();
    }
    ascending_ = ascending;
    SortShown();
    Announce(before);
}

void ReportTable::SetDataWords(const DataWords& words, int generation) {
    words_ = words;
    wordsGeneration_ = generation;
    ForgetLocks();  // their texts are in the old language
    for (size_t record = 0; record < search_.size(); ++record) search_[record] = SearchText(record);
    const int before = GetNumberRows();
    if (sortColumn_ >= 0) Rank();
    ShowAll();
    Announce(before);
}

DhPhotoCheckCellRender* ReportTable::CheckOf(size_t record) const {
    if (record >= checks_.size()) return nullptr;
    wxGridCellRenderer* renderer = checks_[record]->GetRenderer(nullptr, 0, 0);
    DhPhotoCheckCellRender* check = dynamic_cast<DhPhotoCheckCellRender*>(renderer);
    renderer->DecRef();  // the attribute keeps its own reference
    return check;
}

void ReportTable::CheckShown(bool mark) {
    for (uint32_t record : shown_) CheckOf(record)->checked = mark ? 1 : 0;
}

size_t ReportTable::CheckedRecords(std::vector<int32_t>& selection) const {
    std::vector<uint32_t> order(checks_.size());
    std::iota(order.begin(), order.end(), 0u);
    if (sortColumn_ >= 0 && rank_.size() == order.size()) {
        const bool ascending = ascending_;
        std::sort(order.begin(), order.end(), [this, ascending](uint32_t a, uint32_t b) {
            return ascending ? rank_[a] < rank_[b] : rank_[a] > rank_[b];
        });
    }
    std::vector<bool> isShown(checks_.size(), false);
    for (uint32_t record : shown_) isShown[record] = true;
    size_t hidden = 0;
    for (uint32_t record : order) {
        if (CheckOf(record)->checked == 0) continue;
        selection.push_back(static_cast<int32_t>(record));
        if (!isShown[record]) ++hidden;
    }
    return hidden;
}

wxString ReportTable::WholeText(int row, int col) const {
    const int record = RecordOfRow(row);
    if (record < 0 || col <= 0 || col >= kind_.gridColumnCount) return wxString();
    wxString text = RecordText(static_cast<size_t>(record), col);
    text.Trim(true).Trim(false);
    if (text.length() > kTooltipLimit) text = text.Left(kTooltipLimit) + kMoreLines;
    return text;
}

bool ReportTable::IsCut(int row, int col, int width, wxDC& dc) const {
    const int record = RecordOfRow(row);
    if (record < 0 || col <= 0 || col >= kind_.gridColumnCount) return false;
    const wxString whole = RecordText(static_cast<size_t>(record), col);
    const wxString line = FirstLine(whole);
    if (line.length() != whole.Strip(wxString::both).length()) return true;
    // The cell's text has a small margin at either side.
    return dc.GetTextExtent(line).GetWidth() > width - 4;
}

void ReportTable::Announce(int before) {
    wxGrid* grid = GetView();
    if (grid == nullptr) return;
    const int after = GetNumberRows();
    grid->ClearSelection();
    if (after > before) {
        wxGridTableMessage message(this, wxGRIDTABLE_NOTIFY_ROWS_APPENDED, after - before);
        grid->ProcessTableMessage(message);
    } else if (after < before) {
        wxGridTableMessage message(this, wxGRIDTABLE_NOTIFY_ROWS_DELETED, after, before - after);
        grid->ProcessTableMessage(message);
    }
    if (XyGrid* table = dynamic_cast<XyGrid*>(grid)) table->ForgetCachedAttributes();
    grid->ForceRefresh();
}
