/*
 * The content browser, the main window's second screen. Handed a Device by the backup
 * list, it loads the backup in the background, counts each content kind in a tree as the
 * kinds arrive, shows the selected kind as a grid of rows (text kinds, KindReportGrids) or
 * of thumbnails (picture kinds, KindPictureGrids), with the conversation view beside the
 * message list, and exports the checked items of the kind on show into a folder. Grids
 * live in their device, so a backup shown again keeps its rows and check marks.
 * Everything here runs on the GUI thread; workers reach it only through queued events.
 */
#ifndef KELVANE_DH_RECOVERY_KIND_WINDOW_H
#define KELVANE_DH_RECOVERY_KIND_WINDOW_H

#include <wx/bitmap.h>
#include <wx/control.h>
#include <wx/event.h>
#include <wx/treebase.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "bridge/cjx_observer.h"
#include "bridge/cjx_subject.h"
#include "bridge/data_words.h"
#include "bridge/record_list.h"
#include "bridge/tree_ctrl_icon_kind.h"
#include "window/content/kind_picture_grids.h"
#include "window/content/kind_report_grids.h"

class Device;
class DhKindMessageWindow;
class DhPhotoCheckCellRender;
class DhTreeCtrl;
class DhWordButton;
class ExportBatch;
class ExportObj;
class ExportResult;
class ReportTable;
class WXDLLIMPEXP_FWD_CORE wxButton;
class WXDLLIMPEXP_FWD_CORE wxCheckBox;
class WXDLLIMPEXP_FWD_CORE wxGauge;
class WXDLLIMPEXP_FWD_CORE wxPanel;
class WXDLLIMPEXP_FWD_CORE wxStaticText;
class WXDLLIMPEXP_FWD_CORE wxDC;
class WXDLLIMPEXP_FWD_CORE wxGrid;
class WXDLLIMPEXP_FWD_CORE wxSearchCtrl;
class WXDLLIMPEXP_FWD_CORE wxTextCtrl;
class WXDLLIMPEXP_FWD_CORE wxTreeEvent;

class DhRecoveryKindWindow : public wxControl, public CjxObserver, public CjxSubject {
  public:
    // Child ids.
    static constexpr int kBackId = 0;
    static constexpr int kRecoverId = 1;
    static constexpr int kTreeId = 2;
    static constexpr int kCheckAllId = 3;
    static constexpr int kHeicJpegId = 4;
    static constexpr int kSearchId = 5;
    static constexpr int kRecoverEverythingId = 6;
    static constexpr int kShowDeletedId = 7;
    static constexpr int kFolderPerKindId = 8;
    static constexpr int kMessageListWidth = 280;

    DhRecoveryKindWindow();
    ~DhRecoveryKindWindow() override;

    // Builds the screen over background (not owned; must outlive the screen). style is
    // ignored: the screen is always borderless. False only when the control cannot be
    // made; a missing skin entry or picture ends the program.
    bool Create(wxBitmap* background, wxWindow* parent, int id, const wxPoint& pos,
                const wxSize& size, long style = 0,
                const wxValidator& validator = wxDefaultValidator);

    // message is the Device* chosen on the list screen (not owned; lives for the run).
    void AcceptMessage(CjxSubject* from, void* message) override;
    void ChangeLanguage();
    // The background has grown or shrunk with the window: the grid's place and the tree
    // take the difference, the note pane and the buttons keep their corners.
    void Relayout();

    void SetupString(bool reset);
    void ResetTree();
    void SetTreeItemText(const wxTreeItemId& node, const wxString& label, int count);
    void SetAllKindItemText();
    void EnableBackOnFinishLoad();
    void AddCount();

    // Fills order->selection with the checked indices of the grid on show (grid order;
    // for a text grid also the checked records its search hides, counted in
    // order->hiddenChecked) and returns that grid (null when none is on show).
    wxGrid* AddSelectedItem(ExportObj* order);

