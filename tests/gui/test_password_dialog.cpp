// The password dialog while the library derives the keys of a keybag at the largest round
// counts it accepts (most of a minute): Cancel and the close button stop it within a
// second and end the dialog as a Cancel does. Its prompt keeps the device's name on one
// line and a moderate width in every language, Japanese included.
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/stattext.h>
#include <wx/stopwatch.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <string>

#include "common/app_util.h"
#include "fixture/protected_backup.h"
#include "gui_test_support.h"
#include "protection/keybag.h"
#include "shell/main_frame_idevice_backup.h"
#include "window/content/dh_password_dialog.h"

namespace {

void Press(wxButton* button) {
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
}

TEST(PasswordDialog, CancelAndTheCloseButtonStopAnUnlockWithinASecond) {
    fixture::EncryptionOptions options;
    options.statedIterations = Keybag::kMaxIterations;
    options.statedDerivationIterations = Keybag::kMaxIterations;
    fixture::ProtectedBackup backup(fixture::ManifestKind::Db, options);
    ASSERT_TRUE(backup.ok());
    MainFrameIDeviceBackup* frame = guitest::RestartMainWindow();
    for (bool byClose : {false, true}) {
        SCOPED_TRACE(byClose ? "the close button" : "Cancel");
        fixture::DevicePtr device = backup.Listed();
        DhPasswordDialog dialog(frame, device.get(), "Ann");
        bool unlocking = false;
        wxStopWatch sinceStop;
        dialog.CallAfter([&] {
            dialog.GetPasswordField()->SetValue(wxString::FromUTF8(options.password));
            Press(dialog.GetUnlockButton());
        });
        wxTimer stop;
        stop.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            unlocking = dialog.IsUnlocking();
            sinceStop.Start();
            if (byClose) {
                dialog.Close();
            } else {
                Press(dialog.GetCancelButton());
            }
        });
        stop.StartOnce(400);
        guitest::AllowRealDialogs shown;
        EXPECT_EQ(dialog.ShowModal(), wxID_CANCEL);
        EXPECT_TRUE(unlocking) << "the stop came while the keys were being derived";
        EXPECT_LT(sinceStop.Time(), 1000);
    }
}

}  // namespace

TEST(PasswordDialog, ThePromptKeepsTheNameWholeAndTheDialogNarrowInEveryLanguage) {
    fixture::ProtectedBackup backup(fixture::ManifestKind::Db, fixture::EncryptionOptions());
    ASSERT_TRUE(backup.ok());
    MainFrameIDeviceBackup* frame = guitest::RestartMainWindow();
    const wxString name = "Lena's iPad mini";
    const struct {
        wxLanguage language;
        const char* folder;
    } cases[] = {{wxLANGUAGE_ENGLISH_US, "en"},
                 {wxLANGUAGE_GERMAN, "de"},
                 {wxLANGUAGE_JAPANESE, "ja"},
                 {wxLANGUAGE_CHINESE_TRADITIONAL, "zh_TW"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        wxLocale locale;
        {
            wxLogNull quiet;
            locale.Init(c.language, wxLOCALE_DONT_LOAD_DEFAULT);
        }
        wxLocale::AddCatalogLookupPathPrefix(AppUtil::getInstallDirectory() + "/Language");
        locale.AddCatalog("language");
        fixture::DevicePtr device = backup.Listed();
        DhPasswordDialog dialog(frame, device.get(), name);
        dialog.Show();
        guitest::Settle();
        const wxString prompt = dialog.GetPrompt()->GetLabel();
        EXPECT_NE(prompt.Find(name), wxNOT_FOUND) << "the name is split";
        const int room = dialog.GetPrompt()->GetTextExtent(wxString('n', 56)).x;
        for (const wxString& line : wxSplit(prompt, '\n', '\0')) {
            EXPECT_LE(dialog.GetPrompt()->GetTextExtent(line).x, room) << line.utf8_string();
        }
        // Once about 820 pixels in Japanese.
        EXPECT_LT(dialog.GetSize().x, 660);
        guitest::SaveScreenshot(guitest::GrabScreen(dialog.GetScreenRect()),
                                std::string("password-") + c.folder);
        dialog.Hide();
    }
}
