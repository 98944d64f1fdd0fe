/*
 * Language switching goes through wxLocale, whose set-up of the C library's locale fails
 * on machines that lack that locale; wxWidgets then still points its translations at the
 * language, so the catalogue loads either way. The failure's warning is silenced: it
 * would otherwise pop up a message box on every start and switch.
 */
#include "shell/main_frame_idevice_backup.h"

#include <gtk/gtk.h>
#include <syslog.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/custombgwin.h>
#include <wx/dialog.h>
#include <wx/dirdlg.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/utils.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "bridge/domain_quarn.h"
#include "bridge/task_thread.h"
#include "common/app_util.h"
#include "common/domain_face.h"
#include "common/domain_language.h"
#include "common/domain_option.h"
#include "common/image_util.h"
#include "common/product_info.h"
#include "common/remembered_folders.h"
#include "common/string_util.h"
#include "common/window_size_option.h"
#include "shell/about_dialog.h"
#include "shell/dh_toolbar.h"
#include "window/base/dh_bottom_word_button.h"
#include "window/base/dh_word_button.h"
#include "window/content/dh_recovery_kind_window.h"
#include "window/content/dh_recovery_list_window.h"

namespace {

const wxSize kAboutSize(447, 289);
const int kToolbarStretchX = 560;
const wxPoint kListStretch(400, 440);
const wxPoint kKindStretch(600, 300);
const int kShutdownTickMs = 20;

// A dialog shown modally, which the close path must let finish before the frame goes.
bool ModalDialogOpen() {
    for (wxWindow* window : wxTopLevelWindows) {
        const wxDialog* dialog = dynamic_cast<const wxDialog*>(window);
        if (dialog != nullptr && dialog->IsModal()) return true;
    }
    return false;
}

// The piece of source under the skin rectangle of key; ends the program when the key is
// missing or the rectangle does not fit.
std::unique_ptr<wxBitmap> CutPiece(wxBitmap& source, const wxString& key, wxRect* placement) {
    *placement = *DomainFace::GetEntry(key);
    return std::unique_ptr<wxBitmap>(ImageUtil::GetBackgroundImageFromPositionP(
        source, placement->x, placement->y, placement->width, placement->height));
}

}  // namespace

MainFrameIDeviceBackup::MainFrameIDeviceBackup()
    : toolbar_(nullptr),
      listWindow_(nullptr),
      kindWindow_(nullptr),
      locale_(nullptr),
      currentLanguage_(DomainLanguage::kEnglish),
      closing_(false),
      shutdownTimer_(this),
      panel_(nullptr) {
    DomainQuarn::InitQuarnService();
    Bind(wxEVT_CLOSE_WINDOW, &MainFrameIDeviceBackup::OnCloseRequest, this);
    Bind(wxEVT_TIMER, &MainFrameIDeviceBackup::OnShutdownTick, this);
}

