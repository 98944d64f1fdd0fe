// The content browser on its own: a test frame holds the screen, devices come from a
// fixture backup read through the library or from hand-made record lists, and what the
// user sees (tree texts, grid rows, check marks, progress, dialogs) is read back.

#include <gtest/gtest.h>
#include <unistd.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dcclient.h>
#include <wx/dirdlg.h>
#include <wx/evtloop.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/gauge.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/settings.h>
#include <wx/srchctrl.h>
#include <wx/stattext.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bridge/calendar.h"
#include "bridge/call_history.h"
#include "bridge/contact.h"
#include "bridge/deleted_list.h"
#include "bridge/device.h"
#include "bridge/dh_thread_event.h"
#include "bridge/note.h"
#include "bridge/photo.h"
#include "bridge/safari_history.h"
#include "bridge/sms.h"
#include "bridge/voice_memos.h"
#include "common/app_util.h"
#include "common/domain_face.h"
#include "common/image_util.h"
#include "common/on_off_setting.h"
#include "common/product_info.h"
#include "common/zone_text.h"
#include "export/export_obj.h"
#include "fixture/analyzed_device.h"
#include "fixture/backup_builder.h"
#include "fixture/call_history_fixture.h"
#include "fixture/notes_fixture.h"
#include "fixture/photos_fixture.h"
#include "fixture/sms_fixture.h"
#include "gui_test_support.h"
#include "window/base/deleted_cell_renderer.h"
#include "window/base/dh_pdf_item_grid_cell_renderer.h"
#include "window/base/dh_photo_check_cell_render.h"
#include "window/base/dh_tree_ctrl.h"
#include "window/base/dh_word_button.h"
#include "window/content/dh_kind_message_window.h"
#include "window/content/dh_recovery_kind_window.h"

namespace {

// Posted to the screen by a test, to see when the screen gets round to it.
wxDEFINE_EVENT(EVT_TEST_MARKER, wxCommandEvent);

// Sees every queued event of the screen before the screen handles it.
class EventSpy : public wxEvtHandler {
  public:
    explicit EventSpy(DhRecoveryKindWindow* window) : window_(window) {
        Bind(wxEVT_THREAD, &EventSpy::OnThread, this);
        Bind(wxEVT_SHOW_REPORT, &EventSpy::OnReport, this);
        Bind(EVT_TEST_MARKER, &EventSpy::OnMarker, this);
    }

    std::vector<int> ids;                             // thread event ids, in arrival order
    std::vector<bool> backEnabledBefore;              // Back's state when each arrived
    std::vector<std::string> imageBatches;            // "first:last" of each thumbnail batch
    std::vector<std::pair<long, int>> reportBatches;  // (first, end) of each row batch
    // When set, the first row batch posts a marker event to the screen.
    bool markAfterFirstBatch = false;
    // Row batches ("rows <first>") and markers ("marker") in the order they were handled.
    std::vector<std::string> order;
    // Called as each row batch arrives, before the screen adds its rows (null: nothing).
    std::function<void()> afterReport;

  private:
    void OnThread(wxThreadEvent& event) {
        ids.push_back(event.GetId());
        backEnabledBefore.push_back(window_->GetBackButton()->IsEnabled());
        if (event.GetId() == kThumbnailBatchEventId) {
            imageBatches.push_back(event.GetString().utf8_string());
        }
        event.Skip();
    }
    void OnReport(wxCommandEvent& event) {
        reportBatches.emplace_back(event.GetExtraLong(), event.GetInt());
        order.push_back("rows " + std::to_string(event.GetExtraLong()));
        if (markAfterFirstBatch) {
            markAfterFirstBatch = false;
            QueueEvent(new wxCommandEvent(EVT_TEST_MARKER));
        }
        if (afterReport) afterReport();
        event.Skip();
    }
    void OnMarker(wxCommandEvent&) { order.push_back("marker"); }

    DhRecoveryKindWindow* window_;
};

// Records what the screen tells the list screen.
class ListScreen : public CjxObserver {
  public:
    void AcceptMessage(CjxSubject*, void* message) override {
        ++calls;
        last = message;
    }
    int calls = 0;
    void* last = reinterpret_cast<void*>(1);
};

using guitest::ExpectFolder;

void FreeLists(Device& device) {
    for (int kind = 0; kind < TreeCtrlIcon_Count; ++kind) {
        RecordList** slot = device.ListSlot(kind);
        if (*slot == nullptr) continue;
        for (VqBase* record : **slot) delete record;
        delete *slot;
        *slot = nullptr;
    }
}

// A device whose eleven lists have arrived (all empty), so showing it starts no load.
struct LoadedDevice {
    LoadedDevice() {
        for (int kind = 0; kind < TreeCtrlIcon_Count; ++kind) {
            *device.ListSlot(kind) = new RecordList();
        }
    }
    ~LoadedDevice() { FreeLists(device); }
    RecordList& List(int kind) { return **device.ListSlot(kind); }
    Device device;
};

CallHistory* Call(const wxString& name) {
    CallHistory* call = new CallHistory();
    call->name = name;
    call->address = "+1 555 0100";
    call->date = "2020-01-02 03:04:05";
    call->type = "Incoming";
    call->duration = "00:01:02";
    return call;
}

Sms* Conversation(const wxString& phone, int messages) {
    Sms* sms = new Sms();
    sms->phone = phone;
    sms->another = "Name " + phone;
    for (int i = 0; i < messages; ++i) {
        auto message = std::make_unique<Message>();
        message->text = wxString::Format("message %d", i);
        message->date = "2020-01-02 03:04:05";
        message->type = i % 2;
        sms->messages.push_back(std::move(message));
    }
    return sms;
}

Photo* Picture(const wxString& path, const wxString& name) {
    Photo* photo = new Photo();
    photo->path = path;
    photo->fileName = name;
    photo->size = "1 KB";
    return photo;
}

std::string Utf8(const wxString& text) {
    return text.utf8_string();
}

class KindWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const wxRect place = *DomainFace::GetEntry("/face/kindwindow");
        source_ = ImageUtil::GetBitmapResource("image/base/bg2.png", wxBITMAP_TYPE_PNG);
        background_ = ImageUtil::GetBackgroundImageFromPosition(source_, place.x, place.y,
                                                                place.width, place.height);
        frame_ = new wxFrame(nullptr, wxID_ANY, "kinds", wxPoint(0, 0), wxDefaultSize,
                             wxDEFAULT_FRAME_STYLE & ~wxRESIZE_BORDER);
        frame_->SetClientSize(place.GetSize());
        window_ = new DhRecoveryKindWindow();
        ASSERT_TRUE(window_->Create(&background_, frame_, 1, wxPoint(0, 0), place.GetSize(),
                                    wxBORDER_NONE));
        window_->Hide();
        spy_ = new EventSpy(window_);
        window_->PushEventHandler(spy_);
        window_->AddObserver(&list_);
        frame_->Show();
        guitest::Settle();
    }
    void TearDown() override {
        // No worker may post into a destroyed screen.
        EXPECT_TRUE(guitest::WaitFor(
            "the screen's workers to finish", [this] { return window_->GetPending() == 0; },
            20000));
        guitest::Settle();
        window_->PopEventHandler(true);
        frame_->Destroy();
        guitest::Settle();
        // Grids point into their records, so records go after the windows.
        devices_.clear();
    }

    // A device that lives until the screen is gone.
    LoadedDevice& NewDevice() {
        devices_.push_back(std::make_unique<LoadedDevice>());
        return *devices_.back();
    }

    wxString NodeText(int kind) const {
        return window_->GetTree()->GetItemText(window_->GetKindNode(kind));
    }
    // Selects a node the way a user's click does: from a node that was selected before.
    void Select(int kind) {
        DhTreeCtrl* tree = window_->GetTree();
        const int other = kind == 0 ? 1 : 0;
        if (!tree->GetSelection().IsOk()) {
            tree->SelectItem(window_->GetKindNode(other));
        }
        if (tree->GetSelection() == window_->GetKindNode(kind)) {
            tree->SelectItem(window_->GetKindNode(other));
        }
        tree->SelectItem(window_->GetKindNode(kind));
        guitest::Settle();
    }
    // Lets queued row batches and thumbnails arrive.
    void Drain() {
        EXPECT_TRUE(guitest::WaitFor(
            "queued row batches and thumbnails to arrive",
            [this] { return window_->GetPending() == 0 && window_->GetQueuedReportBatches() == 0; },
            20000));
        guitest::Settle();
    }
    DhPhotoCheckCellRender* Cell(int row, int col) {
        return DhRecoveryKindWindow::CheckCell(window_->GetCurrentGrid(), row, col);
    }
    wxPoint CellCentre(wxGrid* grid, int row, int col) {
        wxRect rect = grid->CellToRect(row, col);
        grid->CalcScrolledPosition(rect.x, rect.y, &rect.x, &rect.y);
        return grid->GetGridWindow()->ClientToScreen(rect.GetPosition() +
                                                     wxPoint(rect.width / 2, rect.height / 2));
    }
    // A single click: far enough from the one before that it never makes a double click.
    void Click(wxGrid* grid, int row, int col) { guitest::Click(CellCentre(grid, row, col)); }
    void Press(DhWordButton* button) {
        wxCommandEvent press(wxEVT_BUTTON, button->GetId());
        press.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(press);
    }
    void SetCheckAll(bool value) {
        window_->GetCheckAll()->SetValue(value);
        wxCommandEvent changed(wxEVT_CHECKBOX, DhRecoveryKindWindow::kCheckAllId);
        changed.SetInt(value ? 1 : 0);
        changed.SetEventObject(window_->GetCheckAll());
        window_->GetCheckAll()->GetEventHandler()->ProcessEvent(changed);
    }

    wxBitmap source_;
    wxBitmap background_;
    wxFrame* frame_ = nullptr;
    DhRecoveryKindWindow* window_ = nullptr;
    EventSpy* spy_ = nullptr;
    ListScreen list_;
    std::vector<std::unique_ptr<LoadedDevice>> devices_;
};

