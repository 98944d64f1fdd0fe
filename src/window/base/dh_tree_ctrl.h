/*
 * The content browser's tree of kinds. From its creation it carries an image list with
 * one square icon per content kind in content-type order (0 call history .. 10 photos),
 * so a node's image index is its kind, and after them the warning icon of a kind that
 * could not be read (kWarningImage). All tree events go to the owner.
 */
#ifndef KELVANE_DH_TREE_CTRL_H
#define KELVANE_DH_TREE_CTRL_H

#include <wx/treectrl.h>

#include "bridge/kind_table.h"

class DhTreeCtrl : public wxTreeCtrl {
  public:
    static constexpr int kWarningImage = KindTable::kCount;

    // Creates the tree and its 16 x 16 kind icons (a missing icon ends the program).
    DhTreeCtrl(wxWindow* parent, int id, const wxPoint& position, const wxSize& size, long style);

    // Rebuilds the kind icons and the warning icon at size x size (0: the size used last), scaling
    // pictures of another size; the tree owns the new list and frees the old one.
    void CreateImageList(int size = 16);

    int GetImageSize() const { return imageSize_; }
    wxTreeItemId GetLastItem() const { return lastItem_; }
    void SetLastItem(const wxTreeItemId& item) { lastItem_ = item; }

  private:
    int imageSize_;
    wxTreeItemId lastItem_;
};

#endif
