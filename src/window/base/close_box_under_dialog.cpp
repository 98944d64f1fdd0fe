#include "window/base/close_box_under_dialog.h"

#include <gtk/gtk.h>
#include <wx/window.h>

CloseBoxUnderDialog::CloseBoxUnderDialog(wxWindow* frame, wxWindow* dialog)
    : frame_(frame),
      dialog_(dialog),
      group_(gtk_window_group_new()),
      wasEnabled_(frame->IsEnabled()) {
    frame_->Disable();
    // The main window is in the default group, so the dialog's parent does not pull the
    // dialog back into it when the dialog is shown.
    gtk_window_group_add_window(group_, GTK_WINDOW(dialog_->GetHandle()));
}

CloseBoxUnderDialog::~CloseBoxUnderDialog() {
    gtk_window_group_remove_window(group_, GTK_WINDOW(dialog_->GetHandle()));
    g_object_unref(group_);
    frame_->Enable(wasEnabled_);
}