const char* const kLabels[] = {"Call History", "Contacts",    "Messages", "Attachments",
                               "Notes",        "Safari",      "Calendar", "Reminders",
                               "Voice Memos",  "Camera Roll", "Photos"};

TEST_F(KindWindowTest, ScanCountsEveryKindInLoadOrderAndEnablesBackWithTheLast) {
    fixture::TempDir tmp;
    fixture::SmsFixture sms;
    const int64_t ann = sms.AddChat("+15551234567");
    sms.AddMessage(ann, "Hi Ann", 599529600, 1);
    sms.AddMessage(ann, "Hello back", 599529660, 0);
    const int64_t bo = sms.AddChat("+15550001111");
    sms.AddMessage(bo, "Who is this?", 599529700, 0);
    ASSERT_TRUE(sms.Write(tmp.Path("sms.db")));
    fixture::BackupBuilder builder(tmp.Path("backup"), fixture::ManifestKind::Db);
    builder.AddFolder("HomeDomain", "Library/SMS");
    builder.AddFileFromDisk("HomeDomain", "Library/SMS/sms.db", tmp.Path("sms.db"));
    ASSERT_TRUE(builder.Write());
    fixture::DevicePtr backup = fixture::ListedDevice(builder.BackupPath(), builder.kind());
    Device device;
    device.backup = backup.get();

    window_->AcceptMessage(nullptr, &device);
    EXPECT_TRUE(window_->IsShown());
    EXPECT_FALSE(window_->GetBackButton()->IsEnabled());
    for (int kind = 0; kind < TreeCtrlIcon_Count; ++kind) {
        // Not counted yet: the summary's mark, not a count of nothing.
        EXPECT_EQ(Utf8(NodeText(kind)), std::string(kLabels[kind]) + " (\u2026)");
    }
    ASSERT_TRUE(guitest::WaitFor(
        "the screen's workers to finish", [this] { return window_->GetPending() == 0; }, 20000));

    // Every live list, then every kind's deleted items, in the same order.
    std::vector<int> order = {1, 0, 4, 5, 6, 7, 2, 3, 8, 9, 10};
    // Then every kind's content status, at once.
    order.push_back(kContentStatusEventId);
    for (int i = 0; i < 11; ++i) order.push_back(kDeletedListEventId + order[i]);
    EXPECT_EQ(spy_->ids, order);
    EXPECT_EQ(spy_->backEnabledBefore, std::vector<bool>(23, false));
    EXPECT_TRUE(window_->GetBackButton()->IsEnabled());
    EXPECT_EQ(window_->GetGauge()->GetValue(), 100);
    EXPECT_EQ(Utf8(NodeText(2)), "Messages (2)");
    EXPECT_EQ(Utf8(NodeText(0)), "Call History (0)");

    // A kind the backup holds no database of has an empty grid, and says so in its place.
    Select(TreeCtrlIcon_Note);
    ASSERT_NE(window_->GetCurrentGrid(), nullptr);
    EXPECT_FALSE(window_->GetCurrentGrid()->IsShown());
    EXPECT_EQ(Utf8(window_->GetStatusText()), "This backup holds no notes database.");
    EXPECT_EQ(window_->GetCurrentGrid()->GetNumberRows(), 0);
    Select(TreeCtrlIcon_Sms);
    Drain();
    ASSERT_EQ(window_->GetCurrentGrid()->GetNumberRows(), 2);
    const wxString phones = window_->GetCurrentGrid()->GetCellValue(0, 2) + "|" +
                            window_->GetCurrentGrid()->GetCellValue(1, 2);
    EXPECT_NE(phones.Find("5551234567"), wxNOT_FOUND) << Utf8(phones);
    EXPECT_NE(phones.Find("5550001111"), wxNOT_FOUND) << Utf8(phones);
    window_->Hide();
    FreeLists(device);
}

TEST_F(KindWindowTest, RowsArriveInBatchesOfFifty) {
    const struct {
        int records;
        std::vector<std::pair<long, int>> batches;
    } cases[] = {
        {120, {{0, 50}, {50, 100}, {100, 120}}},
        {100, {{0, 50}, {50, 100}}},
        {7, {{0, 7}}},
        {0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.records);
        LoadedDevice& loaded = NewDevice();
        for (int i = 0; i < c.records; ++i) {
            loaded.List(TreeCtrlIcon_CallHistory).push_back(Call(wxString::Format("c%d", i)));
        }
        spy_->reportBatches.clear();
        window_->AcceptMessage(nullptr, &loaded.device);
        Select(TreeCtrlIcon_CallHistory);
        Drain();
        EXPECT_EQ(spy_->reportBatches, c.batches);
        wxGrid* grid = window_->GetCurrentGrid();
        ASSERT_EQ(grid->GetNumberRows(), c.records);
        for (int row = 0; row < c.records; ++row) {
            ASSERT_NE(Cell(row, 0), nullptr);
            EXPECT_EQ(Cell(row, 0)->text, wxString::Format("%d", row + 1));
            EXPECT_EQ(Cell(row, 0)->checked, 0);
            EXPECT_EQ(grid->GetCellValue(row, 1), wxString::Format("c%d", row));
        }
        // The grid belongs to the device: selecting again adds no rows.
        spy_->reportBatches.clear();
        Select(TreeCtrlIcon_CallHistory);
        Drain();
        EXPECT_TRUE(spy_->reportBatches.empty());
        EXPECT_EQ(grid->GetNumberRows(), c.records);
    }
}

