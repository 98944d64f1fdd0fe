// The text grids as a user reads them: typing into the search field, clicking a column
// header, pointing at a cut cell, reading a note in the pane beside the notes, and the
// data words of the records in the interface language, in the grid and in the report.

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/srchctrl.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "bridge/calendar.h"
#include "bridge/call_history.h"
#include "bridge/contact.h"
#include "bridge/device.h"
#include "bridge/kind_table.h"
#include "bridge/note.h"
#include "bridge/sms.h"
#include "common/app_util.h"
#include "common/domain_face.h"
#include "common/image_util.h"
#include "export/domain_export.h"
#include "export/export_obj.h"
#include "fixture/backup_builder.h"
#include "gui_test_support.h"
#include "window/base/dh_photo_check_cell_render.h"
#include "window/base/dh_tree_ctrl.h"
#include "window/content/dh_kind_message_window.h"
#include "window/content/dh_recovery_kind_window.h"
#include "window/content/report_table.h"

namespace {

CallHistory* Call(const wxString& name, const wxString& date, const wxString& duration,
                  const wxString& type = "Incoming") {
    CallHistory* call = new CallHistory();
    call->name = name;
    call->address = "+1 555 0100";
    call->date = date;
    call->type = type;
    call->duration = duration;
    return call;
}

std::string Utf8(const wxString& text) {
    return text.utf8_string();
}

class GridSearchTest : public ::testing::Test {
  protected:
    void SetUp() override {
        for (int kind = 0; kind < TreeCtrlIcon_Count; ++kind) {
            *device_.ListSlot(kind) = new RecordList();
        }
        const wxRect place = *DomainFace::GetEntry("/face/kindwindow");
        source_ = ImageUtil::GetBitmapResource("image/base/bg2.png", wxBITMAP_TYPE_PNG);
        background_ = ImageUtil::GetBackgroundImageFromPosition(source_, place.x, place.y,
                                                                place.width, place.height);
        frame_ = new wxFrame(nullptr, wxID_ANY, "grids", wxPoint(0, 0), wxDefaultSize,
                             wxDEFAULT_FRAME_STYLE & ~wxRESIZE_BORDER);
        frame_->SetClientSize(place.GetSize());
        window_ = new DhRecoveryKindWindow();
        ASSERT_TRUE(window_->Create(&background_, frame_, 1, wxPoint(0, 0), place.GetSize(),
                                    wxBORDER_NONE));
        frame_->Show();
        guitest::Settle();
    }
    void TearDown() override {
        frame_->Destroy();
        guitest::Settle();
        for (int kind = 0; kind < TreeCtrlIcon_Count; ++kind) {
            RecordList** slot = device_.ListSlot(kind);
            for (VqBase* record : **slot) delete record;
            delete *slot;
        }
    }

    RecordList& List(int kind) { return **device_.ListSlot(kind); }

