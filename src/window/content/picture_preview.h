/*
 * A picture of a picture grid shown large: the picture at the size of the window it opens
 * over, upright, with its name and place in the list, buttons and the arrow keys for the
 * picture before and after it, Escape or Close to end. Each picture is decoded whole when
 * it comes on show, one at a time, through the same reading as the thumbnails (a
 * protected backup's file decrypted only while it is read). GUI thread only.
 */
#ifndef KELVANE_PICTURE_PREVIEW_H
#define KELVANE_PICTURE_PREVIEW_H

#include <wx/bitmap.h>
#include <wx/dialog.h>
#include <wx/image.h>

#include <cstddef>

#include "bridge/record_list.h"

class WXDLLIMPEXP_FWD_CORE wxButton;
class WXDLLIMPEXP_FWD_CORE wxPanel;
class WXDLLIMPEXP_FWD_CORE wxStaticText;

class PicturePreview : public wxDialog {
  public:
    // pictures (Photo records) must outlive the dialog; index is the one shown first.
    PicturePreview(wxWindow* parent, const RecordList& pictures, size_t index);

    // Shows the picture step places after (before, when negative) the one on show; the
    // first and last pictures stay where they are.
    void Step(int step);

    size_t GetIndex() const { return index_; }
    // The decoded picture on show (invalid when it cannot be shown).
    const wxImage& GetPicture() const { return picture_; }
    wxPanel* GetCanvas() const { return canvas_; }
    wxButton* GetPreviousButton() const { return previous_; }
    wxButton* GetNextButton() const { return next_; }
    wxString GetCaption() const;

  private:
    void Load();
    void OnPaintCanvas(wxPaintEvent& event);
    void OnCharHook(wxKeyEvent& event);

    const RecordList& pictures_;
    size_t index_;
    wxImage picture_;
    wxBitmap scaled_;  // picture_ at the canvas's size, made again when that changes
    wxPanel* canvas_;
    wxStaticText* caption_;
    wxButton* previous_;
    wxButton* next_;
};

#endif