// Rows come one batch per turn of the event loop: an event posted while the first batch
// is added is handled before the second one, not after the whole list. The test helpers
// pump the loop in their own way, so this runs a real event loop of the program's kind.
TEST_F(KindWindowTest, OtherEventsRunBetweenTwoRowBatches) {
    LoadedDevice& loaded = NewDevice();
    for (int i = 0; i < 120; ++i) {
        loaded.List(TreeCtrlIcon_CallHistory).push_back(Call(wxString::Format("c%d", i)));
    }
    window_->AcceptMessage(nullptr, &loaded.device);
    DhTreeCtrl* tree = window_->GetTree();
    tree->SelectItem(window_->GetKindNode(TreeCtrlIcon_Contact));
    guitest::Settle();
    spy_->markAfterFirstBatch = true;
    spy_->order.clear();

    wxGUIEventLoop loop;
    spy_->afterReport = [&] {
        if (window_->GetQueuedReportBatches() == 0) loop.ScheduleExit();
    };
    wxTimer guard;
    guard.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { loop.ScheduleExit(); });
    guard.StartOnce(10000);
    tree->SelectItem(window_->GetKindNode(TreeCtrlIcon_CallHistory));
    loop.Run();
    guard.Stop();
    spy_->afterReport = nullptr;
    Drain();

    EXPECT_EQ(spy_->order, (std::vector<std::string>{"rows 0", "marker", "rows 50", "rows 100"}));
    EXPECT_EQ(window_->GetCurrentGrid()->GetNumberRows(), 120);
}

TEST_F(KindWindowTest, EveryKindHasItsColumnsAndCellTexts) {
    LoadedDevice& loaded = NewDevice();
    loaded.List(TreeCtrlIcon_CallHistory).push_back(Call("<b>Ann</b> & Co"));
    Contact* person = new Contact();
    person->name = "Ann Lee";
    person->organization = "Acme";
    person->properties = {{"Mobile", "+1 555-123-4567"}, {"Home", "ann@example.com"}};
    loaded.List(TreeCtrlIcon_Contact).push_back(person);
    loaded.List(TreeCtrlIcon_Sms).push_back(Conversation("+15551234567", 2));
    Note* note = new Note();
    note->modifyDate = "2021-05-06 07:08:09";
    note->title = "Groceries";
    note->body = "milk";
    loaded.List(TreeCtrlIcon_Note).push_back(note);
    SafariHistory* page = new SafariHistory();
    page->title = "Example";
    page->type = "History";
    page->url = "https://example.com/";
    loaded.List(TreeCtrlIcon_Safari).push_back(page);
    Calendar* event = new Calendar();
    event->title = "Dentist";
    event->allDay = "No";
    event->status = "hidden";
    loaded.List(TreeCtrlIcon_Calendar).push_back(event);
    Calendar* reminder = new Calendar();
    reminder->title = "Call Bo";
    reminder->status = "Completed";
    loaded.List(TreeCtrlIcon_Reminder).push_back(reminder);
    VoiceMemos* memo = new VoiceMemos();
    memo->name = "Memo 1";
    memo->path = "/backup/ab/abcdef";
    memo->size = "2 KB";
    loaded.List(TreeCtrlIcon_VoiceMemo).push_back(memo);

    const struct {
        int kind;
        int gridWidth;  // 0: the skin's grid width
        std::vector<std::pair<std::string, int>> columns;
        std::vector<std::string> row;  // from column 1
    } cases[] = {
        {0,
         0,
         {{"ID", 60},
          {"Name", 120},
          {"Phone Number", 150},
          {"Date Time", 130},
          {"Type", 80},
          {"Duration", 90}},
         {"<b>Ann</b> & Co", "+1 555 0100", "2020-01-02 03:04:05", "Incoming", "00:01:02"}},
        {1,
         0,
         {{"ID", 80},
          {"Name", 140},
          {"Others", 220},
          {"Organization", 80},
          {"Department", 80},
          {"Note", 140},
          {"Birthday", 100},
          {"Job Title", 100},
          {"Nick Name", 80}},
         {"Ann Lee", " [Mobile]+1 555-123-4567 [Home]ann@example.com", "Acme", " ", " ", " ", " ",
          " "}},
        {2,
         280,
         {{"ID", 60}, {"Name", 100}, {"Phone Number", 120}},
         {"Name +15551234567", "+15551234567"}},
        {4,
         456,  // the note pane takes the rest
         {{"ID", 60}, {"Date Time", 144}, {"Title", 200}, {"Contents", 200}},
         {"2021-05-06 07:08:09", "Groceries", "milk"}},
        {5,
         0,
         {{"ID", 80}, {"Title", 260}, {"Type", 60}, {"Url", 300}},
         {"Example", "History", "https://example.com/"}},
        {6,
         0,
         {{"ID", 80},
          {"Title", 140},
          {"Location", 100},
          {"Description", 130},
          {"Url", 150},
          {"Start Date Time", 140},
          {"End Date Time", 140},
          {"Area", 102},
          {"All Day", 102}},
         {"Dentist", " ", " ", " ", " ", " ", " ", "No"}},
        {7,
         0,
         {{"ID", 80},
          {"Title", 140},
          {"Location", 100},
          {"Description", 130},
          {"Status", 102},
          {"Start Date Time", 140},
          {"Area", 102}},
         {"Call Bo", " ", " ", "Completed", " ", " "}},
        {8,
         0,
         {{"ID", 80},
          {"Name", 160},
          {"Title", 140},
          {"Date Time", 150},
          {"Duration", 70},
          {"Size", 80},
          {".", 0}},
         {"Memo 1", " ", " ", " ", "2 KB", "/backup/ab/abcdef"}},
    };
    window_->AcceptMessage(nullptr, &loaded.device);
    const int skinWidth = DomainFace::GetEntry("/face/kindwindow/grid")->width;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        Select(c.kind);
        Drain();
        wxGrid* grid = window_->GetCurrentGrid();
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(grid, *loaded.device.GridSlot(c.kind));
        EXPECT_EQ(grid->GetSize().GetWidth(), c.gridWidth != 0 ? c.gridWidth : skinWidth);
        EXPECT_EQ(window_->GetMessageView()->IsShown(), c.kind == TreeCtrlIcon_Sms);
        EXPECT_EQ(window_->GetNotePane()->IsShown(), c.kind == TreeCtrlIcon_Note);
        ASSERT_EQ(grid->GetNumberCols(), static_cast<int>(c.columns.size()));
        // The columns fill the grid but for a vertical scroll bar's room; a short text in a
        // full-width grid is whole, an empty column is narrower than one with text, a hidden one
        // stays hidden.
        const int room =
            grid->GetClientSize().GetWidth() - wxSystemSettings::GetMetric(wxSYS_VSCROLL_X);
        int total = 0;
        wxClientDC dc(grid->GetGridWindow());
        dc.SetFont(grid->GetDefaultCellFont());
        int narrowestFilled = room;
        int widestEmpty = 0;
        for (size_t col = 0; col < c.columns.size(); ++col) {
            EXPECT_EQ(Utf8(grid->GetColLabelValue(col)), c.columns[col].first);
            const int width = grid->GetColSize(col);
            if (c.columns[col].second == 0) {
                EXPECT_EQ(width, 0) << col;
            }
            if (col > 0 && col <= c.row.size() && c.columns[col].second > 0 &&
                col + 1 < c.columns.size()) {
                const wxString text = wxString::FromUTF8(c.row[col - 1]);
                // The narrow message list shares its room instead.
                if (c.gridWidth == 0) {
                    EXPECT_GE(width, dc.GetTextExtent(text).x) << col;
                }
                if (text == " ") {
                    widestEmpty = std::max(widestEmpty, width);
                } else {
                    narrowestFilled = std::min(narrowestFilled, width);
                }
            }
            total += width;
        }
        EXPECT_LE(widestEmpty, narrowestFilled);
        EXPECT_EQ(total, room);
        ASSERT_EQ(grid->GetNumberRows(), 1);
        EXPECT_EQ(Cell(0, 0)->text, "1");
        EXPECT_EQ(grid->GetCellValue(0, 0), " ");
        for (size_t col = 1; col <= c.row.size(); ++col) {
            EXPECT_EQ(Utf8(grid->GetCellValue(0, col)), c.row[col - 1]) << col;
            EXPECT_TRUE(grid->IsReadOnly(0, col));
            int horizontal = 0;
            int vertical = 0;
            grid->GetCellAlignment(0, col, &horizontal, &vertical);
            EXPECT_EQ(horizontal, wxALIGN_LEFT);
            EXPECT_EQ(vertical, wxALIGN_CENTRE);
        }
    }
}