    // Event handlers (public so that tests can drive a screen without a mouse).
    void OnPaint(wxPaintEvent& event);
    void OnBack(wxCommandEvent& event);
    void OnRecover(wxCommandEvent& event);
    void OnLoadKindEvent(wxThreadEvent& event);
    // A batch of thumbnails for a picture grid.
    void OnLoadImageShowEvent(wxThreadEvent& event);
    void OnLoadFinishImageShowEvent(wxThreadEvent& event);
    // The backup's manifest cannot be read: says so, naming the file, and goes back to the
    // backup list instead of showing every kind empty.
    void OnBackupUnreadableEvent(wxThreadEvent& event);
    // Takes the export's results from the event and tells the user what went where.
    void OnBatchExportFinishEvent(wxThreadEvent& event);
    // The message for one kind's export result, in the interface language.
    static wxString ExportResultText(const ExportResult& result);
    // The message for a Recover's results: one kind's message, or a line per kind and the
    // folder.
    static wxString ExportResultText(const std::vector<ExportResult>& results);
    // Recover: the checked items of every kind, a report or the copies per kind.
    // Recover Everything (on the summary): every item of every kind.
    void OnRecoverEverything(wxCommandEvent& event);
    void OnSelChanged(wxTreeEvent& event);
    void OnCheckAll(wxCommandEvent& event);
    // "Also save HEIC pictures as JPEG" changed: the choice is stored at once.
    void OnHeicJpeg(wxCommandEvent& event);
    // Every kind's content status arrived: the tree marks the failures, and the kind on
    // show says why it has nothing to show.
    void OnContentStatusEvent(wxThreadEvent& event);
    // A kind's deleted items arrived (id kDeletedListEventId + its content type).
    void OnLoadDeletedEvent(wxThreadEvent& event);
    // "Show deleted items" changed: stored at once, and the kind on show shown anew.
    void OnShowDeleted(wxCommandEvent& event);
    // The search field changed: the grid on show keeps the rows that match.
    void OnSearch(wxCommandEvent& event);
    void DoButtonControlLayout(wxSizeEvent& event);
    // Opens picture index of the picture grid on show large, with its neighbours a step
    // away; nothing when the grid has no such picture.
    void OpenPicture(size_t index);
    // Shows the note of a notes grid's row in the note pane (row -1: the row under the
    // grid's cursor is gone, the pane is cleared).
    void ShowNote(int row);

    // Read access for the main window and the tests.
    Device* GetDevice() const { return device_; }
    DhTreeCtrl* GetTree() const { return tree_; }
    const wxTreeItemId& GetKindNode(int kind) const { return kindNodes_[kind]; }
    wxGrid* GetCurrentGrid() const { return currentGrid_; }
    int GetCurrentKind() const { return currentKind_; }
    // The records the grid on show was made from (the live ones, or those with the
    // deleted); null while no grid is on show.
    RecordList* GetCurrentRecords() const { return currentRecords_; }
    DhKindMessageWindow* GetMessageView() const { return messageView_; }
    wxSearchCtrl* GetSearchField() const { return searchField_; }
    wxTextCtrl* GetNotePane() const { return notePane_; }
    DhWordButton* GetBackButton() const { return backButton_; }
    DhWordButton* GetRecoverButton() const { return recoverButton_; }
    wxCheckBox* GetCheckAll() const { return checkAll_; }
    wxCheckBox* GetHeicJpeg() const { return heicJpeg_; }
    wxCheckBox* GetShowDeleted() const { return showDeleted_; }
    wxCheckBox* GetFolderPerKind() const { return folderPerKind_; }
    wxCheckBox* GetPagesBox() const { return pagesBox_; }
    // Thumbnail loads still running (stopped ones included until their end arrives).
    int GetThumbnailLoads() const { return pictures_.Loads().Running(); }
    wxGauge* GetGauge() const { return gauge_; }
    // The status line under the progress bar: the zone the times are shown in.
    wxStaticText* GetZoneLine() const { return zoneLine_; }
    wxPanel* GetSummary() const { return summary_; }
    // In the grid's place while the kind on show has nothing to show because the library
    // could not read it whole (its content status): the icon and the reason.
    wxPanel* GetStatusPanel() const { return statusPanel_; }
    wxString GetStatusText() const;
    wxButton* GetRecoverEverythingButton() const { return recoverEverything_; }
    wxString GetSummaryText() const;
    int GetPending() const { return pending_; }
    // Row batches queued and not yet handed to OnShowReport.
    size_t GetQueuedReportBatches() const { return reports_.Queued(); }

