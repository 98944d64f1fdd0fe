// The main window: start-up state, the menu, language switching in all seven languages
// (on a machine without the C library's locales for them), a restart in the stored
// language, the toolbar's layout and links, and screenshots to look at.

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/uiaction.h>

#include <cstdlib>
#include <vector>

#include "common/app_util.h"
#include "common/domain_face.h"
#include "common/domain_option.h"
#include "common/image_util.h"
#include "common/product_info.h"
#include "gui_test_support.h"
#include "shell/dh_toolbar.h"
#include "shell/main_frame_idevice_backup.h"
#include "window/base/dh_bottom_word_button.h"
#include "window/content/dh_recovery_list_window.h"

namespace {

MainFrameIDeviceBackup* MainWindow() {
    return dynamic_cast<MainFrameIDeviceBackup*>(wxTheApp->GetTopWindow());
}

wxString LanguageFile() {
    wxString text;
    wxFFile file(GetLanguageFilePath(), "rb");
    if (file.IsOpened()) {
        file.ReadAll(&text);
    }
    return text;
}

void ChooseLanguage(MainFrameIDeviceBackup* frame, int code) {
    wxCommandEvent command(wxEVT_MENU, code);
    command.SetEventObject(frame);
    frame->ProcessWindowEvent(command);
    guitest::Settle();
}

// The Help menu is the last; the File menu with Open Backup Folder comes before it.
size_t HelpMenuIndex(wxMenuBar* bar) {
    return bar->GetMenuCount() - 1;
}

// The Help menu's entries in order: id and label (separators as wxID_SEPARATOR).
std::vector<std::pair<int, wxString>> HelpMenuEntries(wxMenuBar* bar) {
    std::vector<std::pair<int, wxString>> entries;
    for (wxMenuItem* item : bar->GetMenu(HelpMenuIndex(bar))->GetMenuItems()) {
        entries.emplace_back(item->IsSubMenu() ? -1 : item->GetId(), item->GetItemLabelText());
    }
    return entries;
}

int CheckedLanguage(wxMenuBar* bar) {
    wxMenu* languages = bar->GetMenu(HelpMenuIndex(bar))->FindItemByPosition(1)->GetSubMenu();
    for (wxMenuItem* item : languages->GetMenuItems()) {
        if (item->IsChecked()) {
            return item->GetId();
        }
    }
    return -1;
}

// Captures the main window, its menu open when showMenu.
void Screenshot(MainFrameIDeviceBackup* frame, const std::string& name, bool showMenu) {
    frame->Raise();
    guitest::Settle();
    wxUIActionSimulator sim;
    if (showMenu) {
        sim.MouseMove(frame->GetScreenPosition() + wxPoint(15, 8));
        sim.MouseClick();
        guitest::Settle();
        // Down to the Language entry and into its submenu.
        for (int key : {WXK_DOWN, WXK_DOWN, WXK_RIGHT}) {
            sim.KeyDown(key);
            sim.KeyUp(key);
            guitest::Settle();
        }
        guitest::Settle();
    }
    const wxRect area(frame->GetScreenPosition(), frame->GetSize() + wxSize(0, 40));
    guitest::SaveScreenshot(guitest::GrabScreen(area), name);
    if (showMenu) {
        sim.KeyDown(WXK_ESCAPE);
        sim.KeyUp(WXK_ESCAPE);
        sim.KeyDown(WXK_ESCAPE);
        sim.KeyUp(WXK_ESCAPE);
        guitest::Settle();
    }
}

TEST(MainWindow, RunsFromTheStageFolderWithAFreshHome) {
    EXPECT_EQ(AppUtil::getInstallDirectory(), wxString(KELVANE_STAGE_DIR));
    const char* home = std::getenv("HOME");
    ASSERT_NE(home, nullptr);
    EXPECT_TRUE(kAppSupportDir.StartsWith(wxString::FromUTF8(home) + "/"));
    EXPECT_TRUE(kAppSupportDir.EndsWith("/com.tarvix.kelvane"));
}

// Runs first among the window tests that touch the language: the home is fresh.
TEST(MainWindow, FirstStartIsEnglishWithTheSkinsSize) {
    MainFrameIDeviceBackup* frame = MainWindow();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(LanguageFile(), "58");
    EXPECT_EQ(frame->GetCurrentLanguage(), 58);
    EXPECT_EQ(frame->GetId(), 2000);
    EXPECT_EQ(frame->GetTitle(), GetWholeProductAlias());

    const wxBitmap background =
        ImageUtil::GetBitmapResource("image/base/bg.png", wxBITMAP_TYPE_PNG);
    EXPECT_EQ(frame->GetClientSize(), background.GetSize());
    EXPECT_EQ(frame->GetBackgroundPanel()->GetRect(), wxRect(wxPoint(0, 0), background.GetSize()));
    EXPECT_TRUE(frame->HasFlag(wxRESIZE_BORDER));
    EXPECT_TRUE(frame->HasFlag(wxCAPTION));
    EXPECT_TRUE(frame->HasFlag(wxCLOSE_BOX));
    // The window manager draws the caption and close box, and the user can resize.
    typedef int (*GtkWindowQuery)(void*);
    GtkWindowQuery decorated =
        reinterpret_cast<GtkWindowQuery>(dlsym(RTLD_DEFAULT, "gtk_window_get_decorated"));
    GtkWindowQuery resizable =
        reinterpret_cast<GtkWindowQuery>(dlsym(RTLD_DEFAULT, "gtk_window_get_resizable"));
    ASSERT_NE(decorated, nullptr);
    ASSERT_NE(resizable, nullptr);
    EXPECT_TRUE(decorated(frame->GetHandle()));
    EXPECT_TRUE(resizable(frame->GetHandle()));
    EXPECT_TRUE(frame->HasFlag(wxMAXIMIZE_BOX));
    EXPECT_EQ(frame->GetMinClientSize(), background.GetSize());
    EXPECT_TRUE(frame->HasFlag(wxMINIMIZE_BOX));

    const wxRect* place = DomainFace::GetEntry("/face/toolwindow");
    EXPECT_EQ(frame->GetToolbar()->GetId(), 2003);
    EXPECT_EQ(frame->GetToolbar()->GetRect(), *place);

    wxMenuBar* bar = frame->GetMenuBar();
    ASSERT_EQ(bar->GetMenuCount(), 2u);
    EXPECT_EQ(bar->GetMenuLabelText(0), "File");
    ASSERT_EQ(bar->GetMenu(0)->GetMenuItemCount(), 1u);
    EXPECT_EQ(bar->GetMenu(0)->FindItemByPosition(0)->GetId(),
              MainFrameIDeviceBackup::kOpenFolderCommand);
    EXPECT_EQ(bar->GetMenu(0)->FindItemByPosition(0)->GetItemLabelText(),
              wxString::FromUTF8("Open Backup Folder…"));
    EXPECT_EQ(bar->GetMenuLabelText(1), "Help");
    const std::vector<std::pair<int, wxString>> expected = {
        {MainFrameIDeviceBackup::kHelpCommand, "Help"},
        {-1, "Language"},
        {wxID_SEPARATOR, ""},
        {MainFrameIDeviceBackup::kSupportCommand, "Support"},
        {wxID_SEPARATOR, ""},
        {MainFrameIDeviceBackup::kCheckUpdateCommand, "Check for Update"},
        {wxID_SEPARATOR, ""},
        {wxID_ABOUT, "About " + GetProductAlias()},
    };
    EXPECT_EQ(HelpMenuEntries(bar), expected);

    wxMenu* languages = bar->GetMenu(HelpMenuIndex(bar))->FindItemByPosition(1)->GetSubMenu();
    std::vector<std::pair<int, wxString>> offered;
    for (wxMenuItem* item : languages->GetMenuItems()) {
        EXPECT_TRUE(item->IsRadio());
        offered.emplace_back(item->GetId(), item->GetItemLabelText());
    }
    const std::vector<std::pair<int, wxString>> names = {
        {46, wxString::FromUTF8("中文简体")},
        {47, wxString::FromUTF8("中文繁體")},
        {89, "Deutsch"},
        {58, "English"},
        {80, wxString::FromUTF8("Français")},
        {110, "Italiano"},
        {112, wxString::FromUTF8("日本語")},
    };
    EXPECT_EQ(offered, names);
    EXPECT_EQ(CheckedLanguage(bar), 58);
    EXPECT_EQ(frame->GetToolbar()->GetHomeButton()->GetText(), "Home");
    EXPECT_EQ(frame->GetToolbar()->GetHelpButton()->GetText(), "Help");
    Screenshot(frame, "main-english", false);
}

struct LanguageCase {
    int code;
    const char* help;  // the menu's and the Help button's caption; null: not English
    const char* home;
};

class LanguageSwitch : public ::testing::TestWithParam<LanguageCase> {};

// The machine has only the C locales: the C library cannot switch to any of these, yet
// every text must come out of the language's catalogue.
TEST_P(LanguageSwitch, StoresTheChoiceAndTranslatesMenuAndToolbar) {
    const LanguageCase& c = GetParam();
    MainFrameIDeviceBackup* frame = MainWindow();
    ChooseLanguage(frame, c.code);

    EXPECT_EQ(LanguageFile(), wxString::Format("%d", c.code));
    EXPECT_EQ(frame->GetCurrentLanguage(), c.code);
    wxMenuBar* bar = frame->GetMenuBar();
    EXPECT_EQ(CheckedLanguage(bar), c.code);

    const wxString help = wxGetTranslation("Help");
    if (c.help != nullptr) {
        EXPECT_EQ(help, wxString::FromUTF8(c.help));
        EXPECT_EQ(frame->GetToolbar()->GetHomeButton()->GetText(), wxString::FromUTF8(c.home));
    } else {
        EXPECT_NE(help, "Help") << "the catalogue of language " << c.code << " did not load";
    }
    EXPECT_EQ(bar->GetMenuLabelText(HelpMenuIndex(bar)), help);
    EXPECT_EQ(bar->GetMenuLabelText(0), wxGetTranslation("File"));
    EXPECT_EQ(bar->GetMenu(0)->FindItemByPosition(0)->GetItemLabelText(),
              wxGetTranslation(wxString::FromUTF8("Open Backup Folder…")));
    EXPECT_EQ(frame->GetToolbar()->GetHelpButton()->GetText(), help);
    const std::vector<std::pair<int, wxString>> entries = HelpMenuEntries(bar);
    ASSERT_EQ(entries.size(), 8u);
    EXPECT_EQ(entries[0].second, help);
    EXPECT_EQ(entries[1].second, wxGetTranslation("Language"));
    EXPECT_EQ(entries[3].second, wxGetTranslation("Support"));
    EXPECT_EQ(entries[5].second, wxGetTranslation("Check for Update"));
    if (c.code != 58) {
        EXPECT_NE(entries[5].second, "Check for Update");
    }
    // No entry carries a shortcut of its own.
    for (wxMenuItem* item : bar->GetMenu(HelpMenuIndex(bar))->GetMenuItems()) {
        EXPECT_EQ(item->GetItemLabel().Find('\t'), wxNOT_FOUND) << item->GetItemLabel();
    }
    EXPECT_EQ(entries[7].second, wxGetTranslation("About") + " " + GetProductAlias());

    // The buttons never overlap and stay inside the toolbar, whatever the captions.
    const wxRect homeRect = frame->GetToolbar()->GetHomeButton()->GetRect();
    const wxRect helpRect = frame->GetToolbar()->GetHelpButton()->GetRect();
    EXPECT_FALSE(homeRect.Intersects(helpRect));
    EXPECT_LE(helpRect.GetRight() + 1 + 2, frame->GetToolbar()->GetSize().GetWidth());

    // A restart opens in the stored language.
    frame = guitest::RestartMainWindow();
    EXPECT_EQ(frame->GetCurrentLanguage(), c.code);
    EXPECT_EQ(CheckedLanguage(frame->GetMenuBar()), c.code);
    EXPECT_EQ(frame->GetMenuBar()->GetMenuLabelText(HelpMenuIndex(frame->GetMenuBar())), help);
    EXPECT_EQ(frame->GetToolbar()->GetHelpButton()->GetText(), help);
    if (guitest::ScreenshotsWanted()) {
        Screenshot(frame, "main-code" + std::to_string(c.code), false);
        Screenshot(frame, "main-code" + std::to_string(c.code) + "-menu", true);
    }
}

INSTANTIATE_TEST_SUITE_P(
    AllSeven, LanguageSwitch,
    ::testing::Values(LanguageCase{89, "Hilfe", "Startseite"},
                      LanguageCase{112, "ヘルプ", "ホーム"}, LanguageCase{46, nullptr, nullptr},
                      LanguageCase{47, nullptr, nullptr}, LanguageCase{80, nullptr, nullptr},
                      LanguageCase{110, nullptr, nullptr}, LanguageCase{58, "Help", "Home"}),
    [](const ::testing::TestParamInfo<LanguageCase>& info) {
        return "Code" + std::to_string(info.param.code);
    });

TEST(MainWindow, ChoosingTheCheckedLanguageAgainRebuildsTheSameMenu) {
    MainFrameIDeviceBackup* frame = MainWindow();
    ChooseLanguage(frame, 89);
    wxMenuBar* before = frame->GetMenuBar();
    ChooseLanguage(frame, 89);
    EXPECT_NE(frame->GetMenuBar(), before);
    EXPECT_EQ(CheckedLanguage(frame->GetMenuBar()), 89);
    EXPECT_EQ(frame->GetMenuBar()->GetMenuLabelText(1), "Hilfe");
    EXPECT_EQ(LanguageFile(), "89");
    ChooseLanguage(frame, 58);
}

// "abc" reads as 0, the system's language: on this machine (C locale) that is English,
// and the menu checks English rather than whichever item comes first.
TEST(MainWindow, AStoredCodeThatIsNotOfferedShowsTheSystemsLanguage) {
    {
        wxFFile file(GetLanguageFilePath(), "wb");
        ASSERT_TRUE(file.IsOpened());
        file.Write("abc");
    }
    MainFrameIDeviceBackup* frame = guitest::RestartMainWindow();
    EXPECT_EQ(frame->GetCurrentLanguage(), 0);
    EXPECT_EQ(CheckedLanguage(frame->GetMenuBar()), 58);
    EXPECT_EQ(frame->GetMenuBar()->GetMenuLabelText(1), "Help");
    ChooseLanguage(frame, 58);
    EXPECT_EQ(LanguageFile(), "58");
}

// Records the addresses the program asks the browser to open.
class LinkTest : public ::testing::Test {
  protected:
    void SetUp() override {
        previous_ =
            MainFrame::SetBrowserLauncher([this](const wxString& url) { opened_.push_back(url); });
    }
    void TearDown() override { MainFrame::SetBrowserLauncher(previous_); }

