/*
 * The password stays in the masked field only until Unlock: the field is emptied at once,
 * the copies made on the way are overwritten, and the UTF-8 copy that goes to the worker
 * is wiped once the library has it.
 */
#include "window/content/dh_password_dialog.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <cstring>
#include <memory>
#include <string>

#include "bridge/domain_quarn.h"
#include "bridge/task_thread.h"
#include "common/product_info.h"
#include "window/base/text_wrap.h"

namespace {

const int kPulseMs = 80;
// UnlockBackup's answer when no private folder can be made.
const int kNoPrivateFolder = 3;
const int kFieldWidthChars = 32;
const int kPromptWidthChars = 56;

// One try: the record, the password (wiped after use) and where the answer goes.
struct UnlockJob {
    BackupDevice* backup;
    std::string password;
    wxEvtHandler* handler;
    std::shared_ptr<std::atomic<bool>> answered;
    ~UnlockJob() {
        if (!password.empty()) explicit_bzero(&password[0], password.size());
    }
};

}  // namespace

DhPasswordDialog::DhPasswordDialog(wxWindow* parent, BackupDevice* backup, const wxString& name)
    : wxDialog(parent, wxID_ANY, GetWholeProductAlias(), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE),
      backup_(backup),
      name_(name),
      pulse_(this) {
    const int gap = wxSizerFlags::GetDefaultBorder();
    prompt_ = new wxStaticText(this, wxID_ANY, wxString());
    label_ = new wxStaticText(this, wxID_ANY, wxString());
    password_ = new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                               wxTE_PASSWORD | wxTE_PROCESS_ENTER);
    password_->SetInitialSize(password_->GetSizeFromTextSize(
        password_->GetTextExtent(wxString('M', kFieldWidthChars)).x));
    warning_ = new wxStaticBitmap(
        this, wxID_ANY, wxArtProvider::GetBitmap(wxART_WARNING, wxART_MESSAGE_BOX, wxSize(16, 16)));
    status_ = new wxStaticText(this, wxID_ANY, wxString());
    gauge_ = new wxGauge(this, wxID_ANY, 100);
    unlock_ = new wxButton(this, wxID_OK, wxString());
    cancel_ = new wxButton(this, wxID_CANCEL, wxString());
    unlock_->SetDefault();

    wxBoxSizer* field = new wxBoxSizer(wxHORIZONTAL);
    field->Add(label_, wxSizerFlags().Centre().Border(wxRIGHT, gap));
    field->Add(password_, wxSizerFlags(1).Expand());
    wxBoxSizer* status = new wxBoxSizer(wxHORIZONTAL);
    status->Add(warning_, wxSizerFlags().Centre().Border(wxRIGHT, gap));
    status->Add(status_, wxSizerFlags(1).Centre());
    wxStdDialogButtonSizer* buttons = new wxStdDialogButtonSizer;
    buttons->AddButton(unlock_);
    buttons->AddButton(cancel_);
    buttons->Realize();
    wxBoxSizer* all = new wxBoxSizer(wxVERTICAL);
    all->Add(prompt_, wxSizerFlags().Expand().DoubleBorder(wxLEFT | wxRIGHT | wxTOP));
    all->Add(field, wxSizerFlags().Expand().DoubleBorder(wxLEFT | wxRIGHT | wxTOP));
    all->Add(status, wxSizerFlags().Expand().DoubleBorder(wxLEFT | wxRIGHT | wxTOP));
    all->Add(gauge_, wxSizerFlags().Expand().DoubleBorder(wxLEFT | wxRIGHT | wxTOP));
    all->Add(buttons, wxSizerFlags().Expand().DoubleBorder());
    SetSizer(all);

    SetupString();
    warning_->Hide();
    gauge_->Hide();
    all->SetSizeHints(this);
    // Room for the longest status line without the window growing when it appears.
    SetMinSize(wxSize(GetSize().x, -1));
    Layout();
    Fit();
    CentreOnParent();
    password_->SetFocus();

    unlock_->Bind(wxEVT_BUTTON, &DhPasswordDialog::OnUnlock, this);
    cancel_->Bind(wxEVT_BUTTON, &DhPasswordDialog::OnCancel, this);
    password_->Bind(wxEVT_TEXT_ENTER, &DhPasswordDialog::OnUnlock, this);
    Bind(wxEVT_THREAD, &DhPasswordDialog::OnUnlockDone, this);
    Bind(wxEVT_TIMER, &DhPasswordDialog::OnPulse, this);
    Bind(wxEVT_CLOSE_WINDOW, &DhPasswordDialog::OnClose, this);
}

