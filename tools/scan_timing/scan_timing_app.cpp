/*
 * Only outermost handlers are timed: a handler that processes another event inside it
 * is one piece of work for the user, who sees the window stand still for as long as the
 * outer handler runs.
 */
#include "scan_timing_app.h"

#include <wx/grid.h>
#include <wx/srchctrl.h>

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "bridge/device.h"
#include "bridge/record_list.h"
#include "bridge/tree_ctrl_icon_kind.h"
#include "shell/main_frame_idevice_backup.h"
#include "speed_backup.h"
#include "window/base/dh_tree_ctrl.h"
#include "window/base/dh_word_button.h"
#include "window/base/xy_grid.h"
#include "window/content/dh_kind_message_window.h"
#include "window/content/dh_recovery_kind_window.h"
#include "window/content/dh_recovery_list_window.h"
#include "window/content/report_table.h"

namespace {

const int kTimerId = 7300;
const int kTickMs = 5;
const size_t kKeep = 5;
const int kKinds[] = {TreeCtrlIcon_Contact, TreeCtrlIcon_Sms, TreeCtrlIcon_CallHistory,
                      TreeCtrlIcon_CameraRoll};
const int kConversationKinds[] = {TreeCtrlIcon_Sms};
const char* const kKindNames[] = {"call history", "contacts",    "messages", "attachments",
                                  "notes",        "Safari",      "calendar", "reminders",
                                  "voice memos",  "camera roll", "photos"};

double Since(ScanTimingApp::Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(ScanTimingApp::Clock::now() - start).count();
}

std::string Describe(const wxEvtHandler* handler, const wxEvent& event) {
    const wxEventType type = event.GetEventType();
    std::string what = type == wxEVT_THREAD             ? "thread event"
                       : type == wxEVT_SHOW_REPORT      ? "report rows"
                       : type == wxEVT_PAINT            ? "paint"
                       : type == wxEVT_IDLE             ? "idle"
                       : type == wxEVT_SIZE             ? "size"
                       : type == wxEVT_ERASE_BACKGROUND ? "erase"
                                                        : "event type " + std::to_string(type);
    what += " id " + std::to_string(event.GetId());
    if (const wxClassInfo* info = handler->GetClassInfo()) {
        what += " to " + wxString(info->GetClassName()).ToStdString();
    }
    return what;
}

// Peak resident memory of this process in kB (VmHWM), 0 when unknown.
long PeakMemoryKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::stol(line.substr(6));
        }
    }
    return 0;
}

}  // namespace

bool ScanTimingApp::conversationMode_ = false;

ScanTimingApp::ScanTimingApp()
    : timer_(this, kTimerId),
      step_(kWaitList),
      kindIndex_(0),
      frame_(nullptr),
      result_(1),
      longestStall_(0),
      stallKind_(0),
      depth_(0),
      loaded_(0),
      loadStalls_(kTickMs) {}

bool ScanTimingApp::OnInit() {
    if (!MainApp::OnInit()) {
        return false;
    }
    frame_ = dynamic_cast<MainFrameIDeviceBackup*>(GetTopWindow());
    Bind(wxEVT_TIMER, &ScanTimingApp::OnTick, this, kTimerId);
    timer_.Start(kTickMs);
    return true;
}

int ScanTimingApp::OnRun() {
    MainApp::OnRun();
    return result_;
}

void ScanTimingApp::CallEventHandler(wxEvtHandler* handler, wxEventFunctor& functor,
                                     wxEvent& event) const {
    const bool outer = depth_ == 0;
    ++depth_;
    const Clock::time_point start = Clock::now();
    MainApp::CallEventHandler(handler, functor, event);
    const double ms = Since(start);
    --depth_;
    const bool mine = event.GetEventType() == wxEVT_TIMER && event.GetId() == kTimerId;
    if (outer && !mine && step_ != kWaitList) {
        Record(ms, Describe(handler, event));
    }
    if (event.GetEventType() == wxEVT_THREAD && event.GetId() >= 0 &&
        event.GetId() < TreeCtrlIcon_Count && ++loaded_ == TreeCtrlIcon_Count) {
        countsDone_ = Clock::now();
    }
}

void ScanTimingApp::Record(double ms, const std::string& what) const {
    if (step_ == kWaitCounts) {
        if (ms > longestLoad_.ms) longestLoad_ = Span{ms, what};
        loadStalls_.AddHandler(ms, what);
        return;
    }
    if (longest_.size() == kKeep && ms <= longest_.back().ms) return;
    longest_.push_back(Span{ms, what});
    std::sort(longest_.begin(), longest_.end(),
              [](const Span& a, const Span& b) { return a.ms > b.ms; });
    if (longest_.size() > kKeep) longest_.pop_back();
}