    std::vector<wxString> opened_;
    MainFrame::BrowserLauncher previous_;
};

// Help opens the guide shipped beside the program, from the menu and the toolbar.
TEST_F(LinkTest, HelpOpensTheShippedGuide) {
    MainFrameIDeviceBackup* frame = MainWindow();
    wxCommandEvent help(wxEVT_MENU, MainFrameIDeviceBackup::kHelpCommand);
    frame->ProcessWindowEvent(help);
    DhBottomWordButton* button = frame->GetToolbar()->GetHelpButton();
    guitest::Click(button->ClientToScreen(wxPoint(button->GetSize().x / 2, 10)));
    const wxString guide = AppUtil::getInstallDirectory() + "/Help/index.html";
    ASSERT_TRUE(wxFileExists(guide));
    const wxString url = wxFileSystem::FileNameToURL(wxFileName(guide));
    EXPECT_EQ(opened_, (std::vector<wxString>{url, url}));
    EXPECT_TRUE(url.StartsWith("file://"));
}

// With the shipped placeholder addresses, Support and the update check say that
// this build has none instead of opening an error page; real addresses are opened.
TEST_F(LinkTest, PlaceholderAddressesAreNotOpened) {
    ASSERT_NE(kOption, nullptr);
    EXPECT_FALSE(DomainOption::IsServiceAddress(kOption->GetSupportUrl()));
    EXPECT_FALSE(DomainOption::IsServiceAddress(kOption->GetUpdateUrl()));
    MainFrameIDeviceBackup* frame = MainWindow();
    const std::vector<std::pair<int, std::string>> menu = {
        {MainFrameIDeviceBackup::kSupportCommand, "This build has no support address."},
        {MainFrameIDeviceBackup::kCheckUpdateCommand, "This build has no update service."}};
    for (const auto& entry : menu) {
        guitest::ShownMessage shown;
        wxTEST_DIALOG(
            {
                wxCommandEvent event(wxEVT_MENU, entry.first);
                frame->ProcessWindowEvent(event);
            },
            guitest::ExpectMessage(&shown, wxID_OK));
        EXPECT_EQ(shown.message.utf8_string(), entry.second);
    }
    // Home is the start page, not an address: nothing is opened, nothing said.
    DhBottomWordButton* button = frame->GetToolbar()->GetHomeButton();
    guitest::Click(button->ClientToScreen(wxPoint(button->GetSize().x / 2, 10)));
    EXPECT_TRUE(frame->GetListWindow()->IsShown());
    EXPECT_TRUE(opened_.empty());

    const std::vector<std::pair<std::string, bool>> addresses = {
        {"https://kelvane.example/", false},
        {"https://support.kelvane.example/x", false},
        {"http://kelvane.invalid/", false},
        {"https://www.example.com/help", false},
        {"http://localhost/", false},
        {"ftp://files.kelvane.net/", false},
        {"", false},
        {"https://support.tarvix.net/kelvane", true},
        {"http://127.0.0.1:8080/update", true},
        {"HTTPS://Updates.Tarvix.NET", true},
        {"https://user@host.example:443/", false}};
    for (const auto& address : addresses) {
        EXPECT_EQ(DomainOption::IsServiceAddress(wxString::FromUTF8(address.first)), address.second)
            << address.first;
    }
    MainFrame::OpenServiceUrl("https://support.tarvix.net/kelvane", "unused");
    EXPECT_EQ(opened_, (std::vector<wxString>{"https://support.tarvix.net/kelvane"}));
}

// Overlapping or nearly touching buttons, or a Help button past the right edge, move to
// the right edge, 8 pixels from it and from each other; buttons that fit keep their places.
TEST(Toolbar, ButtonsMoveToTheRightEdgeOnlyWhenTheyMust) {
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "toolbar", wxPoint(20, 20), wxSize(1100, 120));
    wxPanel* host = new wxPanel(frame, wxID_ANY);
    wxBitmap background = ImageUtil::GetBitmapResource("image/base/bg.png", wxBITMAP_TYPE_PNG);
    const wxRect* place = DomainFace::GetEntry("/face/toolwindow");
    wxBitmap piece = ImageUtil::GetBackgroundImageFromPosition(background, place->x, place->y,
                                                               place->width, place->height);
    const wxRect saved = *DomainFace::GetEntry("/face/toolwindow/home-button");

