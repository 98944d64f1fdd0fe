/*
 * The kind icons are small (16 x 16 in the theme) and loaded once per image-list build,
 * which happens when the tree is made.
 */
#include "window/base/dh_tree_ctrl.h"

#include <wx/imaglist.h>
#include <wx/utils.h>

#include <vector>

#include "bridge/kind_table.h"
#include "common/image_util.h"

DhTreeCtrl::DhTreeCtrl(wxWindow* parent, int id, const wxPoint& position, const wxSize& size,
                       long style)
    : wxTreeCtrl(parent, id, position, size, style, wxDefaultValidator, wxTreeCtrlNameStr),
      imageSize_(16) {
    CreateImageList(16);
}

void DhTreeCtrl::CreateImageList(int size) {
    if (size == 0) {
        size = imageSize_;
    } else {
        imageSize_ = size;
    }
    wxBusyCursor busy;
    wxImageList* icons = new wxImageList(size, size, false);
    std::vector<const char*> pictures;
    for (const KindDescriptor& kind : KindTable::All()) pictures.push_back(kind.icon);
    pictures.push_back("image/content/warning.png");
    for (const char* picture : pictures) {
        wxIcon icon;
        icon.CopyFromBitmap(ImageUtil::GetBitmapResource(picture, wxBITMAP_TYPE_PNG));
        if (icon.GetWidth() == size) {
            icons->Add(icon);
        } else {
            wxImage image = icon.ConvertToImage();
            image.Rescale(size, size, wxIMAGE_QUALITY_NORMAL);
            icons->Add(wxBitmap(image));
        }
    }
    AssignImageList(icons);
}