MainFrameIDeviceBackup::~MainFrameIDeviceBackup() {
    shutdownTimer_.Stop();
    if (panel_ != nullptr) WindowSizeOption::Save(normalSize_, IsMaximized());
    if (TaskThread::RunningCount() > 0) {
        TaskThread::RequestStop();
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(kShutdownWaitMs);
        while (TaskThread::RunningCount() > 0) {
            if (std::chrono::steady_clock::now() > deadline) GiveUpWaiting();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    DomainQuarn::FreeQuarnService();
    delete locale_;
}

bool MainFrameIDeviceBackup::Create(int id, const wxString&) {
    currentLanguage_ = DomainLanguage::GetDefaultLanguage();
    SelectLanguage(currentLanguage_);

    background_.reset(ImageUtil::GetBitmapResourceP("image/base/bg.png", wxBITMAP_TYPE_PNG));
    const wxSize size = background_->GetSize();
    if (!CreateWithSize(id, GetWholeProductAlias(), size)) {
        return false;
    }
    TakeOverCloseBox();
    BindMenuCommands();
    SetupMenu();

    wxCustomBackgroundWindow<wxPanel>* panel = new wxCustomBackgroundWindow<wxPanel>;
    panel->Create(this, wxID_ANY, wxPoint(0, 0), size, wxBORDER_NONE);
    panel->SetBackgroundBitmap(*background_);
    panel_ = panel;

    wxRect placement;
    toolbarPiece_ = CutPiece(*background_, "/face/toolwindow", &placement);
    toolbar_ = new DhToolbar;
    toolbar_->Create(toolbarPiece_.get(), panel_, kToolbarId, placement.GetPosition());

    toolbarSkin_ = *toolbarPiece_;
    // The two screens take these pieces as their backgrounds at these places.
    listPiece_ = CutPiece(*background_, "/face/listwindow", &placement);
    listSkin_ = *listPiece_;
    listWindow_ = new DhRecoveryListWindow;
    listWindow_->Create(listPiece_.get(), panel_, kListWindowId, placement.GetPosition(),
                        placement.GetSize());
    kindBackground_.reset(ImageUtil::GetBitmapResourceP("image/base/bg2.png", wxBITMAP_TYPE_PNG));
    kindPiece_ = CutPiece(*kindBackground_, "/face/kindwindow", &placement);
    kindSkin_ = *kindPiece_;
    kindWindow_ = new DhRecoveryKindWindow;
    kindWindow_->Create(kindPiece_.get(), panel_, kKindWindowId, placement.GetPosition(),
                        placement.GetSize());
    kindWindow_->Hide();
    // Start Scan hands a backup to the browser; the browser's Back brings the list back.
    listWindow_->AddObserver(kindWindow_);
    kindWindow_->AddObserver(listWindow_);

    // The skin's size is the smallest the screens are laid out for.
    SetMinClientSize(size);
    const WindowSizeOption::Stored stored = WindowSizeOption::Load();
    normalSize_ = stored.size == wxDefaultSize
                      ? size
                      : wxSize(std::max(stored.size.x, size.x), std::max(stored.size.y, size.y));
    SetClientSize(normalSize_);
    Centre(wxBOTH);
    if (stored.maximised) Maximize();
    Bind(wxEVT_SIZE, &MainFrameIDeviceBackup::OnFrameSize, this);
    LayoutScreens();
    return true;
}

void MainFrameIDeviceBackup::OnFrameSize(wxSizeEvent& event) {
    event.Skip();
    if (!IsMaximized() && !IsFullScreen()) normalSize_ = GetClientSize();
    LayoutScreens();
}

void MainFrameIDeviceBackup::LayoutScreens() {
    const wxSize skin = background_->GetSize();
    const wxSize client(std::max(GetClientSize().x, skin.x), std::max(GetClientSize().y, skin.y));
    if (panel_ == nullptr || client == laidOut_) return;
    laidOut_ = client;
    panel_->SetSize(client);
    const int toolbarHeight = toolbarSkin_.GetHeight();
    const wxSize screen(client.x, client.y - toolbarHeight);
    // Each piece grows along a line of plain skin: the toolbar's gradient left of its
    // circles, the list's and the browser's grid boxes.
    *toolbarPiece_ =
        ImageUtil::StretchAt(toolbarSkin_, wxSize(client.x, toolbarHeight), kToolbarStretchX, 0);
    *listPiece_ = ImageUtil::StretchAt(listSkin_, screen, kListStretch.x, kListStretch.y);
    *kindPiece_ = ImageUtil::StretchAt(kindSkin_, screen, kKindStretch.x, kKindStretch.y);
    toolbar_->SetSize(wxSize(client.x, toolbarHeight));
    toolbar_->Relayout();
    listWindow_->SetSize(screen);
    listWindow_->Relayout();
    kindWindow_->SetSize(screen);
    kindWindow_->Relayout();
    Refresh(false);
}

void MainFrameIDeviceBackup::SelectLanguage(int code) {
    delete locale_;
    locale_ = new wxLocale;
    {
        wxLogNull quiet;
        locale_->Init(DomainLanguage::ToWxLanguage(code), wxLOCALE_LOAD_DEFAULT);
    }
    wxLocale::AddCatalogLookupPathPrefix(AppUtil::getInstallDirectory() + "/Language");
    locale_->AddCatalog("language");
}

void MainFrameIDeviceBackup::BindMenuCommands() {
    size_t count = 0;
    const OfferedLanguage* offered = DomainLanguage::GetOfferedLanguages(&count);
    for (size_t i = 0; i < count; ++i) {
        Bind(wxEVT_MENU, &MainFrameIDeviceBackup::OnLanguage, this, offered[i].code);
    }
    for (int command : {kHelpCommand, kSupportCommand, kCheckUpdateCommand, int(wxID_ABOUT)}) {
        Bind(wxEVT_MENU, &MainFrameIDeviceBackup::OnMenuItemClick, this, command);
    }
    Bind(wxEVT_MENU, &MainFrameIDeviceBackup::OnOpenFolder, this, kOpenFolderCommand);
    Bind(wxEVT_BUTTON, &MainFrameIDeviceBackup::OnHome, this, DhToolbar::kHomeButtonId);
    // New backups join the list screen only; the browser has its own Back.
    Bind(
        wxEVT_UPDATE_UI,
        [this](wxUpdateUIEvent& event) {
            event.Enable(listWindow_ != nullptr && listWindow_->IsShown());
        },
        kOpenFolderCommand);
}

int MainFrameIDeviceBackup::ShownLanguage() const {
    size_t count = 0;
    const OfferedLanguage* offered = DomainLanguage::GetOfferedLanguages(&count);
    for (size_t i = 0; i < count; ++i) {
        if (offered[i].code == currentLanguage_) {
            return currentLanguage_;
        }
    }
    // A stored code that is not offered (0 is the system's language) shows the offered
    // language whose catalogue the locale found; without one the texts are English.
    const wxString inUse = locale_ != nullptr ? locale_->GetCanonicalName() : wxString();
    for (size_t i = 0; i < count; ++i) {
        const wxString name =
            wxLocale::GetLanguageCanonicalName(DomainLanguage::ToWxLanguage(offered[i].code));
        if (!name.empty() &&
            (inUse == name || (name.length() == 2 && inUse.BeforeFirst('_') == name))) {
            return offered[i].code;
        }
    }
    return DomainLanguage::kEnglish;
}

void MainFrameIDeviceBackup::SetupMenu() {
    wxMenu* languages = new wxMenu;
    size_t count = 0;
    const OfferedLanguage* offered = DomainLanguage::GetOfferedLanguages(&count);
    for (size_t i = 0; i < count; ++i) {
        languages->AppendRadioItem(offered[i].code, StringUtil::FromUtf8(offered[i].label));
    }
    languages->Check(ShownLanguage(), true);

    wxMenu* help = new wxMenu;
    help->Append(kHelpCommand, _("Help"));
    help->AppendSubMenu(languages, _("Language"));
    help->AppendSeparator();
    help->Append(kSupportCommand, _("Support"));
    help->AppendSeparator();
    help->Append(kCheckUpdateCommand, _("Check for Update"));
    help->AppendSeparator();
    help->Append(wxID_ABOUT, _("About") + " " + GetProductAlias());

    wxMenu* file = new wxMenu;
    // The label is UTF-8 (its ellipsis): a plain literal would be read in the C locale.
    file->Append(
        kOpenFolderCommand,
        wxGetTranslation(StringUtil::FromUtf8(wxTRANSLATE("Open Backup Folder…"))) + "\tCtrl+O");

    wxMenuBar* bar = new wxMenuBar;
    bar->Append(file, _("File"));
    bar->Append(help, _("Help"));
    wxMenuBar* old = GetMenuBar();
    SetMenuBar(bar);
    if (old != nullptr) {
        // The old bar may be the one whose item is being handled right now.
        wxTheApp->ScheduleForDestruction(old);
    }
}

void MainFrameIDeviceBackup::OnLanguage(wxCommandEvent& event) {
    const int code = event.GetId();
    currentLanguage_ = code;
    DomainLanguage::SetDefaultLanguage(code);
    SelectLanguage(code);
    toolbar_->ChangeLanguage();
    listWindow_->ChangeLanguage();
    kindWindow_->ChangeLanguage();
    SetupMenu();
}

void MainFrameIDeviceBackup::OnMenuItemClick(wxCommandEvent& event) {
    switch (event.GetId()) {
        case kHelpCommand:
            OpenHelp();
            break;
        case kSupportCommand:
            OpenServiceUrl(kOption != nullptr ? kOption->GetSupportUrl() : wxString(),
                           wxTRANSLATE("This build has no support address."));
            break;
        case kCheckUpdateCommand:
            if (kOption != nullptr && DomainOption::IsServiceAddress(kOption->GetUpdateUrl())) {
                kOption->StartCheckVersionNoForUpdate();
            } else {
                wxMessageBox(_("This build has no update service."), GetWholeProductAlias(),
                             wxOK | wxCENTRE | wxICON_INFORMATION);
            }
            break;
        case wxID_ABOUT:
            ShowAbout();
            break;
        default:
            event.Skip();
            break;
    }
}

void MainFrameIDeviceBackup::OnCloseRequest(wxCloseEvent& event) {
    if (TaskThread::RunningCount() == 0 && !closing_) {
        // What finished tasks queued is handled (its payload freed) before the screens
        // go; hidden first, the screens tell the user nothing more.
        Hide();
        wxTheApp->ProcessPendingEvents();
        event.Skip();
        return;
    }
    if (!event.CanVeto()) {
        // The destructor waits for the tasks.
        Destroy();
        return;
    }
    event.Veto();
    if (closing_) {
        return;
    }
    closing_ = true;
    Hide();
    TaskThread::RequestStop();
    shutdownDeadline_ =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kShutdownWaitMs);
    shutdownTimer_.Start(kShutdownTickMs);
}

void MainFrameIDeviceBackup::TakeOverCloseBox() {
    // wxWidgets' own handler ignores the close box while any dialog is modal.
    GtkWidget* widget = GetHandle();
    g_signal_handlers_disconnect_matched(
        widget, static_cast<GSignalMatchType>(G_SIGNAL_MATCH_ID | G_SIGNAL_MATCH_DATA),
        g_signal_lookup("delete-event", GTK_TYPE_WIDGET), 0, nullptr, nullptr,
        static_cast<wxTopLevelWindow*>(this));
    g_signal_connect(widget, "delete-event", G_CALLBACK(&OnCloseBox), this);
}

int MainFrameIDeviceBackup::OnCloseBox(GtkWidget*, GdkEvent*, MainFrameIDeviceBackup* frame) {
    if (frame->IsEnabled() && !ModalDialogOpen()) {
        frame->Close();
    } else if (!frame->IsEnabled() && TaskThread::RunningCount() > 0) {
        // Disabled under a modal dialog that waits on a worker (an unlock, see
        // CloseBoxUnderDialog): quit, once the toolkit is done with this event.
        frame->CallAfter(&MainFrameIDeviceBackup::QuitUnderModalDialog);
    }
    return TRUE;
}

void MainFrameIDeviceBackup::QuitUnderModalDialog() {
    if (closing_) return;
    closing_ = true;
    for (wxWindow* window : wxTopLevelWindows) {
        // Not through wxWidgets: a modal dialog hidden that way ends its loop, and the
        // dialog goes while its worker may still answer it.
        gtk_widget_hide(window->GetHandle());
    }
    Hide();
    TaskThread::RequestStop();
    shutdownDeadline_ =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kShutdownWaitMs);
    shutdownTimer_.Start(kShutdownTickMs);
}

