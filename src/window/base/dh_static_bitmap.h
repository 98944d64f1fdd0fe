/*
 * The transparent picture control as the windows use it; all behaviour is in
 * DhStaticBitmapBase.
 */
#ifndef KELVANE_DH_STATIC_BITMAP_H
#define KELVANE_DH_STATIC_BITMAP_H

#include "window/base/dh_static_bitmap_base.h"

class DhStaticBitmap final : public DhStaticBitmapBase {};

#endif