TEST_F(KindWindowTest, SelectionRules) {
    LoadedDevice& loaded = NewDevice();
    loaded.List(TreeCtrlIcon_CallHistory).push_back(Call("Ann"));
    loaded.List(TreeCtrlIcon_CallHistory).push_back(Call("Bo"));
    // Contacts have not arrived yet.
    delete &loaded.List(TreeCtrlIcon_Contact);
    loaded.device.contactList = nullptr;
    window_->AcceptMessage(nullptr, &loaded.device);

    // An event without a previous item is ignored.
    wxTreeEvent first(wxEVT_TREE_SEL_CHANGED, window_->GetTree(),
                      window_->GetKindNode(TreeCtrlIcon_CallHistory));
    window_->OnSelChanged(first);
    EXPECT_EQ(window_->GetCurrentGrid(), nullptr);
    EXPECT_EQ(loaded.device.callHistoryGrid, nullptr);

    Select(TreeCtrlIcon_CallHistory);
    Drain();
    wxGrid* calls = window_->GetCurrentGrid();
    ASSERT_NE(calls, nullptr);
    SetCheckAll(true);
    EXPECT_EQ(Cell(0, 0)->checked, 1);
    EXPECT_EQ(Cell(1, 0)->checked, 1);
    SetCheckAll(false);
    EXPECT_EQ(Cell(1, 0)->checked, 0);
    Cell(1, 0)->checked = 1;
    SetCheckAll(true);

    // A kind that has not arrived: the earlier grid is hidden, no grid is shown (so
    // Recover has nothing to take), the box is cleared and the marks stay.
    Select(TreeCtrlIcon_Sms);
    EXPECT_TRUE(window_->GetMessageView()->IsShown());
    Select(TreeCtrlIcon_CallHistory);
    SetCheckAll(true);
    Select(TreeCtrlIcon_Contact);
    EXPECT_FALSE(window_->GetMessageView()->IsShown());
    EXPECT_FALSE(window_->GetCheckAll()->GetValue());
    EXPECT_FALSE(calls->IsShown());
    EXPECT_EQ(window_->GetCurrentGrid(), nullptr);
    EXPECT_EQ(window_->GetCurrentKind(), TreeCtrlIcon_Contact);
    EXPECT_EQ(loaded.device.contactGrid, nullptr);
    Select(TreeCtrlIcon_CallHistory);
    EXPECT_TRUE(calls->IsShown());
    EXPECT_EQ(Cell(0, 0)->checked, 1);
    EXPECT_EQ(Cell(1, 0)->checked, 1);
}

TEST_F(KindWindowTest, RecoverNeedsACheckedItemAndAFolder) {
    fixture::TempDir out;
    LoadedDevice& loaded = NewDevice();
    loaded.List(TreeCtrlIcon_CallHistory).push_back(Call("Ann"));
    loaded.List(TreeCtrlIcon_CallHistory).push_back(Call("Bo"));
    window_->AcceptMessage(nullptr, &loaded.device);
    {
        SCOPED_TRACE("no kind on show");
        guitest::ShownMessage box;
        wxTEST_DIALOG(Press(window_->GetRecoverButton()), guitest::ExpectMessage(&box, wxID_OK));
        EXPECT_EQ(Utf8(box.message), "No item selected!");
        EXPECT_EQ(box.caption, GetWholeProductAlias());
    }
    Select(TreeCtrlIcon_CallHistory);
    Drain();
    {
        SCOPED_TRACE("nothing checked");
        guitest::ShownMessage box;
        wxTEST_DIALOG(Press(window_->GetRecoverButton()), guitest::ExpectMessage(&box, wxID_OK));
        EXPECT_EQ(Utf8(box.message), "No item selected!");
    }
    Click(window_->GetCurrentGrid(), 1, 0);
    ASSERT_EQ(Cell(1, 0)->checked, 1);
    {
        SCOPED_TRACE("cancelled");
        bool shown = false;
        const int gauge = window_->GetGauge()->GetValue();
        wxTEST_DIALOG(Press(window_->GetRecoverButton()),
                      ExpectFolder(wxString::FromUTF8(out.path()), wxID_CANCEL, &shown));
        EXPECT_TRUE(shown);
        EXPECT_EQ(window_->GetPending(), 0);
        EXPECT_EQ(window_->GetGauge()->GetValue(), gauge);
        EXPECT_TRUE(window_->GetBackButton()->IsEnabled());
    }
    {
        SCOPED_TRACE("confirmed");
        bool shown = false;
        wxTEST_DIALOG(Press(window_->GetRecoverButton()),
                      ExpectFolder(wxString::FromUTF8(out.path()), wxID_OK, &shown));
        EXPECT_TRUE(shown);
        EXPECT_FALSE(window_->GetBackButton()->IsEnabled());
        guitest::ShownMessage result;
        wxTEST_DIALOG(Drain(), guitest::ExpectMessage(&result, wxID_NO));
        EXPECT_EQ(Utf8(result.message),
                  "Items recovered: 1\nReport: Call History.html\nFolder: " + out.path());
        EXPECT_TRUE(window_->GetBackButton()->IsEnabled());
        EXPECT_EQ(window_->GetGauge()->GetValue(), 100);
        const std::string report = fixture::ReadFile(out.Path("Call History.html"));
        EXPECT_NE(report.find("Bo"), std::string::npos) << report;
        EXPECT_EQ(report.find("Ann"), std::string::npos);
    }
}

TEST_F(KindWindowTest, BackThenTheSameBackupAgainKeepsCountsGridsAndMarks) {
    LoadedDevice& loaded = NewDevice();
    for (int i = 0; i < 3; ++i) loaded.List(TreeCtrlIcon_CallHistory).push_back(Call("Ann"));
    window_->AcceptMessage(nullptr, &loaded.device);
    EXPECT_EQ(Utf8(NodeText(0)), "Call History (3)");
    Select(TreeCtrlIcon_CallHistory);
    Drain();
    wxGrid* grid = window_->GetCurrentGrid();
    Click(grid, 2, 0);
    ASSERT_EQ(Cell(2, 0)->checked, 1);

    Press(window_->GetBackButton());
    EXPECT_FALSE(window_->IsShown());
    EXPECT_FALSE(grid->IsShown());
    EXPECT_EQ(window_->GetCurrentGrid(), nullptr);
    EXPECT_EQ(list_.calls, 1);
    EXPECT_EQ(list_.last, nullptr);
    EXPECT_EQ(Utf8(NodeText(0)), "Call History (\u2026)");
    EXPECT_FALSE(window_->GetTree()->GetSelection().IsOk());

    spy_->ids.clear();
    window_->AcceptMessage(nullptr, &loaded.device);
    EXPECT_EQ(Utf8(NodeText(0)), "Call History (3)");
    EXPECT_EQ(window_->GetPending(), 0);
    EXPECT_TRUE(window_->GetBackButton()->IsEnabled());
    Select(TreeCtrlIcon_CallHistory);
    Drain();
    EXPECT_TRUE(spy_->ids.empty());
    EXPECT_EQ(window_->GetCurrentGrid(), grid);
    EXPECT_EQ(Cell(2, 0)->checked, 1);
    EXPECT_EQ(grid->GetNumberRows(), 3);
}