void MainFrameIDeviceBackup::OnShutdownTick(wxTimerEvent&) {
    if (TaskThread::RunningCount() > 0 || ModalDialogOpen()) {
        if (std::chrono::steady_clock::now() > shutdownDeadline_) GiveUpWaiting();
        return;
    }
    shutdownTimer_.Stop();
    // What the tasks queued before they ended is handled (and its payload freed) while
    // the screens still exist.
    wxTheApp->ProcessPendingEvents();
    Destroy();
}

void MainFrameIDeviceBackup::GiveUpWaiting() {
    syslog(LOG_WARNING, "%d background tasks did not stop in %d ms; exiting without cleanup",
           TaskThread::RunningCount(), kShutdownWaitMs);
    // Exit's clean-up is skipped, the plaintext must not be.
    RemovePrivateFolders();
    _exit(0);
}

void MainFrameIDeviceBackup::OnHome(wxCommandEvent& event) {
    if (event.GetEventObject() != static_cast<wxObject*>(toolbar_->GetHomeButton())) {
        event.Skip();
        return;
    }
    // Home is the backup list; the browser is left as its Back leaves it, and not while
    // Back waits for its work.
    if (kindWindow_->IsShown() && kindWindow_->GetBackButton()->IsEnabled()) {
        wxCommandEvent back(wxEVT_BUTTON, DhRecoveryKindWindow::kBackId);
        kindWindow_->OnBack(back);
    }
}

