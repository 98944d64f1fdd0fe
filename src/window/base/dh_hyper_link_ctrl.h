/*
 * The transparent web link as the windows use it; all behaviour is in
 * DhHyperLinkCtrlBase.
 */
#ifndef KELVANE_DH_HYPER_LINK_CTRL_H
#define KELVANE_DH_HYPER_LINK_CTRL_H

#include "window/base/dh_hyper_link_ctrl_base.h"

class DhHyperLinkCtrl final : public DhHyperLinkCtrlBase {};

#endif