    // Shows the device and selects a kind by clicking its node in the tree.
    void Show(int kind) {
        if (window_->GetDevice() != &device_) window_->AcceptMessage(nullptr, &device_);
        DhTreeCtrl* tree = window_->GetTree();
        if (!tree->GetSelection().IsOk()) tree->SelectItem(window_->GetKindNode(kind == 0 ? 1 : 0));
        wxRect node;
        ASSERT_TRUE(tree->GetBoundingRect(window_->GetKindNode(kind), node, true));
        guitest::Click(tree->ClientToScreen(node.GetPosition() + wxPoint(4, node.height / 2)));
        ASSERT_TRUE(guitest::WaitFor("the kind's rows to arrive", [this, kind] {
            return window_->GetCurrentKind() == kind && window_->GetCurrentGrid() != nullptr &&
                   window_->GetQueuedReportBatches() == 0;
        }));
        guitest::Settle();
    }
    wxGrid* Grid() const { return window_->GetCurrentGrid(); }
    ReportTable* Table() const { return DhRecoveryKindWindow::TableOf(Grid()); }
    // The texts of a column, top to bottom.
    std::vector<std::string> Column(int col) const {
        std::vector<std::string> texts;
        for (int row = 0; row < Grid()->GetNumberRows(); ++row) {
            texts.push_back(Utf8(Grid()->GetCellValue(row, col)));
        }
        return texts;
    }
    wxPoint CellCentre(int row, int col) const {
        wxRect rect = Grid()->CellToRect(row, col);
        Grid()->CalcScrolledPosition(rect.x, rect.y, &rect.x, &rect.y);
        return Grid()->GetGridWindow()->ClientToScreen(rect.GetPosition() +
                                                       wxPoint(rect.width / 2, rect.height / 2));
    }
    void ClickCell(int row, int col) { guitest::Click(CellCentre(row, col)); }
    void ClickHeader(int col) {
        wxWindow* header = Grid()->GetGridColLabelWindow();
        const int x = Grid()->CellToRect(0, col).x + Grid()->GetColSize(col) / 2 -
                      Grid()->GetViewStart().x * Grid()->GetScrollLineX();
        guitest::Click(header->ClientToScreen(wxPoint(x, header->GetClientSize().GetHeight() / 2)));
    }
    // Types into the search field as a user does, after clearing it. The simulator has no
    // input method, so a text outside ASCII is entered as one change.
    void Type(const std::string& text) {
        wxSearchCtrl* field = window_->GetSearchField();
        field->SetValue(wxString());
        if (std::any_of(text.begin(), text.end(), [](char c) { return (c & 0x80) != 0; })) {
            field->SetValue(wxString::FromUTF8(text));
            guitest::Settle();
            return;
        }
        wxRect rect = field->GetScreenRect();
        guitest::Click(rect.GetPosition() + wxPoint(rect.width / 2, rect.height / 2));
        wxUIActionSimulator keys;
        keys.Text(text.c_str());
        ASSERT_TRUE(guitest::WaitFor("the search field to hold the typed text",
                                     [&] { return Utf8(field->GetValue()) == text; }));
        guitest::Settle();
    }
    bool Checked(int record) const { return Table()->CheckOf(record)->checked != 0; }
    // Recovers the checked items of the grid on show into folder, on this thread.
    ExportObj* Order() {
        ExportObj* order = new ExportObj();
        order->kind = window_->GetCurrentKind();
        order->records = window_->GetDevice()->ListSlot(order->kind)[0];
        window_->AddSelectedItem(order);
        return order;
    }
    std::string Recover(const fixture::TempDir& folder, const DataWords& words) {
        ExportObj* order = Order();
        order->outputFolder = wxString::FromUTF8(folder.path());
        order->words = words;
        const std::string report =
            folder.Path(Utf8(wxGetTranslation(KindTable::Find(order->kind)->reportName)).substr(1));
        DomainExport::ExportData(order);
        return fixture::ReadFile(report);
    }
    void Screenshot(const std::string& name) {
        guitest::SaveScreenshot(guitest::GrabClient(window_), name);
    }