    DhToolbar* toolbar = new DhToolbar;
    ASSERT_TRUE(toolbar->Create(&piece, host, 2003, wxPoint(0, 0)));
    frame->Show();
    guitest::Settle();
    DhBottomWordButton* home = toolbar->GetHomeButton();
    DhBottomWordButton* help = toolbar->GetHelpButton();
    EXPECT_EQ(toolbar->GetSize(), piece.GetSize());
    // Help was placed from Home's width before Home had its caption, so it overlapped it
    // and the pair went to the right edge.
    EXPECT_FALSE(home->GetRect().Intersects(help->GetRect()));
    EXPECT_EQ(help->GetRect().GetRight() + 1, piece.GetWidth() - 8);
    EXPECT_EQ(home->GetRect().GetRight() + 1 + 8, help->GetPosition().x);
    EXPECT_EQ(help->GetPosition().y, saved.y);

    // Buttons that neither overlap nor reach the edge stay where they are.
    home->Move(600, saved.y);
    help->Move(600 + home->GetSize().x + 10, saved.y);
    help->SetText("?", help->GetFont());
    guitest::Settle();
    EXPECT_EQ(home->GetPosition(), wxPoint(600, saved.y));
    EXPECT_EQ(help->GetPosition(), wxPoint(600 + home->GetSize().x + 10, saved.y));

    help->SetText(wxString('W', 80), help->GetFont());
    ASSERT_GT(help->GetSize().x, 460) << "the caption must reach past the right edge";
    guitest::Settle();
    EXPECT_EQ(help->GetRect().GetRight() + 1, piece.GetWidth() - 8);
    EXPECT_EQ(home->GetRect().GetRight() + 1 + 8, help->GetPosition().x);
    EXPECT_EQ(home->GetPosition().y, saved.y);
    guitest::SaveScreenshot(guitest::GrabClient(toolbar), "toolbar-long-caption");

    frame->Destroy();
    guitest::Settle();
}

}  // namespace
