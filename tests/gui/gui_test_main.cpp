/*
 * Entry of the window tests. The application object is the program's own MainApp, so
 * start-up (catalogues, zip handler, per-user folder, options, skin, main window) runs
 * exactly as in the program and from the stage folder, where this binary lives beside
 * the program's files. HOME and XDG_DATA_HOME point into a fresh temporary folder of this
 * process, so the tests never touch the real user's language.txt, nor each other's when
 * ctest runs them side by side. Under ctest (KELVANE_TEST_OWN_DISPLAY) every process also
 * starts its own virtual X server: simulated pointer moves and screen grabs of one test
 * then never meet the windows of another. The tests run from CallAfter once
 * the main loop is going; a dialog that no test expects fails the run instead of
 * waiting for a click that never comes.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <wx/bitmap.h>
#include <wx/evtloop.h>
#include <wx/filename.h>
#include <wx/modalhook.h>
#include <wx/settings.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "bridge/device.h"
#include "bridge/record_list.h"
#include "bridge/tree_ctrl_icon_kind.h"
#include "common/product_info.h"
#include "fixture/wait_until.h"
#include "gui_test_support.h"
#include "service/service.h"
#include "shell/main_app.h"
#include "shell/main_frame_idevice_backup.h"
#include "window/content/dh_password_dialog.h"

namespace guitest {

namespace {

// One pass of the event loop, idle processing included (windows destroyed with
// Destroy() go away in idle time).
void Pump() {
    wxYield();
    wxTheApp->ProcessIdle();
}

}  // namespace

::testing::AssertionResult WaitFor(const std::string& what, const std::function<bool()>& done,
                                   int timeoutMs) {
    if (fixture::WaitUntil(done, std::chrono::milliseconds(timeoutMs), Pump,
                           std::chrono::milliseconds(5))) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "timed out after " << timeoutMs << " ms waiting for " << what;
}

void Settle() {
    for (int i = 0; i < 10; ++i) {
        Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void Click(const wxPoint& screenPoint) {
    // Presses closer together than the toolkit's double-click time would pair up.
    static std::chrono::steady_clock::time_point lastClick;
    const int doubleClickMs = std::max(wxSystemSettings::GetMetric(wxSYS_DCLICK_MSEC), 500);
    wxUIActionSimulator sim;
    sim.MouseMove(screenPoint);
    EXPECT_TRUE(WaitFor("the pointer to reach the click's point",
                        [&] { return wxGetMousePosition() == screenPoint; }));
    EXPECT_TRUE(WaitFor("the double-click time since the last click to pass", [&] {
        return std::chrono::steady_clock::now() - lastClick >
               std::chrono::milliseconds(doubleClickMs + 50);
    }));
    sim.MouseClick();
    lastClick = std::chrono::steady_clock::now();
    Settle();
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

bool ScreenshotsWanted() {
    const char* folder = std::getenv("KELVANE_SCREENSHOT_DIR");
    return folder != nullptr && folder[0] != '\0';
}

std::string SaveScreenshot(const wxImage& image, const std::string& name) {
    if (!ScreenshotsWanted()) {
        return std::string();
    }
    const wxString dir = wxString::FromUTF8(std::getenv("KELVANE_SCREENSHOT_DIR"));
    wxFileName::Mkdir(dir, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    const wxString path = dir + "/kelvane-" + wxString::FromUTF8(name) + ".png";
    EXPECT_TRUE(image.IsOk()) << "screenshot " << name << " is empty";
    EXPECT_TRUE(image.SaveFile(path, wxBITMAP_TYPE_PNG)) << path.utf8_string();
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

DhPasswordDialog* ShownPasswordDialog() {
    for (wxWindow* window : wxTopLevelWindows) {
        auto* dialog = dynamic_cast<DhPasswordDialog*>(window);
        if (dialog != nullptr && dialog->IsShown()) return dialog;
    }
    return nullptr;
}

MainFrameIDeviceBackup* RestartMainWindow() {
    wxWindow* old = wxTheApp->GetTopWindow();
    old->Destroy();
    EXPECT_TRUE(WaitFor("the old main window to go", [&] { return !wxTopLevelWindows.Find(old); }));
    MainFrameIDeviceBackup* frame = new MainFrameIDeviceBackup;
    EXPECT_TRUE(frame->Create(2000, GetWholeProductAlias()));
    wxTheApp->SetTopWindow(frame);
    frame->Show();
    Settle();
    return frame;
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
pid_t gDisplayServer = 0;

// Starts a private virtual X server and points DISPLAY at it; the server picks a free
// display number itself and writes it to the pipe once it accepts clients.
bool UseOwnDisplay() {
    int fds[2];
    if (pipe(fds) != 0) {
        return false;
    }
    const pid_t child = fork();
    if (child < 0) {
        return false;
    }
    if (child == 0) {
        close(fds[0]);
        const std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1600x1200x24",
               "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    gDisplayServer = child;
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') {
        number += c;
    }
    close(fds[0]);
    if (number.empty()) {
        return false;
    }
    setenv("DISPLAY", (":" + number).c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    return true;
}

void StopOwnDisplay() {
    if (gDisplayServer > 0) {
        kill(gDisplayServer, SIGTERM);
        waitpid(gDisplayServer, nullptr, 0);
    }
}

// A fresh, empty home for the run; the X server's cookie stays reachable.
bool UseTemporaryHome() {
    const char* home = std::getenv("HOME");
    if (std::getenv("XAUTHORITY") == nullptr && home != nullptr) {
        const std::string cookie = std::string(home) + "/.Xauthority";
        if (wxFileName::FileExists(cookie)) {
            setenv("XAUTHORITY", cookie.c_str(), 1);
        }
    }
    const char* base = std::getenv("TMPDIR");
    std::string pattern =
        std::string(base != nullptr && base[0] != '\0' ? base : "/tmp") + "/kelvane-gui-XXXXXX";
    if (mkdtemp(&pattern[0]) == nullptr) {
        return false;
    }
    const std::string data = std::string(pattern) + "/data";
    gTemporaryHome = pattern;
    setenv("HOME", pattern.c_str(), 1);
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    return true;
}

}  // namespace

// Under the sanitizer build: the toolkit and its libraries keep caches for the life of the
// process, and the skin table is deliberately never freed; neither is a leak of ours. The
// program also keeps every listed backup, its library record and every loaded record for
// the whole run (a kind's live and deleted records in one list too), by design; the
// library's own tests free those and are checked in full. The HEVC encoder behind the
// fixtures' HEIC writer keeps buffers of every encoder it opened.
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
           "leak:libx265.so\n"
           "leak:domain_face.cpp\n"
           "leak:DomainQuarn::GetBackupDevices\n"
           "leak:DomainQuarn::LoadKindData\n"
           "leak:Device::WithDeleted\n"
           "leak:GetBackupDeviceList\n";
}

wxIMPLEMENT_APP_NO_MAIN(GuiTestApp);

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests (ctest's discovery) needs neither a display nor the program.
    if (::testing::GTEST_FLAG(list_tests)) {
        return RUN_ALL_TESTS();
    }
    const char* ownDisplay = std::getenv("KELVANE_TEST_OWN_DISPLAY");
    if (ownDisplay != nullptr && ownDisplay[0] != '\0' && !UseOwnDisplay()) {
        std::fprintf(stderr, "no virtual X server (Xvfb) could be started\n");
        StopOwnDisplay();
        return 1;
    }
    if (!UseTemporaryHome()) {
        std::fprintf(stderr, "no temporary home folder\n");
        return 1;
    }
    const int result = wxEntry(argc, argv);
    wxFileName::Rmdir(wxString::FromUTF8(gTemporaryHome), wxPATH_RMDIR_RECURSIVE);
    StopOwnDisplay();
    return result;
}