void ScanTimingApp::OnTick(wxTimerEvent&) {
    if (frame_ == nullptr) {
        Finish(false);
        return;
    }
    if (step_ != kWaitList) {
        // A tick comes late by as long as the GUI thread was busy without a break.
        const double gap = Since(lastTick_) - kTickMs;
        if (step_ == kWaitCounts) {
            loadStalls_.Tick();
        } else if (gap > longestStall_) {
            longestStall_ = gap;
            stallKind_ = KindAt(std::min(kindIndex_, KindCount() - 1));
        }
    }
    lastTick_ = Clock::now();
    DhRecoveryListWindow* list = frame_->GetListWindow();
    switch (step_) {
        case kWaitList:
            if (!list->IsDevicesRead()) return;
            if (list->GetDevices().empty()) {
                std::fprintf(stderr, "no backup listed\n");
                Finish(false);
                return;
            }
            list->GetGrid()->SelectRow(0);
            step_ = kWaitCounts;
            scanStart_ = Clock::now();
            loadStalls_.Start();
            wxQueueEvent(list->GetScanButton(),
                         new wxCommandEvent(wxEVT_BUTTON, DhRecoveryListWindow::kScanId));
            return;
        case kWaitCounts:
            if (loaded_ < TreeCtrlIcon_Count) return;
            std::printf(
                "Start Scan to the eleventh count: %.0f ms\n",
                std::chrono::duration<double, std::milli>(countsDone_ - scanStart_).count());
            std::printf("  longest handler while the counts arrived: %.1f ms (%s)\n",
                        longestLoad_.ms, longestLoad_.what.c_str());
            std::printf("  longest the window stood still meanwhile: %s\n",
                        StallProbe::Describe(loadStalls_.Longest()).c_str());
            PrintCounts();
            step_ = kShowKind;
            return;
        case kShowKind:
            ShowNextKind();
            return;
        case kWaitKind:
            if (!KindFilled()) return;
            std::printf("%s grid full after %.0f ms\n", kKindNames[KindAt(kindIndex_)],
                        Since(kindStart_));
            if (conversationMode_) {
                PrintLongest("while the rows arrived and the conversation opened");
                scroll_ =
                    std::make_unique<ConversationScroll>(frame_->GetKindWindow()->GetMessageView());
                scrollStart_ = Clock::now();
                step_ = kScroll;
                return;
            }
            TimeSearchAndSort(KindAt(kindIndex_));
            ++kindIndex_;
            step_ = kindIndex_ < KindCount() ? kShowKind : kDone;
            return;
        case kScroll:
            Scroll();
            return;
        case kDone:
            Finish(true);
            return;
    }
}

size_t ScanTimingApp::KindCount() {
    return conversationMode_ ? sizeof(kConversationKinds) / sizeof(kConversationKinds[0])
                             : sizeof(kKinds) / sizeof(kKinds[0]);
}

int ScanTimingApp::KindAt(size_t index) {
    return conversationMode_ ? kConversationKinds[index] : kKinds[index];
}

void ScanTimingApp::PrintCounts() const {
    Device* device = frame_->GetKindWindow()->GetDevice();
    std::printf("  counts:");
    for (int kind = 0; kind < TreeCtrlIcon_Count; ++kind) {
        RecordList* records = *device->ListSlot(kind);
        std::printf(" %s %d%s", kKindNames[kind], static_cast<int>(records->size()),
                    kind + 1 < TreeCtrlIcon_Count ? "," : "\n");
    }
}

void ScanTimingApp::ShowNextKind() {
    DhRecoveryKindWindow* browser = frame_->GetKindWindow();
    DhTreeCtrl* tree = browser->GetTree();
    const int kind = KindAt(kindIndex_);
    kindStart_ = Clock::now();
    if (!tree->GetSelection().IsOk()) {
        // The browser ignores a selection that has no previous one.
        tree->SelectItem(browser->GetKindNode(kind == 0 ? 1 : 0));
    }
    tree->SelectItem(browser->GetKindNode(kind));
    Record(Since(kindStart_), std::string("selecting ") + kKindNames[kind]);
    step_ = kWaitKind;
}