    Device device_;
    wxBitmap source_;
    wxBitmap background_;
    wxFrame* frame_ = nullptr;
    DhRecoveryKindWindow* window_ = nullptr;
};

TEST_F(GridSearchTest, TypingFiltersRowsAndCheckMarksSurviveAndAreAllExported) {
    const char* const names[] = {"Ann Lee", "Bob Stone", "JOANNA Cruz", "Carl Ray", "Dana"};
    for (const char* name : names) {
        List(TreeCtrlIcon_CallHistory).push_back(Call(name, "2020-01-02 03:04:05", "0:00:10"));
    }
    Show(TreeCtrlIcon_CallHistory);
    ClickCell(1, 0);  // Bob
    ClickCell(2, 0);  // JOANNA
    ASSERT_TRUE(Checked(1));
    ASSERT_TRUE(Checked(2));

    Type("ann");
    EXPECT_EQ(Column(1), (std::vector<std::string>{"Ann Lee", "JOANNA Cruz"}));
    EXPECT_EQ(DhRecoveryKindWindow::CheckCell(Grid(), 0, 0)->checked, 0);
    EXPECT_EQ(DhRecoveryKindWindow::CheckCell(Grid(), 1, 0)->checked, 1);
    Screenshot("grid-search-calls");
    // Checking a shown row; Bob stays checked though the search hides him.
    ClickCell(0, 0);
    EXPECT_TRUE(Checked(0));
    EXPECT_TRUE(Checked(1));

    // The search hides Bob; Recover still takes him, in the order of the unfiltered grid.
    std::unique_ptr<ExportObj> order(Order());
    EXPECT_EQ(order->selection, (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(order->hiddenChecked, 1);
    fixture::TempDir out;
    const std::string report = Recover(out, DataWords());
    for (const char* name : {"Ann Lee", "Bob Stone", "JOANNA Cruz"}) {
        EXPECT_NE(report.find(name), std::string::npos) << name;
    }
    EXPECT_EQ(report.find("Carl Ray"), std::string::npos);

    // Words from any text column; nothing matched shows no row; clearing shows all again.
    Type("0100");
    EXPECT_EQ(Grid()->GetNumberRows(), 5);
    Type("zz");
    EXPECT_EQ(Grid()->GetNumberRows(), 0);
    Type("");
    EXPECT_EQ(Grid()->GetNumberRows(), 5);
    EXPECT_TRUE(Checked(0) && Checked(1) && Checked(2));
}

TEST_F(GridSearchTest, MessagesMatchTheConversationsThatHoldAMatchingMessage) {
    const char* const phones[] = {"+15550001", "+15550002", "+15550003"};
    const char* const texts[] = {"see you at the harbour", "lunch?", "Harbour at six"};
    for (int i = 0; i < 3; ++i) {
        Sms* sms = new Sms();
        sms->phone = phones[i];
        auto message = std::make_unique<Message>();
        message->text = texts[i];
        sms->messages.push_back(std::move(message));
        List(TreeCtrlIcon_Sms).push_back(sms);
    }
    Show(TreeCtrlIcon_Sms);
    Type("HARBOUR");
    EXPECT_EQ(Column(2), (std::vector<std::string>{"+15550001", "+15550003"}));
    // A click opens the conversation of the row shown, not of the record with its index,
    // with the matches marked.
    ClickCell(1, 1);
    DhKindMessageWindow* view = window_->GetMessageView();
    ASSERT_EQ(view->GetShows().size(), 1u);
    EXPECT_EQ(Utf8(view->GetShows()[0]->lines[0]), "Harbour at six");
    EXPECT_EQ(view->GetMark(), "harbour");
    guitest::Settle();
    const wxImage shown = guitest::GrabClient(view);
    int marked = 0;
    for (int y = 0; y < shown.GetHeight(); ++y) {
        for (int x = 0; x < shown.GetWidth(); ++x) {
            if (shown.GetRed(x, y) == 255 && shown.GetGreen(x, y) == 224 &&
                shown.GetBlue(x, y) == 102)
                ++marked;
        }
    }
    EXPECT_GT(marked, 100);
    Screenshot("conversation-marks");
    Type("");
    EXPECT_TRUE(view->GetMark().empty());
}

TEST_F(GridSearchTest, LongMessagesWrapInBubblesUpToTwoThirdsOfTheView) {
    Sms* sms = new Sms();
    sms->phone = "+15550009";
    wxString words;
    for (int i = 0; i < 60; ++i) words << "word" << i << " ";
    for (uint64_t type : {0u, 1u}) {
        auto message = std::make_unique<Message>();
        message->text = words;
        message->type = type;
        sms->messages.push_back(std::move(message));
    }
    auto message = std::make_unique<Message>();
    message->text = "ok";
    sms->messages.push_back(std::move(message));
    List(TreeCtrlIcon_Sms).push_back(sms);
    Show(TreeCtrlIcon_Sms);
    ClickCell(0, 1);
    DhKindMessageWindow* view = window_->GetMessageView();
    ASSERT_EQ(view->GetShows().size(), 3u);
    const int viewWidth = view->GetClientSize().GetWidth();
    const int picture = view->GetTopPicture(false).GetWidth();
    EXPECT_GT(view->GetWrapWidth(), DhKindMessageWindow::kWrapWidth);
    for (int i = 0; i < 2; ++i) {
        const MessageShow& show = *view->GetShows()[i];
        EXPECT_GT(show.width, picture);
        EXPECT_LE(show.width, viewWidth * 2 / 3);
        EXPECT_LE(show.topX + show.width, viewWidth);
        for (const wxString& line : show.lines) {
            EXPECT_LE(view->GetTextExtent(line).GetWidth(), view->GetWrapWidth());
        }
    }
    EXPECT_EQ(view->GetShows()[2]->width, picture);  // a short one keeps the picture's width
    Screenshot("conversation-wide-bubbles");
}

TEST_F(GridSearchTest, AHeaderClickSortsByItsColumnAndAgainReverses) {
    struct Row {
        const char* name;
        const char* date;
        const char* duration;
    };
    // Durations of 100 hours and dates across years: text order would put them wrong.
    const Row rows[] = {{"bea", "2021-03-01 10:00:00", "100:00:00"},
                        {"Al", "2019-12-31 23:59:59", "9:00:00"},
                        {"cy", "2020-06-15 08:30:00", "20:00:00"}};
    for (const Row& row : rows)
        List(TreeCtrlIcon_CallHistory).push_back(Call(row.name, row.date, row.duration));
    Show(TreeCtrlIcon_CallHistory);
    ClickCell(0, 0);  // bea
    const int kName = 1, kDate = 3, kDuration = 5;

    ClickHeader(kDuration);
    ASSERT_TRUE(guitest::WaitFor("the rows to be sorted by duration",
                                 [this] { return Table()->GetSortColumn() == kDuration; }));
    EXPECT_EQ(Column(kDuration), (std::vector<std::string>{"9:00:00", "20:00:00", "100:00:00"}));
    EXPECT_TRUE(Grid()->IsSortingBy(kDuration));
    ClickHeader(kDuration);
    EXPECT_EQ(Column(kDuration), (std::vector<std::string>{"100:00:00", "20:00:00", "9:00:00"}));
    EXPECT_FALSE(Grid()->IsSortOrderAscending());

    ClickHeader(kDate);
    EXPECT_EQ(Column(kName), (std::vector<std::string>{"Al", "cy", "bea"}));
    ClickHeader(kName);  // any letter case
    EXPECT_EQ(Column(kName), (std::vector<std::string>{"Al", "bea", "cy"}));
    // The mark went with its record, and Recover takes the grid's order.
    EXPECT_EQ(DhRecoveryKindWindow::CheckCell(Grid(), 1, 0)->checked, 1);
    ClickCell(0, 0);  // Al
    std::unique_ptr<ExportObj> order(Order());
    EXPECT_EQ(order->selection, (std::vector<int32_t>{1, 0}));
    // The running number sorts as a number.
    ClickHeader(0);
    EXPECT_EQ(Column(kName), (std::vector<std::string>{"bea", "Al", "cy"}));
}

TEST_F(GridSearchTest, AColumnWidensWhenItsHeaderEdgeIsDragged) {
    List(TreeCtrlIcon_CallHistory).push_back(Call("Ann", "2020-01-02 03:04:05", "0:00:10"));
    Show(TreeCtrlIcon_CallHistory);
    const int before = Grid()->GetColSize(1);
    wxWindow* header = Grid()->GetGridColLabelWindow();
    const int edge = Grid()->CellToRect(0, 1).GetRight();
    const wxPoint start =
        header->ClientToScreen(wxPoint(edge, header->GetClientSize().GetHeight() / 2));
    wxUIActionSimulator mouse;
    mouse.MouseMove(start);
    guitest::Settle();
    mouse.MouseDown();
    guitest::Settle();
    for (int step = 1; step <= 6; ++step) {
        mouse.MouseMove(start + wxPoint(step * 10, 0));
        guitest::Settle();
    }
    mouse.MouseUp();
    EXPECT_TRUE(guitest::WaitFor("the column to be wider",
                                 [&] { return Grid()->GetColSize(1) >= before + 40; }));
}

TEST_F(GridSearchTest, CutCellsAndTitlesShowTheirWholeTextAsTooltip) {
    const wxString longName = wxString('N', 40) + " " + wxString('x', 150) + " end";
    List(TreeCtrlIcon_CallHistory).push_back(Call(longName, "2020-01-02 03:04:05", "0:00:10"));
    List(TreeCtrlIcon_CallHistory).push_back(Call("Bo", "2020-01-02 03:04:05", "0:00:10"));
    Show(TreeCtrlIcon_CallHistory);
    EXPECT_EQ(Grid()->GetCellFitMode(0, 1).GetEllipsizeMode(), wxELLIPSIZE_END);
    EXPECT_EQ(Grid()->GetCellValue(0, 1), longName);  // one line, whole; cut when drawn

    wxWindow* cells = Grid()->GetGridWindow();
    guitest::MoveMouseTo(cells, cells->ScreenToClient(CellCentre(0, 1)));
    EXPECT_TRUE(guitest::WaitFor("the cut cell's tooltip",
                                 [&] { return cells->GetToolTipText() == longName; }));
    guitest::MoveMouseTo(cells, cells->ScreenToClient(CellCentre(1, 1)));
    EXPECT_TRUE(guitest::WaitFor("no tooltip over a cell that shows all",
                                 [&] { return cells->GetToolTipText().empty(); }));
    Screenshot("grid-ellipsis");

    // A column title cut short shows whole over the header; one that fits shows none.
    wxWindow* header = Grid()->GetGridColLabelWindow();
    Grid()->SetColSize(1, 30);
    guitest::Settle();
    const int middle = header->GetClientSize().GetHeight() / 2;
    guitest::MoveMouseTo(header, wxPoint(Grid()->CellToRect(0, 1).GetX() + 15, middle));
    EXPECT_TRUE(guitest::WaitFor("the cut title's tooltip", [&] {
        return header->GetToolTipText() == Grid()->GetColLabelValue(1);
    }));
    Grid()->SetColSize(1, 300);
    guitest::Settle();
    guitest::MoveMouseTo(header, wxPoint(Grid()->CellToRect(0, 1).GetX() + 150, middle));
    EXPECT_TRUE(guitest::WaitFor("no tooltip over a whole title",
                                 [&] { return header->GetToolTipText().empty(); }));
}

TEST_F(GridSearchTest, TheNotePaneShowsTheWholeNoteOfTheClickedRow) {
    wxString body;
    for (int line = 1; line <= 50; ++line) body << wxString::Format("line %d of the note\n", line);
    for (const char* title : {"Groceries", "Long note"}) {
        Note* note = new Note();
        note->title = title;
        note->createDate = "2021-05-06 07:08:09";
        note->body = wxString(title) == "Groceries" ? wxString("milk\neggs") : body;
        List(TreeCtrlIcon_Note).push_back(note);
    }
    Show(TreeCtrlIcon_Note);
    wxTextCtrl* pane = window_->GetNotePane();
    ASSERT_TRUE(pane->IsShown());
    // Each note shows its first line, marked when more follow.
    EXPECT_EQ(Utf8(Grid()->GetCellValue(1, 3)), "line 1 of the note \xE2\x80\xA6");
    EXPECT_EQ(Utf8(Grid()->GetCellValue(0, 3)), "milk \xE2\x80\xA6");

    ClickCell(1, 2);
    ASSERT_TRUE(guitest::WaitFor("the pane to show the long note",
                                 [&] { return pane->GetValue().Contains("line 50 of the note"); }));
    EXPECT_TRUE(pane->GetValue().StartsWith("Long note\n2021-05-06 07:08:09\n\n"));
    EXPECT_TRUE(pane->GetValue().Contains(body));
    EXPECT_FALSE(pane->IsEditable());
    EXPECT_TRUE(pane->IsMultiLine());
    Screenshot("note-pane");
    // Another kind takes the pane away.
    Show(TreeCtrlIcon_CallHistory);
    EXPECT_FALSE(pane->IsShown());
}

// German and Japanese: the headers of the grid on show follow the switch at once, the
// data words in the grid and in the report are the language's.
TEST_F(GridSearchTest, DataWordsAndHeadersFollowTheLanguageInGridAndReport) {
    List(TreeCtrlIcon_CallHistory).push_back(Call("Ann", "2020-01-02 03:04:05", "0:00:10"));
    List(TreeCtrlIcon_CallHistory)
        .push_back(Call("Bo", "2020-01-02 03:04:05", "0:00:10", "Outgoing"));
    Contact* contact = new Contact();
    contact->name = "Cy";
    contact->properties.emplace_back("Mobile", "+1 555 0199");
    contact->properties.emplace_back("Home", "cy@example.com");
    List(TreeCtrlIcon_Contact).push_back(contact);
    Note* note = new Note();
    note->title = "Packliste";
    note->createDate = "2021-05-06 07:08:09";
    note->body = wxString::FromUTF8("Pass\nLadegerät\n充電器 と 傘");
    List(TreeCtrlIcon_Note).push_back(note);
    Show(TreeCtrlIcon_Contact);
    Show(TreeCtrlIcon_CallHistory);
    ClickCell(0, 0);
    ClickCell(1, 0);
    const struct {
        wxLanguage language;
        const char* folder;
        const char* incoming;
        const char* outgoing;
        const char* mobile;
    } cases[] = {
        {wxLANGUAGE_GERMAN, "de", "Eingehend", "Ausgehend", "Mobil"},
        {wxLANGUAGE_JAPANESE, "ja", "着信", "発信", "携帯電話"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        wxLocale locale;
        {
            wxLogNull quiet;
            locale.Init(c.language, wxLOCALE_DONT_LOAD_DEFAULT);
        }
        wxLocale::AddCatalogLookupPathPrefix(AppUtil::getInstallDirectory() + "/Language");
        ASSERT_TRUE(locale.AddCatalog("language"));
        window_->ChangeLanguage();
        // No new selection needed.
        EXPECT_EQ(Grid()->GetColLabelValue(4), wxGetTranslation("Type"));
        EXPECT_NE(Grid()->GetColLabelValue(4), "Type");
        EXPECT_EQ(Column(4), (std::vector<std::string>{c.incoming, c.outgoing}));
        Type(c.outgoing);
        EXPECT_EQ(Column(1), (std::vector<std::string>{"Bo"}));
        Screenshot(std::string("grid-words-") + c.folder);
        Type("");
        fixture::TempDir out;
        const std::string report = Recover(out, DataWords::ForCurrentLanguage());
        EXPECT_NE(report.find(std::string("<td>") + c.incoming + "</td>"), std::string::npos);
        EXPECT_NE(report.find(std::string("<td>") + c.outgoing + "</td>"), std::string::npos);
        EXPECT_EQ(report.find("Incoming"), std::string::npos);

        Show(TreeCtrlIcon_Contact);
        EXPECT_EQ(Utf8(Grid()->GetCellValue(0, 2)),
                  std::string(" [") + c.mobile + "]+1 555 0199 [" +
                      Utf8(wxGetTranslation("Home", wxString(), "data word")) + "]cy@example.com");
        ClickCell(0, 0);
        Screenshot(std::string("grid-contacts-") + c.folder);
        const std::string contacts = Recover(out, DataWords::ForCurrentLanguage());
        // Label first, one value a line, the labels in the language too.
        EXPECT_NE(contacts.find(std::string("<td>") + c.mobile + ": +1 555 0199\n" +
                                Utf8(wxGetTranslation("Home", wxString(), "data word")) +
                                ": cy@example.com</td>"),
                  std::string::npos);
        ClickCell(0, 0);
        Show(TreeCtrlIcon_Note);
        ClickCell(0, 2);
        EXPECT_TRUE(guitest::WaitFor("the note in the pane", [this] {
            return window_->GetNotePane()->GetValue().Contains(wxString::FromUTF8("充電器"));
        }));
        Screenshot(std::string("note-pane-") + c.folder);
        Show(TreeCtrlIcon_CallHistory);
    }
    window_->ChangeLanguage();
    EXPECT_EQ(Column(4), (std::vector<std::string>{"Incoming", "Outgoing"}));
    EXPECT_EQ(Grid()->GetColLabelValue(4), "Type");
}

}  // namespace
