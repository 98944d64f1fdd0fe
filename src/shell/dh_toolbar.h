/*
 * The strip across the top of the main window: the application picture, the maker's
 * name above the product title, and the Home and Help picture buttons. It paints its
 * piece of the main background itself; positions, fonts and colours come from the skin.
 */
#ifndef KELVANE_DH_TOOLBAR_H
#define KELVANE_DH_TOOLBAR_H

#include <wx/bitmap.h>
#include <wx/control.h>

#include <memory>

class DhBottomWordButton;

class DhToolbar : public wxControl {
  public:
    static constexpr int kHomeButtonId = 3;
    static constexpr int kHelpButtonId = 2;

    DhToolbar();
    ~DhToolbar() override;

    // Builds the toolbar at position with the size of background, the frame's piece of the
    // main background (not owned; it must outlive the toolbar). False when the window
    // could not be made.
    bool Create(wxBitmap* background, wxWindow* parent, int id, const wxPoint& position);
    // (Re)sets the button captions, their font and colour, then keeps the buttons apart.
    void SetupString();
    // SetupString, then repaints at once.
    void ChangeLanguage();
    // The background has grown or shrunk with the window: the buttons keep their distance
    // from the right edge and crop their backgrounds anew.
    void Relayout();

    DhBottomWordButton* GetHomeButton() const { return homeButton_; }
    DhBottomWordButton* GetHelpButton() const { return helpButton_; }

  private:
    void DoControlButtonLayout(wxSizeEvent& event);
    // Right-aligns both buttons when they overlap or Help reaches past the right edge.
    void LayoutButtons();
    void OnPaint(wxPaintEvent& event);
    void OnHome(wxCommandEvent& event);
    void OnHelp(wxCommandEvent& event);
    DhBottomWordButton* MakeButton(int id, const wxPoint& position, const char* picturePrefix);

    wxBitmap* background_;
    int width_;
    int height_;
    std::unique_ptr<wxBitmap> logo_;
    DhBottomWordButton* homeButton_;
    DhBottomWordButton* helpButton_;
};

#endif