TEST_F(KindWindowTest, AClickOpensAConversationAndOnlyTheFirstColumnTogglesItsMark) {
    LoadedDevice& loaded = NewDevice();
    for (int i = 0; i < 4; ++i) {
        loaded.List(TreeCtrlIcon_Sms)
            .push_back(Conversation(wxString::Format("+1555%d", i), i + 1));
    }
    window_->AcceptMessage(nullptr, &loaded.device);
    Select(TreeCtrlIcon_Sms);
    Drain();
    wxGrid* grid = window_->GetCurrentGrid();
    ASSERT_EQ(grid->GetNumberRows(), 4);
    Click(grid, 2, 1);
    EXPECT_EQ(window_->GetMessageView()->GetShows().size(), 3u);
    EXPECT_EQ(Cell(2, 0)->checked, 0);
    Click(grid, 1, 0);
    EXPECT_EQ(window_->GetMessageView()->GetShows().size(), 2u);
    EXPECT_EQ(Cell(1, 0)->checked, 1);
    Click(grid, 1, 0);
    EXPECT_EQ(Cell(1, 0)->checked, 0);
    // Moving down by keyboard opens the next conversation but checks nothing.
    wxUIActionSimulator keys;
    keys.Char(WXK_DOWN);
    guitest::Settle();
    EXPECT_EQ(grid->GetGridCursorRow(), 2);
    EXPECT_EQ(window_->GetMessageView()->GetShows().size(), 3u);
    for (int row = 0; row < 4; ++row) {
        if (row != 1) {
            EXPECT_EQ(Cell(row, 0)->checked, 0) << row;
        }
    }
    guitest::SaveScreenshot(guitest::GrabClient(window_), "conversation-list");

    // Back forgets the bubbles.
    Press(window_->GetBackButton());
    EXPECT_TRUE(window_->GetMessageView()->GetShows().empty());
}

TEST_F(KindWindowTest, ALanguageChangeKeepsCountsAndRelabelsColumns) {
    LoadedDevice& loaded = NewDevice();
    for (int i = 0; i < 12; ++i) loaded.List(TreeCtrlIcon_CallHistory).push_back(Call("Ann"));
    window_->AcceptMessage(nullptr, &loaded.device);
    Select(TreeCtrlIcon_CallHistory);
    Drain();
    {
        wxLocale german;
        {
            wxLogNull quiet;
            german.Init(wxLANGUAGE_GERMAN, wxLOCALE_DONT_LOAD_DEFAULT);
        }
        wxLocale::AddCatalogLookupPathPrefix(AppUtil::getInstallDirectory() + "/Language");
        ASSERT_TRUE(german.AddCatalog("language"));
        const wxString label = wxGetTranslation("Call History");
        ASSERT_NE(label, "Call History");
        window_->ChangeLanguage();
        EXPECT_EQ(NodeText(0), label + " (12)");
        EXPECT_EQ(NodeText(1), wxGetTranslation("Contacts") + " (0)");
        EXPECT_EQ(window_->GetBackButton()->GetText(), wxGetTranslation("Back"));
        Select(TreeCtrlIcon_CallHistory);
        EXPECT_EQ(window_->GetCurrentGrid()->GetColLabelValue(2), wxGetTranslation("Phone Number"));
        EXPECT_NE(window_->GetCurrentGrid()->GetColLabelValue(2), "Phone Number");
    }
    window_->ChangeLanguage();
    EXPECT_EQ(Utf8(NodeText(0)), "Call History (12)");
}

TEST_F(KindWindowTest, LayoutKeepsButtonsAtTheRightEdgeAndTheGaugeBesideThem) {
    LoadedDevice& loaded = NewDevice();
    window_->AcceptMessage(nullptr, &loaded.device);
    const int width = window_->GetClientSize().GetWidth();
    const wxRect recover = window_->GetRecoverButton()->GetRect();
    const wxRect back = window_->GetBackButton()->GetRect();
    const wxRect gauge = window_->GetGauge()->GetRect();
    EXPECT_EQ(recover.GetRight() + 1, width - 10);
    EXPECT_EQ(back.GetRight() + 1, recover.x - 10);
    EXPECT_EQ(back.y, recover.y);
    EXPECT_EQ(gauge.GetRight() + 1, back.x - 10);
    window_->Hide();
}

// Picture files of the given sizes in a temporary folder.
class PictureFiles {
  public:
    std::string Make(int width, int height) {
        const std::string path = tmp_.Path(std::to_string(width) + "x" + std::to_string(height) +
                                           "-" + std::to_string(count_++) + ".png");
        wxImage image(width, height);
        image.SetRGB(wxRect(0, 0, width, height), 200, 120, 40);
        image.SaveFile(wxString::FromUTF8(path), wxBITMAP_TYPE_PNG);
        return path;
    }
    std::string Missing() const { return tmp_.Path("missing.jpg"); }

  private:
    fixture::TempDir tmp_;
    int count_ = 0;
};

TEST_F(KindWindowTest, ThumbnailsArriveInBatchesOfTwentyAndFillAsManyAPerRowAsFit) {
    PictureFiles files;
    const std::string wide = files.Make(400, 200);
    const std::string tall = files.Make(200, 400);
    const std::string square = files.Make(100, 100);
    LoadedDevice& loaded = NewDevice();
    RecordList& pictures = loaded.List(TreeCtrlIcon_CameraRoll);
    for (int i = 0; i < 43; ++i) {
        const std::string& path = i % 3 == 0 ? wide : i % 3 == 1 ? tall : square;
        pictures.push_back(Picture(wxString::FromUTF8(i == 42 ? files.Missing() : path),
                                   wxString::Format("IMG_%04d.PNG", i)));
    }
    window_->AcceptMessage(nullptr, &loaded.device);
    Select(TreeCtrlIcon_CameraRoll);
    Drain();
    EXPECT_EQ(spy_->imageBatches, (std::vector<std::string>{"0:19", "20:39", "40:42"}));
    ASSERT_FALSE(spy_->ids.empty());
    EXPECT_EQ(spy_->ids.back(), kThumbnailsDoneEventId);
    // Back stays usable while thumbnails arrive (pressing it stops them).
    EXPECT_EQ(spy_->backEnabledBefore, std::vector<bool>(spy_->ids.size(), true));
    EXPECT_TRUE(window_->GetBackButton()->IsEnabled());
    EXPECT_EQ(window_->GetGauge()->GetValue(), 100);

    wxGrid* grid = window_->GetCurrentGrid();
    ASSERT_EQ(grid, loaded.device.cameraRollGrid);
    const int cols = grid->GetNumberCols();
    ASSERT_EQ(cols, KindPictureGrids::ColumnsFor(grid->GetSize().GetWidth()));
    ASSERT_GT(cols, 5) << "the skin's grid holds more than five pictures a row";
    // Every column but the last is whole.
    EXPECT_LE(cols * KindPictureGrids::kColumnWidth + grid->GetRowLabelSize(),
              grid->GetClientSize().GetWidth());
    const int rows = (43 + cols - 1) / cols;
    ASSERT_EQ(grid->GetNumberRows(), rows);
    for (int index = 0; index < 43; ++index) {
        DhPhotoCheckCellRender* cell = Cell(index / cols, index % cols);
        ASSERT_NE(cell, nullptr) << index;
        Photo* photo = static_cast<Photo*>(pictures[index]);
        EXPECT_EQ(cell->bitmap, photo->thumbnail.get());
        EXPECT_EQ(cell->text, photo->fileName);
        EXPECT_FALSE(cell->centred);
        EXPECT_EQ(cell->checkX, 2);
        EXPECT_EQ(cell->checkY, 120);
        EXPECT_EQ(grid->GetCellValue(index / cols, index % cols), " ");
    }
    // The cells after the last picture are empty.
    for (int index = 43; index < rows * cols; ++index) {
        EXPECT_EQ(grid->GetCellValue(index / cols, index % cols), "");
        EXPECT_EQ(Cell(index / cols, index % cols), nullptr);
    }
    const auto thumbnail = [&pictures](int index) {
        return static_cast<Photo*>(pictures[index])->thumbnail->GetSize();
    };
    EXPECT_EQ(thumbnail(0), wxSize(100, 50));
    EXPECT_EQ(thumbnail(1), wxSize(50, 100));
    EXPECT_EQ(thumbnail(2), wxSize(100, 100));
    EXPECT_TRUE(static_cast<Photo*>(pictures[42])->thumbnail->IsOk());
    guitest::SaveScreenshot(guitest::GrabClient(window_), "picture-grid");

    // The same pictures shown for another device are filled at once, with no worker.
    LoadedDevice& again = NewDevice();
    again.List(TreeCtrlIcon_CameraRoll).swap(pictures);
    Press(window_->GetBackButton());
    spy_->ids.clear();
    window_->AcceptMessage(nullptr, &again.device);
    Select(TreeCtrlIcon_CameraRoll);
    EXPECT_EQ(window_->GetPending(), 0);
    EXPECT_TRUE(spy_->ids.empty());
    ASSERT_NE(window_->GetCurrentGrid(), grid);
    EXPECT_EQ(window_->GetCurrentGrid()->GetNumberRows(), rows);
    EXPECT_EQ(KindPictureGrids::PicturesInGrid(window_->GetCurrentGrid()), 43u);
}

