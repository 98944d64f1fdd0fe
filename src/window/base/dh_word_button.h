/*
 * The self-painting text button of the screens (Start Scan, Recover, Back). Its face is
 * built from three slices of a state picture: a left cap, a middle piece tiled under the
 * caption and a right cap, so one picture serves every caption width and language. The
 * button follows the mouse itself, paints the piece of its parent's background under it
 * (so it looks transparent on the skin) and reports a click as wxEVT_BUTTON with its id.
 * Faces are composed once per SetText, never while painting.
 */
#ifndef KELVANE_DH_WORD_BUTTON_H
#define KELVANE_DH_WORD_BUTTON_H

#include <wx/bitmap.h>
#include <wx/control.h>
#include <wx/image.h>

// What the button paints behind its picture.
enum DhWordButtonBgMode {
    BG_MODE_CROP = 0,   // the piece of the given picture under the button's rectangle
    BG_MODE_TILE = 1,   // the given picture tiled across the button's width
    BG_MODE_COLOUR = 2  // the window's background colour
};

class DhWordButton : public wxControl {
  public:
    // Button states; 3 and 4 are drawn like 0, 5 like 2.
    enum State {
        STATE_NORMAL = 0,
        STATE_HOVER = 1,
        STATE_PRESSED = 2,
        STATE_RELEASED = 3,
        STATE_LEFT = 4,
        STATE_PRESSED_ALT = 5,
        STATE_DISABLED = 6
    };

    DhWordButton();

    // Creates the control at position with no border; background mode colour, caption at
    // (0, 0). False when the window could not be made.
    bool Create(wxWindow* parent, int id, const wxPoint& position);

    // Installs the state pictures: normal is required, hover and pressed are used only
    // when valid. Each is cut into a left slice of leftWidth, a middle slice of
    // middleWidth and the rest as the right slice; slices that do not fit end the program
    // with the skin message. Call before SetText.
    virtual void SetStatusBitmap(wxBitmap& normal, int leftWidth, int middleWidth, wxBitmap& hover,
                                 wxBitmap& pressed);
    // The picture to paint behind the faces and how (a copy is kept).
    void SetBackgroundMode(const wxBitmap& background, DhWordButtonBgMode mode);
    // Sets caption and font, composes the faces and resizes the button to the normal
    // face. Requires the normal picture; may be called again after a language change.
    void SetText(const wxString& text, const wxFont& font);
    // The vertical caption offset inside the button (a skin value); keep it before SetText.
    void SetTextY(int y) { textY_ = y; }

    bool SetBackgroundColour(const wxColour& colour) override;
    bool Enable(bool enable = true) override;
    virtual bool Disable() { return Enable(false); }

    int GetState() const { return state_; }
    const wxString& GetText() const { return text_; }
    int GetTextX() const { return textX_; }
    int GetTextY() const { return textY_; }
    // The composed normal face (empty before SetText).
    const wxBitmap& GetNormalFace() const { return normal_bitmap_[kFace]; }

  protected:
    // Index of the composed face in each picture array; 0..2 are the slices.
    static constexpr int kFace = 3;

    virtual void OnPaint(wxPaintEvent& event);
    virtual void OnEnter(wxMouseEvent& event);
    virtual void OnLeave(wxMouseEvent& event);
    virtual void OnDown(wxMouseEvent& event);
    virtual void OnDClick(wxMouseEvent& event);
    virtual void OnUp(wxMouseEvent& event);
    // Draws bitmap when valid, else the normal face.
    virtual void DrawExistBitmap(wxDC& dc, const wxBitmap& bitmap);
    virtual void DrawBackground(wxDC& dc);
    // Composes a face from a state's slices for the current caption.
    virtual wxBitmap DrawDestBitmap(const wxBitmap& left, const wxBitmap& middle,
                                    const wxBitmap& right);
    virtual void CalcTextX();
    virtual void CalcTextY();

    wxSize DoGetBestSize() const override;

    // Copies src into dest with its top-left corner at (x, y), clipped to dest. Masked
    // source pixels are skipped; where dest has alpha a source without alpha counts as
    // opaque.
    static void PasteImage(wxImage& dest, const wxImage& src, int x, int y);
    // A black picture of the given size (at least 1 x 1); fully transparent when withAlpha.
    static wxImage BlankImage(int width, int height, bool withAlpha);

    // The caption's size in the button's font.
    wxSize MeasureText() const;
    void SetState(int state);

    wxBitmap normal_bitmap_[4];
    wxBitmap down_bitmap_[4];
    wxBitmap enter_bitmap_[4];
    wxBitmap disable_bitmap_;
    int state_;
    wxBitmap background_[2];  // 0: the picture given; 1: the piece last cut from it
    wxRect cutRect_;          // the button's rectangle when background_[1] was cut
    DhWordButtonBgMode bgMode_;
    wxString text_;
    int textX_;
    int textY_;

  private:
    void ComposeFaces();
    void CutBackground();
    void TileBackground();
};

#endif
