/*
 * The frame of the program's small modal boxes: it builds the contents of the About box
 * (application picture, product line, notice line, home-page link, OK button) and offers
 * hooks for a skinned title, a painted background, dragging and a window shape. Only the
 * background hook does anything here (it paints a background given to Create); the others
 * are empty until a skinned box needs them.
 */
#ifndef KELVANE_ABOUT_DIALOG_BASE_H
#define KELVANE_ABOUT_DIALOG_BASE_H

#include <wx/bitmap.h>
#include <wx/dialog.h>

#include <memory>

class WXDLLIMPEXP_FWD_CORE wxButton;
class DhHyperLinkCtrl;
class DhStaticBitmap;
class DhStaticText;

class AboutDialogBase : public wxDialog {
  public:
    AboutDialogBase();
    ~AboutDialogBase() override;

    // Creates the dialog and its contents, centred on the screen. background (may be
    // null) is a picture to paint behind the contents; the dialog takes ownership. False
    // when the dialog could not be made.
    virtual bool Create(wxBitmap* background, wxWindow* parent, int id, const wxString& title,
                        const wxPoint& position, const wxSize& size, long style);

    wxButton* GetOkButton() const { return okButton_; }
    DhStaticBitmap* GetLogoControl() const { return logoControl_; }
    DhStaticText* GetProductLine() const { return productLine_; }
    DhStaticText* GetNoticeLine() const { return noticeLine_; }
    DhHyperLinkCtrl* GetHomeLink() const { return homeLink_; }

  protected:
    virtual void OnPaint(wxPaintEvent& event);
    virtual void PaintTitle(wxDC& dc);
    virtual void PaintBg(wxDC& dc);
    virtual void CreateOkButton();
    virtual void CreateControl();
    virtual void CreateTitleControl();
    virtual void OnLeftDown(wxMouseEvent& event);
    virtual void OnMouseMove(wxMouseEvent& event);
    virtual void OnLeftUp(wxMouseEvent& event);
    virtual void SetShapeRegion(const wxSize& size);

    void OnCloseWindow(wxCommandEvent& event);
    // Enter closes the box as OK does.
    void OnCharHook(wxKeyEvent& event);
    void OnMinWindow(wxCommandEvent& event);

    std::unique_ptr<wxBitmap> logo_;        // the application picture at 80 x 80
    std::unique_ptr<wxBitmap> background_;  // null unless Create was given one
    wxButton* okButton_;

  private:
    // A transparent label centred horizontally at y.
    DhStaticText* AddCentredLine(const wxString& text, int y);

    DhStaticBitmap* logoControl_;
    DhStaticText* productLine_;
    DhStaticText* noticeLine_;
    DhHyperLinkCtrl* homeLink_;

    wxDECLARE_EVENT_TABLE();
};

#endif
