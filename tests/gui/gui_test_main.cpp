/*
 * Entry of the window tests. The application object is the program's own MainApp, so
 * start-up (catalogues, zip handler, per-user folder, options, skin, main window) runs
 * exactly as in the program and from the stage folder, where this binary lives beside
 * the program's files. HOME and XDG_DATA_HOME point into a fresh temporary folder, so
 * the tests never touch the real user's language.txt. The tests run from CallAfter once
 * the main loop is going; a dialog that no test expects fails the run instead of
 * waiting for a click that never comes.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/evtloop.h>
#include <wx/filename.h>
#include <wx/modalhook.h>
#include <wx/stdpaths.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "bridge/device.h"
#include "bridge/record_list.h"
#include "bridge/tree_ctrl_icon_kind.h"
#include "gui_test_support.h"
#include "service.h"
#include "shell/main_app.h"

namespace guitest {

namespace {

// One pass of the event loop, idle processing included (windows destroyed with
// Destroy() go away in idle time).
void Pump() {
    wxYield();
    wxTheApp->ProcessIdle();
}

}  // namespace

bool WaitFor(const std::function<bool()>& done, int timeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

void Settle() {
    for (int i = 0; i < 10; ++i) {
        Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// wxScreenDC on GTK 3 may hand back an earlier picture of the screen, so the pixels are
// read from the X server through GDK, which the toolkit has already loaded.
wxImage GrabScreen(const wxRect& rect) {
    typedef void* (*RootWindowFn)();
    typedef GdkPixbuf* (*FromWindowFn)(void*, int, int, int, int);
    static RootWindowFn rootWindow =
        reinterpret_cast<RootWindowFn>(dlsym(RTLD_DEFAULT, "gdk_get_default_root_window"));
    static FromWindowFn fromWindow =
        reinterpret_cast<FromWindowFn>(dlsym(RTLD_DEFAULT, "gdk_pixbuf_get_from_window"));
    if (rootWindow == nullptr || fromWindow == nullptr) {
        return wxImage();
    }
    GdkPixbuf* pixels = fromWindow(rootWindow(), rect.x, rect.y, rect.width, rect.height);
    if (pixels == nullptr) {
        return wxImage();
    }
    // The bitmap takes over the pixel buffer.
    return wxBitmap(pixels).ConvertToImage();
}

wxImage GrabClient(wxWindow* window) {
    const wxPoint origin = window->ClientToScreen(wxPoint(0, 0));
    return GrabScreen(wxRect(origin, window->GetClientSize()));
}

std::string SaveScreenshot(const wxImage& image, const std::string& name) {
    const char* folder = std::getenv("KELVANE_SCREENSHOT_DIR");
    const wxString dir =
        folder != nullptr ? wxString::FromUTF8(folder) : wxStandardPaths::Get().GetTempDir();
    const wxString path = dir + "/kelvane-" + wxString::FromUTF8(name) + ".png";
    image.SaveFile(path, wxBITMAP_TYPE_PNG);
    return path.utf8_string();
}

void MoveMouseTo(wxWindow* window, const wxPoint& clientPoint) {
    wxUIActionSimulator sim;
    sim.MouseMove(window->ClientToScreen(clientPoint));
    Settle();
}

int AllowRealDialogs::count_ = 0;

AllowRealDialogs::AllowRealDialogs() {
    ++count_;
}

AllowRealDialogs::~AllowRealDialogs() {
    --count_;
}

bool AllowRealDialogs::Active() {
    return count_ > 0;
}

void FreeDevices(const std::vector<Device*>& devices) {
    if (devices.empty()) return;
    BackupDevice* head = devices.front()->backup;
    for (Device* device : devices) {
        for (int kind = 0; kind < TreeCtrlIcon_Count; ++kind) {
            RecordList* list = *device->ListSlot(kind);
            if (list == nullptr) continue;
            for (VqBase* record : *list) delete record;
            delete list;
        }
        delete device;
    }
    DataRecoveryService* service = CreateDataRecoveryService();
    service->FreeBackupDevice(head);
    FreeiDeviceBackupService(service);
}

}  // namespace guitest

namespace {

// Outermost modal hook: any dialog that reaches it was not expected by the test that
// is running. It fails that test and closes the dialog at once.
class UnexpectedDialogHook : public wxModalDialogHook {
  public:
    UnexpectedDialogHook() { Register(); }

  protected:
    int Enter(wxDialog* dialog) override {
        if (guitest::AllowRealDialogs::Active()) {
            return wxID_NONE;
        }
        wxString text = dialog->GetTitle();
        if (wxMessageDialog* box = wxDynamicCast(dialog, wxMessageDialog)) {
            text += ": " + box->GetMessage();
        }
        ADD_FAILURE() << "unexpected dialog " << text.utf8_string();
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}
};

// wxWidgets' own assertions (also those of wxTestingModalHook) become test failures.
void ReportAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                  const wxString& msg) {
    ADD_FAILURE_AT(file.utf8_string().c_str(), line)
        << func.utf8_string() << ": " << cond.utf8_string() << " " << msg.utf8_string();
}

class GuiTestApp : public MainApp {
  public:
    bool OnInit() override {
        wxSetAssertHandler(ReportAssert);
        // Tests close and reopen the main window; the run ends when the tests do.
        SetExitOnFrameDelete(false);
        if (!MainApp::OnInit()) {
            return false;
        }
        CallAfter(&GuiTestApp::RunTests);
        return true;
    }

    int OnRun() override {
        MainApp::OnRun();
        return result_;
    }

  private:
    void RunTests() {
        {
            UnexpectedDialogHook hook;
            result_ = RUN_ALL_TESTS();
        }
        for (wxWindow* window : wxTopLevelWindows) {
            window->Destroy();
        }
        ExitMainLoop();
    }

    int result_ = 1;
};

std::string gTemporaryHome;

// A fresh, empty home for the run; the X server's cookie stays reachable.
bool UseTemporaryHome() {
    const char* home = std::getenv("HOME");
    if (std::getenv("XAUTHORITY") == nullptr && home != nullptr) {
        const std::string cookie = std::string(home) + "/.Xauthority";
        if (wxFileName::FileExists(cookie)) {
            setenv("XAUTHORITY", cookie.c_str(), 1);
        }
    }
    char pattern[] = "/tmp/kelvane-gui-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        return false;
    }
    const std::string data = std::string(pattern) + "/data";
    gTemporaryHome = pattern;
    setenv("HOME", pattern, 1);
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    return true;
}

}  // namespace

// Under the sanitizer build: the toolkit and its libraries keep caches for the life of the
// process, and the skin table is deliberately never freed; neither is a leak of ours. The
// program also keeps every listed backup, its library record and every loaded record for
// the whole run, by design; the library's own tests free those and are checked in full.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n"
           "leak:libglib-2.0.so\n"
           "leak:libgobject-2.0.so\n"
           "leak:libgio-2.0.so\n"
           "leak:libgtk-3.so\n"
           "leak:libgdk-3.so\n"
           "leak:libpango-1.0.so\n"
           "leak:libpangoft2-1.0.so\n"
           "leak:libcairo.so\n"
           "leak:libharfbuzz.so\n"
           "leak:libdbus-1.so\n"
           "leak:libatk-bridge-2.0.so\n"
           "leak:libX11.so\n"
           "leak:libxkbcommon.so\n"
           "leak:domain_face.cpp\n"
           "leak:DomainQuarn::GetBackupDevices\n"
           "leak:DomainQuarn::LoadKindData\n"
           "leak:GetBackupDeviceList\n";
}

wxIMPLEMENT_APP_NO_MAIN(GuiTestApp);

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (!UseTemporaryHome()) {
        std::fprintf(stderr, "no temporary home folder\n");
        return 1;
    }
    const int result = wxEntry(argc, argv);
    wxFileName::Rmdir(wxString::FromUTF8(gTemporaryHome), wxPATH_RMDIR_RECURSIVE);
    return result;
}