void MainFrameIDeviceBackup::OnOpenFolder(wxCommandEvent&) {
    // The chooser opens on a folder, never on the toolkit's list of recent files, where a
    // typed path cannot be opened: the folder opened last, else the home folder.
    const std::vector<wxString> opened =
        RememberedFolders(RememberedFolders::FileIn(GetProductWorkingDir())).Folders();
    wxDirDialog dialog(this, _("Choose a folder of device backups"),
                       opened.empty() ? wxGetHomeDir() : opened.front(),
                       wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST);
    if (dialog.ShowModal() == wxID_OK) {
        OpenBackupFolder(dialog.GetPath());
    }
}

bool MainFrameIDeviceBackup::OpenBackupFolder(const wxString& folder) {
    return listWindow_ != nullptr && listWindow_->OpenFolder(folder);
}

void MainFrameIDeviceBackup::ShowAbout() {
    wxTheApp->SuspendProcessingOfPendingEvents();
    {
        AboutDialog about;
        about.Create(nullptr, nullptr, wxID_ANY, _("About"), wxDefaultPosition, kAboutSize,
                     wxCAPTION | wxCLOSE_BOX | wxSYSTEM_MENU);
        about.ShowModal();
    }
    wxTheApp->ResumeProcessingOfPendingEvents();
}
