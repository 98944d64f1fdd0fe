/*
 * The password prompt for a protected backup, shown modally by the backup list's Start
 * Scan. The password is typed into a masked field; Unlock hands it to the library on a
 * worker thread, since deriving the keys takes seconds, while the dialog keeps drawing a
 * moving bar. A wrong password is said plainly and the field is offered again. Cancel and
 * the close button work while it unlocks too: they stop the library's unlock, which answers
 * within moments at any round count. Ends with wxID_OK once unlocked, wxID_CANCEL on
 * Cancel, wxID_ABORT when the backup cannot be read whatever the password (or there is no
 * private folder to read it into).
 */
#ifndef KELVANE_DH_PASSWORD_DIALOG_H
#define KELVANE_DH_PASSWORD_DIALOG_H

#include <wx/dialog.h>
#include <wx/timer.h>

#include <atomic>
#include <memory>

#include "service/service.h"

class wxButton;
class wxGauge;
class wxStaticBitmap;
class wxStaticText;
class wxTextCtrl;
class wxThreadEvent;

class DhPasswordDialog : public wxDialog {
  public:
    // backup: the library's record to unlock (not owned); name: the device's name.
    DhPasswordDialog(wxWindow* parent, BackupDevice* backup, const wxString& name);
    ~DhPasswordDialog() override;

    // Event handlers and parts, public so that tests can drive the dialog.
    void OnUnlock(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    wxTextCtrl* GetPasswordField() const { return password_; }
    wxButton* GetUnlockButton() const { return unlock_; }
    wxStaticText* GetStatus() const { return status_; }
    wxStaticText* GetPrompt() const { return prompt_; }
    bool IsUnlocking() const { return unlocking_; }
    wxButton* GetCancelButton() const { return cancel_; }
    // After wxID_ABORT: the password was right, but the library had no private folder of
    // this user's own for the plaintext.
    bool HadNoPrivateFolder() const { return noPrivateFolder_; }

  private:
    void SetupString();
    void OnUnlockDone(wxThreadEvent& event);
    void OnPulse(wxTimerEvent& event);
    void OnClose(wxCloseEvent& event);
    void SetBusy(bool busy);
    void ShowStatus(const wxString& text, bool warning);
    // Asks the running unlock to stop; the dialog ends with wxID_CANCEL on its answer.
    void StopUnlocking();
    // Waits for the worker's answer to be posted, so the dialog may go.
    void AwaitAnswer();

    static void RunUnlock(void* data);

    BackupDevice* backup_;
    wxString name_;
    wxStaticText* prompt_ = nullptr;
    wxStaticText* label_ = nullptr;
    wxTextCtrl* password_ = nullptr;
    wxStaticBitmap* warning_ = nullptr;
    wxStaticText* status_ = nullptr;
    wxGauge* gauge_ = nullptr;
    wxButton* unlock_ = nullptr;
    wxButton* cancel_ = nullptr;
    wxTimer pulse_;
    bool unlocking_ = false;
    bool stopping_ = false;
    bool noPrivateFolder_ = false;
    // Set by the worker once its answer is queued to this dialog.
    std::shared_ptr<std::atomic<bool>> answered_;
};

#endif
