#include "memory_probe_app.h"

#include <wx/filefn.h>
#include <wx/frame.h>
#include <wx/log.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

#include "bridge/device.h"
#include "bridge/dh_thread_event.h"
#include "bridge/domain_quarn.h"
#include "bridge/load_task_obj.h"
#include "bridge/record_list.h"
#include "bridge/sms.h"
#include "export/domain_export.h"
#include "export/export_obj.h"
#include "service/service.h"
#include "window/content/dh_kind_message_window.h"

namespace {

const int kKinds = 11;

// The peak resident size so far and the time since the previous stage.
void PrintPeak(const char* stage) {
    static auto last = std::chrono::steady_clock::now();
    const auto now = std::chrono::steady_clock::now();
    const long ms = static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now - last).count());
    last = now;
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            std::printf("%-28s peak %s, %ld ms\n", stage, line.c_str() + 6, ms);
        }
    }
    std::fflush(stdout);
}

// Takes the load's lists into the device, as the content browser does.
class ListTaker : public wxEvtHandler {
  public:
    explicit ListTaker(Device* device) : device_(device) {
        Bind(wxEVT_THREAD, &ListTaker::OnList, this);
    }
    int received = 0;

  private:
    void OnList(wxThreadEvent& event) {
        auto* list = static_cast<RecordList*>(static_cast<DhThreadEvent&>(event).payload);
        RecordList** slot = device_->ListSlot(event.GetId());
        if (slot != nullptr && *slot == nullptr) {
            *slot = list;
        } else if (list != nullptr) {
            for (VqBase* record : *list) delete record;
            delete list;
        }
        ++received;
    }
    Device* device_;
};

// Counts the export's finish event.
class FinishTaker : public wxEvtHandler {
  public:
    void QueueEvent(wxEvent* event) override {
        delete event;
        ++finished;
    }
    int finished = 0;
};

void Pump(int rounds) {
    for (int i = 0; i < rounds; ++i) {
        wxYield();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}  // namespace

MemoryProbeApp::MemoryProbeApp(std::string work, std::string path)
    : work_(std::move(work)), path_(std::move(path)), result_(1) {}

bool MemoryProbeApp::OnInit() {
    if (!MainApp::OnInit()) {
        return false;
    }
    delete wxLog::SetActiveTarget(new wxLogStderr);  // no message box waits for a click
    CallAfter([this] {
        result_ = Run() ? 0 : 1;
        ExitMainLoop();
    });
    return true;
}

int MemoryProbeApp::OnRun() {
    MainApp::OnRun();
    return result_;
}

bool MemoryProbeApp::Run() {
    PrintPeak("started");
    std::vector<Device*> devices = DomainQuarn::GetBackupDevices();
    if (devices.empty()) {
        std::fprintf(stderr, "no probe backup under %s\n", work_.c_str());
        return false;
    }
    Device* device = devices.front();
    if (!Load(device)) {
        return false;
    }
    if (path_ == "load") {
        return true;
    }
    if (path_ == "export") {
        return Export(device);
    }
    if (path_ == "message") {
        return ShowMessage(device);
    }
    std::fprintf(stderr, "unknown path %s\n", path_.c_str());
    return false;
}

bool MemoryProbeApp::Load(Device* device) {
    DataRecoveryService* service = DomainQuarn::service;
    if (service == nullptr || service->AnalyzeBackup(device->backup) == 0) {
        std::fprintf(stderr, "the probe backup cannot be read\n");
        return false;
    }
    ListTaker taker(device);
    DomainQuarn::LoadKindData(new LoadTaskObj(device, &taker, nullptr, nullptr, -1));
    while (taker.received < kKinds) {
        ProcessPendingEvents();
    }
    PrintPeak("records loaded");
    return device->noteList != nullptr && device->smsList != nullptr;
}

bool MemoryProbeApp::Export(Device* device) {
    FinishTaker finish;
    for (int kind : {CT_NOTE, CT_SMS}) {
        auto* order = new ExportObj;
        order->handler = &finish;
        order->records = *device->ListSlot(kind);
        order->kind = kind;
        order->selection = {0};
        order->outputFolder = wxString::FromUTF8(work_ + "/out");
        if (!wxDirExists(order->outputFolder)) wxMkdir(order->outputFolder);
        DomainExport::ExportData(order);
    }
    PrintPeak("notes and messages exported");
    return finish.finished == 2;
}

bool MemoryProbeApp::ShowMessage(Device* device) {
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "probe", wxPoint(20, 20), wxDefaultSize);
    frame->SetClientSize(540, 452);
    auto* view = new DhKindMessageWindow(frame, wxID_ANY, wxPoint(0, 0), wxSize(540, 452));
    frame->Show();
    Pump(5);
    view->ChangeMessage(static_cast<const Sms*>(device->smsList->front()), 0);
    view->Update();
    Pump(5);
    PrintPeak("conversation shown");
    view->Scroll(0, view->GetLayoutHeight());
    view->Refresh();
    view->Update();
    Pump(5);
    PrintPeak("scrolled to its end");
    frame->Destroy();
    Pump(2);
    return true;
}