TEST_F(KindWindowTest, PictureMarksFollowClicksAndCheckAllAndGiveRowMajorIndices) {
    PictureFiles files;
    const std::string path = files.Make(60, 40);
    LoadedDevice& loaded = NewDevice();
    for (int i = 0; i < 7; ++i) {
        loaded.List(TreeCtrlIcon_Photo)
            .push_back(Picture(wxString::FromUTF8(path), wxString::Format("P%d.PNG", i)));
    }
    window_->AcceptMessage(nullptr, &loaded.device);
    Select(TreeCtrlIcon_Photo);
    Drain();
    wxGrid* grid = window_->GetCurrentGrid();
    const int cols = grid->GetNumberCols();
    ASSERT_GE(cols, 4);
    ASSERT_LT(cols, 7);
    ASSERT_EQ(grid->GetNumberRows(), 2);
    Click(grid, 1, 0);
    Click(grid, 0, 1);
    Click(grid, 1, 3);  // an empty cell
    EXPECT_EQ(grid->GetCellValue(1, 3), "");
    ExportObj order;
    EXPECT_EQ(window_->AddSelectedItem(&order), grid);
    EXPECT_EQ(order.selection, (std::vector<int32_t>{1, cols}));
    Click(grid, 0, 1);
    EXPECT_EQ(Cell(0, 1)->checked, 0);

    SetCheckAll(true);
    for (int index = 0; index < 7; ++index) {
        EXPECT_EQ(Cell(index / cols, index % cols)->checked, 1) << index;
    }
    ExportObj all;
    window_->AddSelectedItem(&all);
    EXPECT_EQ(all.selection, (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6}));
    SetCheckAll(false);
    ExportObj none;
    window_->AddSelectedItem(&none);
    EXPECT_TRUE(none.selection.empty());
}

// Recover with checks in three kinds, pressed while a fourth kind is on show: a report
// per text kind and the copies of the pictures, with a line per kind in the message.
TEST_F(KindWindowTest, RecoverTakesTheCheckedItemsOfEveryKind) {
    fixture::TempDir out;
    PictureFiles files;
    const std::string path = files.Make(60, 40);
    LoadedDevice& loaded = NewDevice();
    loaded.List(TreeCtrlIcon_CallHistory).push_back(Call("Ann"));
    loaded.List(TreeCtrlIcon_CallHistory).push_back(Call("Bo"));
    Note* note = new Note();
    note->title = "Groceries";
    note->body = "milk";
    loaded.List(TreeCtrlIcon_Note).push_back(note);
    for (int i = 0; i < 4; ++i) {
        loaded.List(TreeCtrlIcon_CameraRoll)
            .push_back(Picture(wxString::FromUTF8(path), wxString::Format("IMG_%d.PNG", i)));
    }
    window_->AcceptMessage(nullptr, &loaded.device);
    Select(TreeCtrlIcon_CallHistory);
    Drain();
    SetCheckAll(true);
    Select(TreeCtrlIcon_CameraRoll);
    Drain();
    SetCheckAll(true);
    Select(TreeCtrlIcon_Note);
    Drain();
    Click(window_->GetCurrentGrid(), 0, 0);
    Select(TreeCtrlIcon_Safari);

    wxTEST_DIALOG(Press(window_->GetRecoverButton()), ExpectFolder(out.path()));
    guitest::ShownMessage result;
    wxTEST_DIALOG(Drain(), guitest::ExpectMessage(&result, wxID_NO));
    EXPECT_EQ(Utf8(result.message),
              "Call History: 2 in the report Call History.html\n"
              "Notes: 1 in the report Notes.html\n"
              "Camera Roll: 4 of 4 files copied\n"
              "Folder: " +
                  out.path());
    // Enter takes the plain answer, not Open Folder.
    EXPECT_NE(result.style & wxNO_DEFAULT, 0);
    EXPECT_NE(fixture::ReadFile(out.Path("Call History.html")).find("Bo"), std::string::npos);
    EXPECT_NE(fixture::ReadFile(out.Path("Notes.html")).find("Groceries"), std::string::npos);
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(wxFileName::FileExists(out.Path("IMG_" + std::to_string(i) + ".PNG"))) << i;
    }
}

TEST_F(KindWindowTest, RecoverEverythingOnTheSummaryTakesEveryItemOfEveryKind) {
    fixture::TempDir out;
    LoadedDevice& loaded = NewDevice();
    loaded.List(TreeCtrlIcon_CallHistory).push_back(Call("Ann"));
    Note* note = new Note();
    note->title = "Groceries";
    loaded.List(TreeCtrlIcon_Note).push_back(note);
    window_->AcceptMessage(nullptr, &loaded.device);
    ASSERT_TRUE(window_->GetSummary()->IsShown());
    ASSERT_TRUE(window_->GetRecoverEverythingButton()->IsEnabled());
    {
        SCOPED_TRACE("nothing checked");
        guitest::ShownMessage box;
        wxTEST_DIALOG(Press(window_->GetRecoverButton()), guitest::ExpectMessage(&box, wxID_OK));
        EXPECT_EQ(Utf8(box.message), "No item selected!");
    }
    wxCommandEvent everything(wxEVT_BUTTON, DhRecoveryKindWindow::kRecoverEverythingId);
    everything.SetEventObject(window_->GetRecoverEverythingButton());
    wxTEST_DIALOG(
        window_->GetRecoverEverythingButton()->GetEventHandler()->ProcessEvent(everything),
        ExpectFolder(out.path()));
    EXPECT_FALSE(window_->GetBackButton()->IsEnabled());
    guitest::ShownMessage result;
    wxTEST_DIALOG(Drain(), guitest::ExpectMessage(&result, wxID_NO));
    EXPECT_EQ(Utf8(result.message),
              "Call History: 1 in the report Call History.html\n"
              "Notes: 1 in the report Notes.html\n"
              "Folder: " +
                  out.path());
    EXPECT_EQ(window_->GetGauge()->GetValue(), 100);
    EXPECT_NE(fixture::ReadFile(out.Path("Notes.html")).find("Groceries"), std::string::npos);
}

TEST_F(KindWindowTest, AnEmptyPictureListOnlyFinishes) {
    LoadedDevice& loaded = NewDevice();
    window_->AcceptMessage(nullptr, &loaded.device);
    Select(TreeCtrlIcon_SmsAttachment);
    Drain();
    EXPECT_EQ(spy_->ids, std::vector<int>{kThumbnailsDoneEventId});
    ASSERT_NE(window_->GetCurrentGrid(), nullptr);
    EXPECT_EQ(window_->GetCurrentGrid()->GetNumberRows(), 0);
    EXPECT_TRUE(window_->GetBackButton()->IsEnabled());
}