DhPasswordDialog::~DhPasswordDialog() {
    pulse_.Stop();
    // The worker reports to this dialog: it goes only once the answer is posted.
    if (unlocking_) AwaitAnswer();
}

void DhPasswordDialog::SetupString() {
    // Lines of about kPromptWidthChars Latin letters in every language, the device's name
    // never split.
    prompt_->SetLabel(TextWrap::Wrap(
        wxString::Format(_("The backup of \"%s\" is protected by a password. Enter the "
                           "password that was chosen when the backup was encrypted."),
                         name_),
        name_, prompt_->GetTextExtent(wxString('n', kPromptWidthChars)).x, *prompt_));
    label_->SetLabel(_("Backup password:"));
    unlock_->SetLabel(_("Unlock"));
    cancel_->SetLabel(_("Cancel"));
}

void DhPasswordDialog::OnUnlock(wxCommandEvent&) {
    if (unlocking_) return;
    wxString typed = password_->GetValue();
    password_->ChangeValue(wxString());
    wxCharBuffer utf8 = typed.utf8_str();
    answered_ = std::make_shared<std::atomic<bool>>(false);
    auto* job = new UnlockJob{backup_, std::string(utf8.data(), utf8.length()), this, answered_};
    explicit_bzero(utf8.data(), utf8.length());
    for (wxString::iterator it = typed.begin(); it != typed.end(); ++it) *it = ' ';
    SetBusy(true);
    ShowStatus(_("Unlocking the backup. This can take a little while..."), false);
    TaskThread* thread = new TaskThread(job, &DhPasswordDialog::RunUnlock, nullptr, nullptr);
    thread->Execute();
}

void DhPasswordDialog::RunUnlock(void* data) {
    std::unique_ptr<UnlockJob> job(static_cast<UnlockJob*>(data));
    const int result = DomainQuarn::UnlockBackup(job->backup, job->password.c_str());
    wxEvtHandler* handler = job->handler;
    std::shared_ptr<std::atomic<bool>> answered = job->answered;
    job.reset();
    wxThreadEvent* done = new wxThreadEvent(wxEVT_THREAD);
    done->SetInt(result);
    handler->QueueEvent(done);
    answered->store(true);
}

void DhPasswordDialog::OnUnlockDone(wxThreadEvent& event) {
    SetBusy(false);
    if (stopping_) {
        // Whatever the answer, the user asked to stop; an unlock that finished meanwhile is
        // harmless, the scan does not start.
        stopping_ = false;
        EndModal(wxID_CANCEL);
        return;
    }
    switch (event.GetInt()) {
        case 0:
            EndModal(wxID_OK);
            return;
        case 1:
            ShowStatus(_("The password is wrong. Please try again."), true);
            password_->SetFocus();
            return;
        default:
            noPrivateFolder_ = event.GetInt() == kNoPrivateFolder;
            EndModal(wxID_ABORT);
            return;
    }
}

void DhPasswordDialog::OnCancel(wxCommandEvent&) {
    // The worker reports to this dialog: it stays until the answer has come.
    if (unlocking_) {
        StopUnlocking();
        return;
    }
    EndModal(wxID_CANCEL);
}

void DhPasswordDialog::OnClose(wxCloseEvent& event) {
    if (unlocking_) {
        StopUnlocking();
        if (event.CanVeto()) {
            event.Veto();
            return;
        }
        AwaitAnswer();
    }
    EndModal(wxID_CANCEL);
}

void DhPasswordDialog::StopUnlocking() {
    stopping_ = true;
    cancel_->Enable(false);
    DomainQuarn::StopUnlock(backup_);
}

void DhPasswordDialog::AwaitAnswer() {
    while (answered_ && !answered_->load()) {
        DomainQuarn::StopUnlock(backup_);
        wxMilliSleep(1);
    }
}

void DhPasswordDialog::OnPulse(wxTimerEvent&) {
    gauge_->Pulse();
    // The worker may not have begun its unlock when the first stop came.
    if (stopping_) DomainQuarn::StopUnlock(backup_);
}

void DhPasswordDialog::SetBusy(bool busy) {
    unlocking_ = busy;
    password_->Enable(!busy);
    unlock_->Enable(!busy);
    cancel_->Enable(true);
    gauge_->Show(busy);
    if (busy) {
        pulse_.Start(kPulseMs);
    } else {
        pulse_.Stop();
    }
    Layout();
}

void DhPasswordDialog::ShowStatus(const wxString& text, bool warning) {
    status_->SetLabel(text);
    warning_->Show(warning);
    Layout();
    Fit();
}
