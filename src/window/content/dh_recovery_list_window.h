/*
 * The backup list, the main window's first screen: every device backup of the user in a
 * grid (device name with a lock or delete mark, model, version, backup date, serial
 * number) under two lines of instructions, with Start Scan. The list is read once, on
 * the first idle event after start-up, and holds as many rows as the machine has backups
 * (a handful, rarely dozens). Start Scan asks for the password of a protected backup
 * (once per run) and hands the backup to its observer, the content browser, which takes this
 * screen's place; the browser's Back brings the screen back with its selection intact.
 */
#ifndef KELVANE_DH_RECOVERY_LIST_WINDOW_H
#define KELVANE_DH_RECOVERY_LIST_WINDOW_H

#include <wx/bitmap.h>
#include <wx/control.h>
#include <wx/event.h>

#include <set>
#include <vector>

#include "bridge/cjx_observer.h"
#include "bridge/cjx_subject.h"

class Device;
class DhWordButton;
class WXDLLIMPEXP_FWD_CORE wxStaticText;
class XyGrid;

class DhRecoveryListWindow : public wxControl, public CjxObserver, public CjxSubject {
  public:
    static const int kScanId = 0;
    static const int kColumnCount = 5;

    DhRecoveryListWindow();

    // Builds the screen over background (not owned: the main window keeps the piece for
    // the program's life). style is ignored: the screen is always borderless. False only
    // when the control cannot be made; a missing skin entry or picture ends the program.
    bool Create(wxBitmap* background, wxWindow* parent, int id, const wxPoint& pos,
                const wxSize& size, long style = 0,
                const wxValidator& validator = wxDefaultValidator);

    // The content browser's Back: shows this screen again. The message is not looked at.
    void AcceptMessage(CjxSubject* from, void* message) override;
    // Texts again in the current catalogue, then an immediate repaint.
    void ChangeLanguage();
    // The background has grown or shrunk with the window: the grid takes the difference,
    // Start Scan keeps its corner.
    void Relayout();
    void SetupString();

    // Adds one row: a marked name (encrypted not 0: the delete mark, else the lock),
    // then model, version, backup date and serial.
    void Append(const wxString& name, const wxString& backupDate, const wxString& serial,
                int encrypted, const wxString& model, const wxString& version);

    // Lists the backups of a folder the user chose (a backup root or one backup) and selects
    // the first of them; the folder is remembered for the next start. A folder without a
    // backup is not remembered and says so in a message box. False when nothing was found.
    bool OpenFolder(const wxString& folder);

    // Event handlers (public so that tests can drive the screen without a mouse).
    void OnPaint(wxPaintEvent& event);
    void OnScan(wxCommandEvent& event);
    void OnIdle(wxIdleEvent& event);
    void DoControlStartScanLayout(wxSizeEvent& event);

    // Read access for the tests.
    XyGrid* GetGrid() const { return grid_; }
    DhWordButton* GetScanButton() const { return scanButton_; }
    const std::vector<Device*>& GetDevices() const { return devices_; }
    bool IsDevicesRead() const { return devicesRead_; }
    // Shown over the empty grid when no backup was found: where the program looked.
    wxStaticText* GetEmptyNote() const { return emptyNote_; }

  private:
    // True when device may be scanned: unlocked now or earlier in this run. Asks for the
    // password; Cancel or an unreadable backup give false.
    bool Unlock(Device* device);
    void InitGrid();
    void SetEmptyNoteText();
    // Where a backup outside the default root is opened: the File menu's entry.
    static wxString OpenFolderHint();
    void CreateScanButton();
    // The first read: the default root, then every remembered folder.
    void ReadDevices();
    // Appends a row per device whose backup is not listed yet (the others are dropped);
    // returns the row of the first of found, new or already listed; -1 for none.
    int AddDevices(const std::vector<Device*>& found);

    std::vector<Device*> devices_;  // not owned: devices live until the program ends
    std::set<const Device*> unlocked_;
    bool devicesRead_;
    XyGrid* grid_;
    DhWordButton* scanButton_;
    wxStaticText* emptyNote_;
    wxBitmap* background_;
    wxSize laidOut_;  // the size the children are placed for
    wxRect description1_;
    wxRect description2_;
    wxRect description1Font_;
    wxRect description2Font_;

    wxDECLARE_EVENT_TABLE();
};

#endif