TEST_F(KindWindowTest, AContactsGridLooksFinished) {
    LoadedDevice& loaded = NewDevice();
    const char* const names[] = {"Ann Lee",
                                 "Bo Chen",
                                 "Carla M\xC3\xBCller",
                                 "Dai Tanaka",
                                 "\xE7\x8E\x8B\xE5\xB0\x8F\xE6\x98\x8E",
                                 "Eve Martin"};
    for (int i = 0; i < 30; ++i) {
        Contact* person = new Contact();
        person->name = wxString::FromUTF8(names[i % 6]);
        person->organization = i % 2 == 0 ? "Acme" : "";
        person->jobTitle = i % 3 == 0 ? "Buyer" : "";
        person->birthday = i % 4 == 0 ? "1990-04-0" + std::to_string(1 + i % 9) : "";
        person->properties = {{"Mobile", wxString::Format("+1 555-01%02d", i)},
                              {"Home", "person" + std::to_string(i) + "@example.com"}};
        loaded.List(TreeCtrlIcon_Contact).push_back(person);
    }
    window_->AcceptMessage(nullptr, &loaded.device);
    Select(TreeCtrlIcon_Contact);
    Drain();
    EXPECT_EQ(window_->GetCurrentGrid()->GetNumberRows(), 30);
    Click(window_->GetCurrentGrid(), 1, 0);
    guitest::SaveScreenshot(guitest::GrabClient(window_), "contacts-grid");
}

// A note protected by a password shows the padlock and the translated word that it is
// locked in place of its text; the others show their text.
TEST_F(KindWindowTest, ALockedNoteShowsTheLockInPlaceOfItsText) {
    LoadedDevice& loaded = NewDevice();
    const char* const titles[] = {"Shopping", "Bank codes", "Packing list"};
    for (int i = 0; i < 3; ++i) {
        Note* note = new Note();
        note->createDate = "2024-06-0" + std::to_string(i + 1) + " 10:00:00";
        note->title = titles[i];
        note->body = i == 1 ? "" : "Milk, eggs, bread";
        note->locked = i == 1;
        loaded.List(TreeCtrlIcon_Note).push_back(note);
    }
    window_->AcceptMessage(nullptr, &loaded.device);
    Select(TreeCtrlIcon_Note);
    Drain();
    wxGrid* grid = window_->GetCurrentGrid();
    ASSERT_EQ(grid->GetNumberRows(), 3);
    for (int row = 0; row < 3; ++row) {
        wxGridCellRenderer* renderer = grid->GetCellRenderer(row, 3);
        auto* lock = dynamic_cast<DhPdfItemGridCellRenderer*>(renderer);
        if (row == 1) {
            ASSERT_NE(lock, nullptr);
            EXPECT_EQ(lock->GetItemType(), DhPdfItemGridCellRenderer::kDelete);
            EXPECT_EQ(lock->GetItemText(), "This note is locked.");
            EXPECT_EQ(grid->GetCellValue(row, 3), " ");
        } else {
            EXPECT_EQ(lock, nullptr);
            EXPECT_EQ(grid->GetCellValue(row, 3), "Milk, eggs, bread");
        }
        renderer->DecRef();
    }
    guitest::SaveScreenshot(guitest::GrabClient(window_), "locked-note");
}

