/*
 * The transparent label as the windows use it; all behaviour is in DhStaticTextBase.
 */
#ifndef KELVANE_DH_STATIC_TEXT_H
#define KELVANE_DH_STATIC_TEXT_H

#include "window/base/dh_static_text_base.h"

class DhStaticText final : public DhStaticTextBase {};

#endif