    // The check-box renderer of a cell, or null when the cell has another one.
    static DhPhotoCheckCellRender* CheckCell(wxGrid* grid, int row, int col);
    // The table of a report grid; null for a picture grid or none.
    static ReportTable* TableOf(wxGrid* grid) { return KindReportGrids::TableOf(grid); }
    // Whether the kind table shows the kind as a picture grid.
    static bool IsPictureKind(int kind);

  private:
    static wxString FailureText(int failure);
    void CreateSummary();
    void CreateStatusPanel();
    // Shows the grid of the kind on show, or the status panel in its place when the
    // library could not read the kind whole and the grid would be empty.
    void ShowGridOrStatus();
    // Shows every kind's count in the grid's place while no kind is on show.
    void UpdateSummary();
    void PaintProgress(wxDC& dc);
    // The result message, with a button that opens the folder when anything was written.
    void ShowExportResult(const std::vector<ExportResult>& results);
    static wxString KindResultLine(const ExportResult& result);
    // Appends the checked items of a kind's grid to order's selection.
    static void AddCheckedItems(int kind, wxGrid* grid, RecordList* records, ExportObj* order);
    // An order for a kind whose list has arrived, without selection or folder.
    std::unique_ptr<ExportObj> NewOrder(int kind) const;
    // Asks for the folder and starts the batch; a cancelled folder choice starts nothing.
    void StartExport(std::unique_ptr<ExportBatch> batch);

    void AddKindNode();
    void CreateButtons();
    void SetupButton(DhWordButton* button);
    int KindOfNode(const wxTreeItemId& node) const;
    void ShowKind(int kind);
    void SetProgress(int value);
    void PlaceHeicJpeg();
    void PlaceShowDeleted();
    // The records (live, or live and deleted as the user asks) and the grid slot of a kind.
    RecordList* RecordsToShow(int kind) const;
    wxGrid** GridSlotToShow(int kind) const;
    // How many deleted items of the kind arrived; 0 while none has.
    int DeletedCount(int kind) const;
    // Gives a kind's grid its place at the current size.
    void PlaceGrid(int kind, wxGrid* grid);
    wxSize laidOut_;  // the size the children are placed for
    // Shows the copy options of the kind on show: the HEIC box for pictures, the folder box
    // for every kind copied as files, each after the one before it.
    void ShowCopyOptions(int kind);

    DhWordButton* backButton_;
    DhWordButton* recoverButton_;
    int32_t pending_;
    int32_t total_;
    wxGauge* gauge_;  // holds the progress value; the bar itself is painted
    wxStaticText* zoneLine_ = nullptr;
    wxPanel* summary_ = nullptr;
    wxStaticText* summaryText_ = nullptr;
    wxButton* recoverEverything_ = nullptr;
    wxPanel* statusPanel_ = nullptr;
    wxStaticText* statusText_ = nullptr;
    wxWindow* statusIcon_ = nullptr;  // the warning icon, for the failures only
    wxCheckBox* checkAll_;
    wxCheckBox* heicJpeg_;  // beside Check All, on picture grids only
    // Beside them, for every kind copied as files: copies go into a folder named after
    // their kind instead of the chosen folder itself.
    wxCheckBox* folderPerKind_ = nullptr;
    wxCheckBox* pagesBox_;               // messages: Recover writes a page per conversation
    wxCheckBox* showDeleted_ = nullptr;  // after them, on every grid
    wxBitmap* background_;
    DhTreeCtrl* tree_;
    Device* device_;
    wxTreeItemId currentNode_;
    int32_t currentKind_;
    RecordList* currentRecords_;
    wxTreeItemId kindNodes_[TreeCtrlIcon_Count];
    DhKindMessageWindow* messageView_;
    int32_t gridX_;
    int32_t gridY_;
    int32_t gridWidth_;
    int32_t gridHeight_;
    wxGrid* currentGrid_;
    wxSearchCtrl* searchField_;
    wxTextCtrl* notePane_;   // the whole text of the note selected in the notes grid
    wxString outputFolder_;  // the folder the last Recover went to
    DataWords words_;        // of the interface language; the tables take copies
    int wordsGeneration_;    // counts language switches, so a table knows its words are old
    KindReportGrids reports_;
    KindPictureGrids pictures_;

    wxDECLARE_EVENT_TABLE();
};

#endif
