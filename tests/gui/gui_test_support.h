/*
 * Helpers of the window tests: bounded waiting while the event loop runs, reading back
 * what is on the (virtual) screen, saving screenshots to look at, and recording the
 * message boxes that a test expects.
 */
#ifndef KELVANE_GUI_TEST_SUPPORT_H
#define KELVANE_GUI_TEST_SUPPORT_H

#include <gtest/gtest.h>
#include <wx/dirdlg.h>
#include <wx/image.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>
#include <wx/window.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

class Device;
class DhPasswordDialog;
class MainFrameIDeviceBackup;

namespace guitest {

// Runs the event loop until done() holds or timeoutMs passes. On time-out the result is a
// failure that names what was awaited; assert on it (ASSERT_TRUE / EXPECT_TRUE).
[[nodiscard]] ::testing::AssertionResult WaitFor(const std::string& what,
                                                 const std::function<bool()>& done,
                                                 int timeoutMs = 5000);
// Lets pending paints, moves and queued events run (a few event loop passes).
void Settle();
// What the screen shows in rect (screen coordinates).
wxImage GrabScreen(const wxRect& rect);
// What the screen shows over window's client area.
wxImage GrabClient(wxWindow* window);
// A single left click at a point in screen coordinates: once the pointer is there, and
// never so soon after the previous click that the two would make a double click.
void Click(const wxPoint& screenPoint);
// True when the run was asked for screenshots (KELVANE_SCREENSHOT_DIR names a folder).
bool ScreenshotsWanted();
// Saves image as a PNG into KELVANE_SCREENSHOT_DIR and returns the path; without that
// variable nothing is written and the path is empty.
std::string SaveScreenshot(const wxImage& image, const std::string& name);
// Moves the pointer to a point in window's client coordinates (the simulator takes
// screen coordinates).
void MoveMouseTo(wxWindow* window, const wxPoint& clientPoint);

// While one exists, dialogs that no expectation takes run for real (the test must end
// them itself) instead of failing the test.
class AllowRealDialogs {
  public:
    AllowRealDialogs();
    ~AllowRealDialogs();
    static bool Active();

  private:
    static int count_;
};

// A message box that was shown: its text, caption and the answer it was given.
struct ShownMessage {
    bool shown = false;
    wxString message;
    wxString caption;
    long style = 0;
};

// Expects one wxMessageDialog, records it into *record and answers with answer.
class ExpectMessage : public wxExpectModalBase<wxMessageDialog, ExpectMessage> {
  public:
    ExpectMessage(ShownMessage* record, int answer) : record_(record), answer_(answer) {}

  protected:
    int OnInvoked(wxMessageDialog* dialog) const override {
        record_->shown = true;
        record_->message = dialog->GetMessage();
        record_->caption = dialog->GetTitle();
        record_->style = dialog->GetMessageDialogStyle();
        return answer_;
    }

  private:
    ShownMessage* record_;
    int answer_;
};

// Answers the folder dialog with a folder: accepts it, or gives answer (and notes in *shown
// that the dialog came).
class ExpectFolder : public wxExpectModalBase<wxDirDialog, ExpectFolder> {
  public:
    explicit ExpectFolder(const std::string& folder)
        : ExpectFolder(wxString::FromUTF8(folder), wxID_OK, nullptr) {}
    ExpectFolder(const wxString& folder, int answer, bool* shown)
        : folder_(folder), answer_(answer), shown_(shown) {}

  protected:
    int OnInvoked(wxDirDialog* dialog) const override {
        if (shown_ != nullptr) *shown_ = true;
        // The native dialog reports what its own widget accepted; the base keeps the path.
        dialog->wxDirDialogBase::SetPath(folder_);
        return answer_;
    }

  private:
    wxString folder_;
    int answer_;
    bool* shown_;
};

// Runs look on a modal dialog of type T (the test may show it for real and drive it),
// then answers it with answer.
template <typename T>
class LookAtDialog : public wxExpectModalBase<T, LookAtDialog<T>> {
  public:
    LookAtDialog(std::function<void(T*)> look, int answer)
        : look_(std::move(look)), answer_(answer) {}

  protected:
    int OnInvoked(T* dialog) const override {
        look_(dialog);
        return answer_;
    }

  private:
    std::function<void(T*)> look_;
    int answer_;
};

// The password dialog on screen, or null.
DhPasswordDialog* ShownPasswordDialog();

// Closes the main window and opens a new one the way start-up does, then lets it settle.
MainFrameIDeviceBackup* RestartMainWindow();

// The program keeps its devices, their lists and the library's records until it ends; a
// test process outlives many windows, so it frees them once the window that used them is
// gone.
void FreeDevices(const std::vector<Device*>& devices);

}  // namespace guitest

#endif