bool ScanTimingApp::KindFilled() const {
    DhRecoveryKindWindow* browser = frame_->GetKindWindow();
    const int kind = KindAt(kindIndex_);
    wxGrid* grid = browser->GetCurrentGrid();
    RecordList* records = *browser->GetDevice()->ListSlot(kind);
    if (grid == nullptr || records == nullptr) return false;
    if (DhRecoveryKindWindow::IsPictureKind(kind)) {
        return browser->GetPending() == 0 &&
               KindPictureGrids::PicturesInGrid(grid) == records->size();
    }
    if (grid->GetNumberRows() != static_cast<int>(records->size())) return false;
    if (kind == TreeCtrlIcon_Sms && grid->GetNumberRows() > 0 && grid->GetGridCursorRow() != 0) {
        // One conversation opened, as a click on its row does.
        const Clock::time_point start = Clock::now();
        grid->SetGridCursor(0, 1);
        Record(Since(start), "opening a conversation");
    }
    return true;
}

void ScanTimingApp::TimeSearchAndSort(int kind) const {
    if (kind != TreeCtrlIcon_Sms && kind != TreeCtrlIcon_CallHistory) return;
    DhRecoveryKindWindow* browser = frame_->GetKindWindow();
    wxSearchCtrl* field = browser->GetSearchField();
    ReportTable* table = DhRecoveryKindWindow::TableOf(browser->GetCurrentGrid());
    if (table == nullptr) return;
    // Growing queries narrow the rows shown; the last ones search every record again.
    const char* const queries[] = {"c", "co", "con", "cont", "5", "55", "", "zz"};
    double slowest = 0;
    std::printf("  search (%zu records):", table->GetLoadedCount());
    for (const char* query : queries) {
        const Clock::time_point start = Clock::now();
        field->SetValue(query);  // the field's change event runs the filter at once
        const double ms = Since(start);
        slowest = std::max(slowest, ms);
        std::printf(" \"%s\" %.1f ms (%d rows),", query, ms, table->GetNumberRows());
    }
    std::printf(" slowest keystroke %.1f ms\n", slowest);
    field->SetValue(wxString());
    const int dateColumn = kind == TreeCtrlIcon_Sms ? 2 : 3;  // messages: the phone number
    for (bool ascending : {true, false}) {
        const Clock::time_point start = Clock::now();
        table->SortBy(dateColumn, ascending);
        std::printf("  sort by column %d %s: %.1f ms\n", dateColumn,
                    ascending ? "ascending" : "descending", Since(start));
    }
}

void ScanTimingApp::PrintLongest(const char* heading) {
    std::printf("Longest GUI-thread handlers %s:\n", heading);
    for (const Span& span : longest_) {
        std::printf("  %8.1f ms  %s\n", span.ms, span.what.c_str());
    }
    if (step_ == kScroll) {
        std::printf("Longest the window stood still meanwhile: %.1f ms\n", longestStall_);
    } else {
        std::printf("Longest the window stood still meanwhile: %.1f ms (while %s filled)\n",
                    longestStall_, kKindNames[stallKind_]);
    }
    longest_.clear();
    longestStall_ = 0;
}

void ScanTimingApp::Scroll() {
    if (scroll_->Step()) return;
    std::printf(
        "Scrolled the conversation's %d px down and up in %zu wheel notches sent, then %zu "
        "page jumps: %.0f ms\n",
        frame_->GetKindWindow()->GetMessageView()->GetLayoutHeight(), scroll_->Notches(),
        scroll_->Jumps(), Since(scrollStart_));
    PrintLongest("while the conversation scrolled");
    MessagePictures& pictures = frame_->GetKindWindow()->GetMessageView()->GetPictures();
    int made = 0;
    const int all = SpeedBackup::kConversationMessages / SpeedBackup::kConversationPictureEvery;
    for (int i = 0; i < all; ++i) made += pictures.Get(static_cast<size_t>(i)) != nullptr;
    std::printf("Pictures shown in their bubbles: %d of %d\n", made, all);
    step_ = kDone;
}

void ScanTimingApp::Finish(bool ok) {
    timer_.Stop();
    if (ok) {
        if (!conversationMode_) PrintLongest("while rows and thumbnails arrived");
        std::printf("Peak memory (VmHWM): %.0f MB\n", PeakMemoryKb() / 1024.0);
    }
    std::fflush(stdout);
    result_ = ok ? 0 : 1;
    if (frame_ != nullptr) frame_->Destroy();
    ExitMainLoop();
}