// The toolkit reports a refresh rectangle of negative size on the process's stderr (the
// columns past a narrow header used to cause one per column): nothing of the kind may
// appear while every text kind is shown.
TEST_F(KindWindowTest, ShowingEveryTextKindRefreshesNoInvalidRectangle) {
    LoadedDevice& loaded = NewDevice();
    window_->AcceptMessage(nullptr, &loaded.device);
    fixture::TempDir dir;
    const std::string capture = dir.Path("stderr.txt");
    std::fflush(stderr);
    const int saved = dup(STDERR_FILENO);
    ASSERT_TRUE(std::freopen(capture.c_str(), "w", stderr) != nullptr);
    for (int kind = 0; kind < TreeCtrlIcon_Count; ++kind) {
        if (!DhRecoveryKindWindow::IsPictureKind(kind)) {
            Select(kind);
            Drain();
        }
    }
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    std::ifstream in(capture);
    const std::string written((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(written.find("Invalid rectangle"), std::string::npos) << written;
}

// Deleted items come after the live counts: the tree says how many, and "Show deleted
// items" (kept across runs) adds them after the live rows, in the theme's colour, with a
// column that says where each was found.
TEST_F(KindWindowTest, DeletedItemsAreCountedAndShownWhenAskedFor) {
    fixture::TempDir tmp;
    fixture::NoteStoreFixture notes(fixture::NoteStoreFixture::Generation::Ios15);
    const std::string body = fixture::Gzip(fixture::NoteDocument("Milk"));
    notes.AddModernNote(600000000, 600000000, 600000000, 600000100, "Shopping", body, false);
    notes.AddModernNote(600000000, 600000000, 600000000, 600000200, "Old plans", body, false);
    notes.DeleteLastNote(fixture::NoteStoreFixture::Deletion::RecentlyDeletedFolder);
    fixture::CallHistoryStoreFixture calls;
    for (int i = 0; i < 3; ++i) {
        calls.Add(fixture::StoreCall().Address("+4930555000").Date(700000000.0 + i).Originated(1));
    }
    calls.AddSql("PRAGMA secure_delete = OFF; DELETE FROM ZCALLRECORD WHERE Z_PK = 2;");
    ASSERT_TRUE(notes.Write(tmp.Path("NoteStore.sqlite")));
    ASSERT_TRUE(calls.Write(tmp.Path("CallHistory.storedata")));
    fixture::BackupBuilder builder(tmp.Path("backup"), fixture::ManifestKind::Db);
    builder.AddFileFromDisk("AppDomainGroup-group.com.apple.notes", "NoteStore.sqlite",
                            tmp.Path("NoteStore.sqlite"));
    builder.AddFileFromDisk("HomeDomain", "Library/CallHistoryDB/CallHistory.storedata",
                            tmp.Path("CallHistory.storedata"));
    ASSERT_TRUE(builder.Write());
    fixture::DevicePtr backup = fixture::ListedDevice(builder.BackupPath(), builder.kind());
    Device device;
    device.backup = backup.get();
    EXPECT_FALSE(window_->GetShowDeleted()->GetValue());

    window_->AcceptMessage(nullptr, &device);
    Drain();
    EXPECT_EQ(Utf8(NodeText(TreeCtrlIcon_Note)), "Notes (1) \u00B7 1 deleted");
    EXPECT_EQ(Utf8(NodeText(TreeCtrlIcon_CallHistory)), "Call History (2) \u00B7 1 deleted");
    EXPECT_EQ(Utf8(NodeText(TreeCtrlIcon_Contact)), "Contacts (0)");

    Select(TreeCtrlIcon_Note);
    Drain();
    ASSERT_TRUE(window_->GetShowDeleted()->IsShown());
    const int columns = window_->GetCurrentGrid()->GetNumberCols();
    EXPECT_EQ(window_->GetCurrentGrid()->GetNumberRows(), 1);

    window_->GetShowDeleted()->SetValue(true);
    wxCommandEvent toggled(wxEVT_CHECKBOX, DhRecoveryKindWindow::kShowDeletedId);
    window_->GetShowDeleted()->GetEventHandler()->ProcessEvent(toggled);
    Drain();
    wxGrid* grid = window_->GetCurrentGrid();
    ASSERT_EQ(grid->GetNumberRows(), 2);
    ASSERT_EQ(grid->GetNumberCols(), columns + 1);
    EXPECT_EQ(Utf8(grid->GetColLabelValue(columns)), "Deleted");
    EXPECT_EQ(Utf8(grid->GetCellValue(1, columns)), "Recently Deleted");
    EXPECT_EQ(Utf8(grid->GetCellValue(0, columns)).find_first_not_of(' '), std::string::npos);
    // The deleted row's cell carries the mark, the live row's none; the column is in view.
    wxGridCellRenderer* renderer = grid->GetCellRenderer(1, columns);
    EXPECT_NE(dynamic_cast<DeletedCellRenderer*>(renderer), nullptr);
    renderer->DecRef();
    renderer = grid->GetCellRenderer(0, columns);
    EXPECT_EQ(dynamic_cast<DeletedCellRenderer*>(renderer), nullptr);
    renderer->DecRef();
    int right = 0;
    for (int col = 0; col <= columns; ++col) right += grid->GetColSize(col);
    EXPECT_LE(right, grid->GetClientSize().x);
    EXPECT_EQ(grid->GetOrCreateCellAttrPtr(1, 1)->GetTextColour(),
              DomainFace::GetColour("/face/kindwindow/deleted/colour"));
    EXPECT_TRUE(OnOffSetting("show_deleted.txt").Get());
    guitest::SaveScreenshot(guitest::GrabClient(window_), "deleted-notes");

    Select(TreeCtrlIcon_CallHistory);
    Drain();
    ASSERT_EQ(window_->GetCurrentGrid()->GetNumberRows(), 3);
    const int last = window_->GetCurrentGrid()->GetNumberCols() - 1;
    EXPECT_EQ(Utf8(window_->GetCurrentGrid()->GetCellValue(2, last)), "Free space");
}

// With deleted items shown, a live conversation holds its deleted messages in their place
// by date, each marked under its bubble; a deleted row's "Deleted" cell carries the
// waste-bin mark and fits the grid; a deleted picture carries the mark on its thumbnail.
TEST_F(KindWindowTest, DeletedMessagesAndPicturesAreMarkedInPlace) {
    fixture::TempDir tmp;
    fixture::SmsFixture sms(fixture::SmsFixture::Columns::Edits);
    const int64_t ann = sms.AddChat("+15551234567");
    sms.AddMessage(ann, "Kept", 700000000, 1);
    sms.AddMessage(ann, "Regretted", 700000060, 1);
    sms.RecentlyDelete(sms.LastMessage(), 700000500LL * 1000000000LL);
    sms.AddMessage(ann, "Answer", 700000120, 0);
    ASSERT_TRUE(sms.Write(tmp.Path("sms.db")));
    fixture::PhotosFixture photos(fixture::PhotosFixture::Schema::Asset);
    photos.AddAsset("DCIM/100APPLE", "IMG_0001.JPG");
    photos.AddTrashedAsset("DCIM/100APPLE", "IMG_0002.JPG", 700000000);
    ASSERT_TRUE(photos.Write(tmp.Path("Photos.sqlite")));
    fixture::BackupBuilder builder(tmp.Path("backup"), fixture::ManifestKind::Db);
    builder.AddFileFromDisk("HomeDomain", "Library/SMS/sms.db", tmp.Path("sms.db"));
    builder.AddFileFromDisk("CameraRollDomain", "Media/PhotoData/Photos.sqlite",
                            tmp.Path("Photos.sqlite"));
    for (const char* name : {"IMG_0001.JPG", "IMG_0002.JPG"}) {
        builder.AddFile("CameraRollDomain", std::string("Media/DCIM/100APPLE/") + name,
                        fixture::PhotosFixture::JpegBytes(900));
    }
    ASSERT_TRUE(builder.Write());
    fixture::DevicePtr backup = fixture::ListedDevice(builder.BackupPath(), builder.kind());
    Device device;
    device.backup = backup.get();
    window_->AcceptMessage(nullptr, &device);
    Drain();
    window_->GetShowDeleted()->SetValue(true);
    wxCommandEvent toggled(wxEVT_CHECKBOX, DhRecoveryKindWindow::kShowDeletedId);
    window_->GetShowDeleted()->GetEventHandler()->ProcessEvent(toggled);

    Select(TreeCtrlIcon_Sms);
    Drain();
    wxGrid* grid = window_->GetCurrentGrid();
    EXPECT_EQ(Utf8(NodeText(TreeCtrlIcon_Sms)), "Messages (1) \u00B7 1 deleted");
    // One conversation: the live one, holding its deleted message.
    ASSERT_EQ(grid->GetNumberRows(), 1);
    guitest::Click(CellCentre(grid, 0, 1));
    guitest::Settle();
    const auto& shows = window_->GetMessageView()->GetShows();
    ASSERT_EQ(shows.size(), 3u);
    EXPECT_EQ(Utf8(shows[0]->text), "Kept");
    EXPECT_EQ(Utf8(shows[1]->text), "Regretted");
    EXPECT_EQ(Utf8(shows[2]->text), "Answer");
    EXPECT_TRUE(shows[0]->deleted.empty());
    EXPECT_EQ(shows[1]->deleted, wxString::Format(wxGetTranslation("Deleted (%s)"),
                                                  wxGetTranslation("Recently Deleted")));
    EXPECT_TRUE(shows[2]->deleted.empty());
    // The mark's line lies between its bubble and the next one.
    EXPECT_GT(shows[1]->deletedY, shows[1]->bottomY);
    EXPECT_LT(shows[1]->deletedY, shows[2]->topY);
    guitest::SaveScreenshot(guitest::GrabClient(window_), "deleted-message");

    Select(TreeCtrlIcon_CameraRoll);
    Drain();
    grid = window_->GetCurrentGrid();
    int marked = 0;
    for (int col = 0; col < grid->GetNumberCols(); ++col) {
        DhPhotoCheckCellRender* cell = Cell(0, col);
        if (cell == nullptr) continue;
        EXPECT_EQ(cell->mark != nullptr, Utf8(cell->text) == "IMG_0002.JPG") << Utf8(cell->text);
        marked += cell->mark != nullptr ? 1 : 0;
    }
    EXPECT_EQ(marked, 1);
    guitest::SaveScreenshot(guitest::GrabClient(window_), "deleted-picture");

    // The marks in German and Japanese.
    for (const auto& [language, name] :
         {std::make_pair(wxLANGUAGE_GERMAN, "de"), std::make_pair(wxLANGUAGE_JAPANESE, "ja")}) {
        wxLocale locale;
        {
            wxLogNull quiet;
            locale.Init(language, wxLOCALE_DONT_LOAD_DEFAULT);
        }
        wxLocale::AddCatalogLookupPathPrefix(AppUtil::getInstallDirectory() + "/Language");
        ASSERT_TRUE(locale.AddCatalog("language"));
        window_->ChangeLanguage();
        Select(TreeCtrlIcon_Sms);
        Drain();
        guitest::Click(CellCentre(window_->GetCurrentGrid(), 0, 1));
        guitest::Settle();
        const wxString mark = wxString::Format(wxGetTranslation("Deleted (%s)"),
                                               wxGetTranslation("Recently Deleted"));
        EXPECT_NE(mark.BeforeFirst(' '), "Deleted") << name;
        EXPECT_EQ(window_->GetMessageView()->GetShows()[1]->deleted, mark) << name;
        EXPECT_EQ(window_->GetZoneLine()->GetLabel(), ZoneText::Said()) << name;
        wxGrid* list = window_->GetCurrentGrid();
        EXPECT_EQ(list->GetColLabelValue(list->GetNumberCols() - 1), wxGetTranslation("Deleted"));
        guitest::SaveScreenshot(guitest::GrabClient(window_),
                                std::string("deleted-message-") + name);
    }
    window_->ChangeLanguage();
}

}  // namespace

// The summary has no list to search: its search field says where searching happens
// instead of taking typing that does nothing; a kind's grid takes it again.
TEST_F(KindWindowTest, TheSummarysSearchFieldPointsAtTheKinds) {
    LoadedDevice& loaded = NewDevice();
    loaded.List(TreeCtrlIcon_CallHistory).push_back(Call("Ann"));
    window_->AcceptMessage(nullptr, &loaded.device);
    ASSERT_TRUE(window_->GetSummary()->IsShown());
    wxSearchCtrl* field = window_->GetSearchField();
    EXPECT_FALSE(field->IsEnabled());
    EXPECT_EQ(field->GetDescriptiveText(), "Pick a kind on the left to search its list");
    Select(TreeCtrlIcon_CallHistory);
    EXPECT_TRUE(field->IsEnabled());
    EXPECT_EQ(field->GetDescriptiveText(), "Search this list");
    guitest::Click(field->GetScreenRect().GetPosition() + wxPoint(60, 10));
    wxUIActionSimulator keys;
    keys.Text("ann");
    EXPECT_TRUE(guitest::WaitFor("the typing", [&] { return field->GetValue() == "ann"; }));
}
