/*
 * Draws the program's skin pictures and packs them into the theme archive
 * (Themes/default.zip). The art is this code: two 1100 x 660 window backgrounds, the big
 * button states, the toolbar buttons, the application picture, eleven 16 x 16 kind
 * icons, the backup status marks, the deleted-item and warning marks, the substitute
 * thumbnail and six chat-bubble pieces.
 * Everything is drawn into memory images with a graphics context (no display needed),
 * small pictures at four times their size and scaled down for clean edges.
 *
 * The window geometry here must agree with resources/Themes/face.xml; the program's tests
 * check that every rectangle the windows cut fits inside its picture.
 *
 * Usage: theme_gen <archive.zip> [<folder for loose PNG copies>]
 */
#include <wx/brush.h>
#include <wx/filefn.h>
#include <wx/graphics.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/mstream.h>
#include <wx/pen.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// Window layout shared with face.xml.
const int kWindowWidth = 1100;
const int kWindowHeight = 660;
const int kToolbarHeight = 80;
// Screen-relative rectangles (the screens start below the toolbar).
const wxRect kListGridCard(28, 88, 636, 404);
const wxRect kKindTreeCard(14, 12, 224, 496);
const wxRect kKindGridCard(250, 12, 838, 496);
// Big buttons: left cap, tiled middle, right cap.
const int kBigButtonLeft = 22;
const int kBigButtonMiddle = 8;
const int kBigButtonHeight = 44;
// Chat bubbles.
const int kBubbleWidth = 240;
const int kBubbleTail = 8;

// Palette.
const wxColour kIndigoDeep(30, 27, 75);
const wxColour kIndigo(67, 56, 202);
const wxColour kIndigoBright(99, 102, 241);
const wxColour kCyan(6, 182, 212);
const wxColour kSurfaceTop(242, 245, 250);
const wxColour kSurfaceBottom(231, 236, 245);
const wxColour kCardBorder(222, 228, 238);
const wxColour kWhite(255, 255, 255);

typedef std::unique_ptr<wxGraphicsContext> Context;

wxColour WithAlpha(const wxColour& colour, int alpha) {
    return wxColour(colour.Red(), colour.Green(), colour.Blue(), static_cast<unsigned char>(alpha));
}

wxImage Transparent(int width, int height) {
    wxImage image(width, height);
    image.InitAlpha();
    std::memset(image.GetAlpha(), 0, static_cast<size_t>(width) * height);
    std::memset(image.GetData(), 0, static_cast<size_t>(width) * height * 3);
    return image;
}

wxImage Opaque(int width, int height, const wxColour& colour) {
    wxImage image(width, height);
    image.SetRGB(wxRect(0, 0, width, height), colour.Red(), colour.Green(), colour.Blue());
    image.InitAlpha();
    return image;
}

Context Draw(wxImage& image) {
    Context gc(wxGraphicsContext::Create(image));
    gc->SetAntialiasMode(wxANTIALIAS_DEFAULT);
    gc->SetInterpolationQuality(wxINTERPOLATION_BEST);
    return gc;
}

wxImage Shrink(const wxImage& image, int factor) {
    return image.Scale(image.GetWidth() / factor, image.GetHeight() / factor,
                       wxIMAGE_QUALITY_BOX_AVERAGE);
}

// Straight-alpha "over" of src onto dst at (x, y).
void Composite(wxImage& dst, const wxImage& src, int x, int y) {
    const bool dstAlpha = dst.HasAlpha();
    for (int sy = 0; sy < src.GetHeight(); ++sy) {
        const int dy = y + sy;
        if (dy < 0 || dy >= dst.GetHeight()) {
            continue;
        }
        for (int sx = 0; sx < src.GetWidth(); ++sx) {
            const int dx = x + sx;
            if (dx < 0 || dx >= dst.GetWidth()) {
                continue;
            }
            const double a = src.HasAlpha() ? src.GetAlpha(sx, sy) / 255.0 : 1.0;
            if (a <= 0) {
                continue;
            }
            const double b = dstAlpha ? dst.GetAlpha(dx, dy) / 255.0 : 1.0;
            const double out = a + b * (1 - a);
            auto mix = [&](unsigned char s, unsigned char d) {
                return static_cast<unsigned char>(std::lround((s * a + d * b * (1 - a)) / out));
            };
            dst.SetRGB(dx, dy, mix(src.GetRed(sx, sy), dst.GetRed(dx, dy)),
                       mix(src.GetGreen(sx, sy), dst.GetGreen(dx, dy)),
                       mix(src.GetBlue(sx, sy), dst.GetBlue(dx, dy)));
            if (dstAlpha) {
                dst.SetAlpha(dx, dy, static_cast<unsigned char>(std::lround(out * 255)));
            }
        }
    }
}

// A soft drop shadow under a rounded rectangle.
void DropShadow(wxImage& target, const wxRect& rect, double radius, int blur, int alpha,
                int offsetY) {
    const int margin = blur * 2;
    wxImage shadow = Transparent(rect.width + 2 * margin, rect.height + 2 * margin);
    {
        Context gc = Draw(shadow);
        gc->SetPen(*wxTRANSPARENT_PEN);
        gc->SetBrush(wxBrush(wxColour(15, 23, 42, static_cast<unsigned char>(alpha))));
        gc->DrawRoundedRectangle(margin, margin, rect.width, rect.height, radius);
    }
    Composite(target, shadow.Blur(blur), rect.x - margin, rect.y - margin + offsetY);
}

// A white card with a hairline border and a soft shadow.
void Card(wxImage& target, const wxRect& rect) {
    DropShadow(target, rect, 12, 8, 38, 3);
    Context gc = Draw(target);
    gc->SetPen(wxPen(kCardBorder, 1));
    gc->SetBrush(wxBrush(kWhite));
    gc->DrawRoundedRectangle(rect.x + 0.5, rect.y + 0.5, rect.width - 1, rect.height - 1, 12);
}

// ---------------------------------------------------------------- backgrounds

void PaintToolbarBand(wxImage& image) {
    // Drawn apart and laid on top, so the decoration cannot spill below the band.
    wxImage band = Opaque(kWindowWidth, kToolbarHeight, kIndigoDeep);
    {
        Context gc = Draw(band);
        gc->SetPen(*wxTRANSPARENT_PEN);
        gc->SetBrush(gc->CreateLinearGradientBrush(0, 0, kWindowWidth, kToolbarHeight, kIndigoDeep,
                                                   kIndigo));
        gc->DrawRectangle(0, 0, kWindowWidth, kToolbarHeight);
        // Quiet decoration: two large translucent rings at the right end.
        gc->SetBrush(wxBrush(WithAlpha(kWhite, 10)));
        gc->DrawEllipse(760, -170, 300, 300);
        gc->DrawEllipse(880, -60, 320, 320);
        gc->SetBrush(wxBrush(WithAlpha(kCyan, 22)));
        gc->DrawEllipse(610, 30, 180, 180);
        // A thin cyan line closes the band.
        gc->SetBrush(gc->CreateLinearGradientBrush(0, 0, kWindowWidth, 0, WithAlpha(kCyan, 0),
                                                   WithAlpha(kCyan, 200)));
        gc->DrawRectangle(0, kToolbarHeight - 2, kWindowWidth, 2);
    }
    Composite(image, band, 0, 0);
}

void PaintSurface(wxImage& image) {
    Context gc = Draw(image);
    gc->SetPen(*wxTRANSPARENT_PEN);
    gc->SetBrush(gc->CreateLinearGradientBrush(0, kToolbarHeight, 0, kWindowHeight, kSurfaceTop,
                                               kSurfaceBottom));
    gc->DrawRectangle(0, kToolbarHeight, kWindowWidth, kWindowHeight - kToolbarHeight);
}

wxRect BelowToolbar(const wxRect& rect) {
    return wxRect(rect.x, rect.y + kToolbarHeight, rect.width, rect.height);
}

// A phone with a recovery arrow on its screen, surrounded by floating content badges.
void PaintListIllustration(wxImage& image) {
    const double cx = 880, cy = kToolbarHeight + 270;
    {
        Context gc = Draw(image);
        gc->SetPen(*wxTRANSPARENT_PEN);
        gc->SetBrush(gc->CreateRadialGradientBrush(cx, cy, cx, cy, 190, wxColour(221, 226, 255),
                                                   wxColour(221, 226, 255, 0)));
        gc->DrawEllipse(cx - 190, cy - 190, 380, 380);
    }
    DropShadow(image, wxRect(cx - 62, cy - 118, 124, 236), 22, 10, 60, 6);
    Context gc = Draw(image);
    // Body and screen.
    gc->SetPen(*wxTRANSPARENT_PEN);
    gc->SetBrush(gc->CreateLinearGradientBrush(cx - 62, cy - 118, cx + 62, cy + 118, kIndigoBright,
                                               kIndigoDeep));
    gc->DrawRoundedRectangle(cx - 62, cy - 118, 124, 236, 22);
    gc->SetBrush(gc->CreateLinearGradientBrush(cx, cy - 104, cx, cy + 104, wxColour(248, 250, 255),
                                               wxColour(224, 231, 255)));
    gc->DrawRoundedRectangle(cx - 54, cy - 104, 108, 208, 14);
    gc->SetBrush(wxBrush(kIndigoDeep));
    gc->DrawRoundedRectangle(cx - 18, cy - 100, 36, 8, 4);
    // Recovery arrow: three quarters of a circle with an arrow head.
    wxGraphicsPath arc = gc->CreatePath();
    arc.AddArc(cx, cy, 30, -M_PI / 2 + 0.35, M_PI + 0.2, true);
    wxGraphicsPen pen = gc->CreatePen(wxGraphicsPenInfo(kIndigo, 8).Cap(wxCAP_ROUND));
    gc->SetPen(pen);
    gc->StrokePath(arc);
    wxGraphicsPath head = gc->CreatePath();
    const double hx = cx + 30 * std::cos(-M_PI / 2 + 0.35),
                 hy = cy + 30 * std::sin(-M_PI / 2 + 0.35);
    head.MoveToPoint(hx - 2, hy - 14);
    head.AddLineToPoint(hx + 14, hy + 1);
    head.AddLineToPoint(hx - 4, hy + 12);
    head.CloseSubpath();
    gc->SetPen(*wxTRANSPARENT_PEN);
    gc->SetBrush(wxBrush(kIndigo));
    gc->FillPath(head);
    // Three lines of "recovered items" under the arrow.
    gc->SetBrush(wxBrush(WithAlpha(kIndigo, 90)));
    for (int i = 0; i < 3; ++i) {
        gc->DrawRoundedRectangle(cx - 36, cy + 46 + i * 14, i == 2 ? 44 : 72, 7, 3.5);
    }
    // Floating badges: a message, a photo and a note.
    struct Badge {
        double x, y;
        wxColour colour;
    } badges[] = {{cx - 128, cy - 70, wxColour(59, 130, 246)},
                  {cx + 104, cy - 18, wxColour(236, 72, 153)},
                  {cx - 112, cy + 74, wxColour(245, 158, 11)}};
    for (const Badge& badge : badges) {
        gc->SetBrush(wxBrush(WithAlpha(badge.colour, 40)));
        gc->DrawEllipse(badge.x - 30, badge.y - 30, 60, 60);
        gc->SetBrush(wxBrush(badge.colour));
        gc->DrawEllipse(badge.x - 21, badge.y - 21, 42, 42);
    }
    gc->SetBrush(wxBrush(kWhite));
    gc->DrawRoundedRectangle(badges[0].x - 11, badges[0].y - 8, 22, 14, 5);
    wxGraphicsPath tail = gc->CreatePath();
    tail.MoveToPoint(badges[0].x - 6, badges[0].y + 4);
    tail.AddLineToPoint(badges[0].x - 9, badges[0].y + 11);
    tail.AddLineToPoint(badges[0].x, badges[0].y + 5);
    gc->FillPath(tail);
    wxGraphicsPath hill = gc->CreatePath();
    hill.MoveToPoint(badges[1].x - 11, badges[1].y + 8);
    hill.AddLineToPoint(badges[1].x - 3, badges[1].y - 2);
    hill.AddLineToPoint(badges[1].x + 3, badges[1].y + 4);
    hill.AddLineToPoint(badges[1].x + 6, badges[1].y + 1);
    hill.AddLineToPoint(badges[1].x + 11, badges[1].y + 8);
    hill.CloseSubpath();
    gc->FillPath(hill);
    gc->DrawEllipse(badges[1].x + 3, badges[1].y - 10, 6, 6);
    gc->DrawRoundedRectangle(badges[2].x - 9, badges[2].y - 11, 18, 22, 3);
    gc->SetBrush(wxBrush(badges[2].colour));
    for (int i = 0; i < 3; ++i) {
        gc->DrawRectangle(badges[2].x - 5, badges[2].y - 6 + i * 5, 10, 2);
    }
}

wxImage MainBackground() {
    wxImage image = Opaque(kWindowWidth, kWindowHeight, kSurfaceTop);
    PaintSurface(image);
    PaintToolbarBand(image);
    Card(image, BelowToolbar(kListGridCard));
    PaintListIllustration(image);
    return image;
}

wxImage BrowserBackground() {
    wxImage image = Opaque(kWindowWidth, kWindowHeight, kSurfaceTop);
    PaintSurface(image);
    PaintToolbarBand(image);
    Card(image, BelowToolbar(kKindTreeCard));
    Card(image, BelowToolbar(kKindGridCard));
    return image;
}

// ---------------------------------------------------------------- big buttons

wxImage BigButton(const wxColour& top, const wxColour& bottom, bool pressed) {
    const int f = 4;
    const int width = (2 * kBigButtonLeft + kBigButtonMiddle) * f;
    const int height = kBigButtonHeight * f;
    wxImage image = Transparent(width, height);
    {
        Context gc = Draw(image);
        gc->SetPen(*wxTRANSPARENT_PEN);
        // A one-pixel darker rim below gives the button its lift.
        gc->SetBrush(wxBrush(WithAlpha(kIndigoDeep, pressed ? 0 : 70)));
        gc->DrawRoundedRectangle(1 * f, 2 * f, width - 2 * f, height - 2 * f, 10 * f);
        const double shift = pressed ? 1 * f : 0;
        gc->SetBrush(
            gc->CreateLinearGradientBrush(0, shift, 0, height - 2 * f + shift, top, bottom));
        gc->DrawRoundedRectangle(1 * f, shift, width - 2 * f, height - 2 * f, 10 * f);
        gc->SetBrush(gc->CreateLinearGradientBrush(
            0, shift, 0, height / 2.0, WithAlpha(kWhite, pressed ? 10 : 40), WithAlpha(kWhite, 0)));
        gc->DrawRoundedRectangle(2 * f, shift + 1 * f, width - 4 * f, height / 2.0, 9 * f);
    }
    return Shrink(image, f);
}

// ---------------------------------------------------------------- toolbar buttons

enum class ToolGlyph { Home, Help };
enum class ToolState { Normal, Current, Pressed };

wxImage ToolButton(ToolGlyph glyph, ToolState state) {
    const int f = 4, size = 40 * f;
    wxImage image = Transparent(size, size);
    {
        Context gc = Draw(image);
        gc->SetPen(*wxTRANSPARENT_PEN);
        if (state != ToolState::Normal) {
            gc->SetBrush(wxBrush(WithAlpha(kWhite, state == ToolState::Current ? 38 : 70)));
            gc->DrawRoundedRectangle(0, 0, size, size, 10 * f);
        }
        const double c = size / 2.0 + (state == ToolState::Pressed ? f : 0);
        const wxColour ink = state == ToolState::Pressed ? wxColour(224, 231, 255) : kWhite;
        gc->SetPen(
            gc->CreatePen(wxGraphicsPenInfo(ink, 2.6 * f).Cap(wxCAP_ROUND).Join(wxJOIN_ROUND)));
        gc->SetBrush(*wxTRANSPARENT_BRUSH);
        if (glyph == ToolGlyph::Home) {
            wxGraphicsPath roof = gc->CreatePath();
            roof.MoveToPoint(c - 12 * f, c - 1 * f);
            roof.AddLineToPoint(c, c - 12 * f);
            roof.AddLineToPoint(c + 12 * f, c - 1 * f);
            gc->StrokePath(roof);
            wxGraphicsPath house = gc->CreatePath();
            house.MoveToPoint(c - 8.5 * f, c - 4 * f);
            house.AddLineToPoint(c - 8.5 * f, c + 11 * f);
            house.AddLineToPoint(c + 8.5 * f, c + 11 * f);
            house.AddLineToPoint(c + 8.5 * f, c - 4 * f);
            gc->StrokePath(house);
            gc->SetPen(*wxTRANSPARENT_PEN);
            gc->SetBrush(wxBrush(ink));
            gc->DrawRoundedRectangle(c - 3 * f, c + 3 * f, 6 * f, 8 * f, 1.5 * f);
        } else {
            gc->DrawEllipse(c - 12 * f, c - 12 * f, 24 * f, 24 * f);
            wxGraphicsPath hook = gc->CreatePath();
            hook.AddArc(c, c - 3 * f, 4.2 * f, M_PI * 1.05, M_PI * 2.35, true);
            hook.AddLineToPoint(c, c + 3 * f);
            gc->StrokePath(hook);
            gc->SetPen(*wxTRANSPARENT_PEN);
            gc->SetBrush(wxBrush(ink));
            gc->DrawEllipse(c - 1.8 * f, c + 6 * f, 3.6 * f, 3.6 * f);
        }
    }
    return Shrink(image, f);
}

// ---------------------------------------------------------------- application picture

wxImage ApplicationPicture() {
    const int size = 256;
    wxImage image = Transparent(size, size);
    DropShadow(image, wxRect(16, 16, 224, 224), 52, 6, 70, 4);
    Context gc = Draw(image);
    gc->SetPen(*wxTRANSPARENT_PEN);
    gc->SetBrush(gc->CreateLinearGradientBrush(16, 16, 240, 240, kCyan, kIndigo));
    gc->DrawRoundedRectangle(16, 16, 224, 224, 52);
    gc->SetBrush(
        gc->CreateLinearGradientBrush(0, 16, 0, 128, WithAlpha(kWhite, 60), WithAlpha(kWhite, 0)));
    gc->DrawRoundedRectangle(20, 18, 216, 110, 48);
    // The phone.
    gc->SetBrush(wxBrush(kWhite));
    gc->DrawRoundedRectangle(84, 46, 88, 164, 18);
    gc->SetBrush(gc->CreateLinearGradientBrush(0, 58, 0, 198, wxColour(238, 242, 255),
                                               wxColour(199, 210, 254)));
    gc->DrawRoundedRectangle(92, 58, 72, 140, 10);
    // The recovery arrow on it.
    const double cx = 128, cy = 122;
    gc->SetPen(gc->CreatePen(wxGraphicsPenInfo(kIndigo, 9).Cap(wxCAP_ROUND)));
    wxGraphicsPath arc = gc->CreatePath();
    arc.AddArc(cx, cy, 22, -M_PI / 2 + 0.4, M_PI + 0.25, true);
    gc->StrokePath(arc);
    const double hx = cx + 22 * std::cos(-M_PI / 2 + 0.4), hy = cy + 22 * std::sin(-M_PI / 2 + 0.4);
    wxGraphicsPath head = gc->CreatePath();
    head.MoveToPoint(hx - 3, hy - 13);
    head.AddLineToPoint(hx + 13, hy + 1);
    head.AddLineToPoint(hx - 5, hy + 12);
    head.CloseSubpath();
    gc->SetPen(*wxTRANSPARENT_PEN);
    gc->SetBrush(wxBrush(kIndigo));
    gc->FillPath(head);
    gc->SetBrush(wxBrush(WithAlpha(kIndigo, 110)));
    gc->DrawRoundedRectangle(106, 160, 44, 7, 3.5);
    gc->DrawRoundedRectangle(106, 174, 30, 7, 3.5);
    return image;
}

// ---------------------------------------------------------------- kind icons

enum class Kind {
    CallHistory,
    Contacts,
    Messages,
    Attachment,
    Notes,
    Safari,
    Calendar,
    Reminders,
    VoiceMemos,
    CameraRoll,
    Photos
};

// Each kind draws a white glyph on its own coloured tile; 64 x 64 working size.
void KindGlyph(wxGraphicsContext* gc, Kind kind) {
    const wxColour ink = kWhite;
    gc->SetPen(*wxTRANSPARENT_PEN);
    gc->SetBrush(wxBrush(ink));
    wxGraphicsPenInfo line(ink, 5);
    line.Cap(wxCAP_ROUND).Join(wxJOIN_ROUND);
    switch (kind) {
        case Kind::CallHistory: {
            wxGraphicsPath handset = gc->CreatePath();
            handset.MoveToPoint(20, 14);
            handset.AddCurveToPoint(14, 16, 13, 24, 16, 31);
            handset.AddCurveToPoint(21, 41, 28, 47, 37, 51);
            handset.AddCurveToPoint(43, 53, 49, 51, 51, 46);
            handset.AddLineToPoint(44, 39);
            handset.AddLineToPoint(38, 43);
            handset.AddCurveToPoint(32, 40, 27, 35, 24, 29);
            handset.AddLineToPoint(28, 23);
            handset.CloseSubpath();
            gc->FillPath(handset);
            break;
        }
        case Kind::Contacts:
            gc->DrawEllipse(22, 12, 20, 20);
            gc->DrawRoundedRectangle(12, 36, 40, 18, 9);
            break;
        case Kind::Messages: {
            gc->DrawEllipse(10, 12, 44, 34);
            wxGraphicsPath tail = gc->CreatePath();
            tail.MoveToPoint(16, 36);
            tail.AddLineToPoint(11, 52);
            tail.AddLineToPoint(28, 43);
            tail.CloseSubpath();
            gc->FillPath(tail);
            break;
        }
        case Kind::Attachment: {
            gc->SetPen(gc->CreatePen(line));
            gc->SetBrush(*wxTRANSPARENT_BRUSH);
            wxGraphicsPath clip = gc->CreatePath();
            clip.MoveToPoint(38, 22);
            clip.AddLineToPoint(38, 44);
            clip.AddArc(32, 44, 6, 0, M_PI, true);
            clip.AddLineToPoint(26, 18);
            clip.AddArc(33, 18, 7, M_PI, 0, true);
            clip.AddLineToPoint(40, 46);
            clip.AddArc(30, 46, 10, 0, M_PI, true);
            clip.AddLineToPoint(20, 24);
            gc->StrokePath(clip);
            break;
        }
        case Kind::Notes:
            gc->DrawRoundedRectangle(14, 10, 36, 44, 5);
            gc->SetBrush(wxBrush(wxColour(245, 158, 11)));
            for (int i = 0; i < 4; ++i) {
                gc->DrawRoundedRectangle(20, 19 + i * 8, i == 3 ? 14 : 24, 3.5, 1.5);
            }
            break;
        case Kind::Safari: {
            gc->SetPen(gc->CreatePen(wxGraphicsPenInfo(ink, 4)));
            gc->SetBrush(*wxTRANSPARENT_BRUSH);
            gc->DrawEllipse(11, 11, 42, 42);
            gc->SetPen(*wxTRANSPARENT_PEN);
            wxGraphicsPath north = gc->CreatePath();
            north.MoveToPoint(42, 22);
            north.AddLineToPoint(35, 35);
            north.AddLineToPoint(29, 29);
            north.CloseSubpath();
            gc->SetBrush(wxBrush(wxColour(254, 202, 202)));
            gc->FillPath(north);
            wxGraphicsPath south = gc->CreatePath();
            south.MoveToPoint(22, 42);
            south.AddLineToPoint(29, 29);
            south.AddLineToPoint(35, 35);
            south.CloseSubpath();
            gc->SetBrush(wxBrush(ink));
            gc->FillPath(south);
            break;
        }
        case Kind::Calendar:
            gc->DrawRoundedRectangle(11, 14, 42, 40, 6);
            gc->SetBrush(wxBrush(wxColour(185, 28, 28)));
            gc->DrawRoundedRectangle(11, 14, 42, 12, 6);
            gc->DrawRectangle(11, 20, 42, 6);
            gc->SetBrush(wxBrush(ink));
            gc->DrawRoundedRectangle(19, 9, 5, 11, 2.5);
            gc->DrawRoundedRectangle(40, 9, 5, 11, 2.5);
            gc->SetBrush(wxBrush(wxColour(239, 68, 68)));
            for (int row = 0; row < 2; ++row) {
                for (int col = 0; col < 3; ++col) {
                    gc->DrawRoundedRectangle(17 + col * 11, 31 + row * 10, 8, 7, 1.5);
                }
            }
            break;
        case Kind::Reminders:
            for (int i = 0; i < 3; ++i) {
                const double y = 16 + i * 14;
                gc->SetPen(gc->CreatePen(wxGraphicsPenInfo(ink, 3)));
                gc->SetBrush(i == 0 ? wxBrush(ink) : *wxTRANSPARENT_BRUSH);
                gc->DrawEllipse(11, y - 4, 10, 10);
                gc->SetPen(*wxTRANSPARENT_PEN);
                gc->SetBrush(wxBrush(ink));
                gc->DrawRoundedRectangle(26, y - 1, i == 2 ? 18 : 27, 4.5, 2);
            }
            break;
        case Kind::VoiceMemos: {
            const double heights[] = {10, 22, 34, 18, 40, 26, 14, 30, 12};
            gc->SetBrush(wxBrush(wxColour(248, 113, 113)));
            for (int i = 0; i < 9; ++i) {
                gc->DrawRoundedRectangle(10 + i * 5 - 0.5, 32 - heights[i] / 2, 3.6, heights[i],
                                         1.8);
            }
            break;
        }
        case Kind::CameraRoll:
            gc->DrawRoundedRectangle(9, 20, 46, 32, 7);
            gc->DrawRoundedRectangle(23, 14, 18, 10, 3);
            gc->SetBrush(wxBrush(wxColour(139, 92, 246)));
            gc->DrawEllipse(22, 26, 20, 20);
            gc->SetBrush(wxBrush(ink));
            gc->DrawEllipse(27, 31, 10, 10);
            break;
        case Kind::Photos: {
            // A flower of six translucent petals.
            for (int i = 0; i < 6; ++i) {
                const double angle = i * M_PI / 3;
                const double px = 32 + 11 * std::cos(angle), py = 32 + 11 * std::sin(angle);
                gc->SetBrush(wxBrush(WithAlpha(ink, 190)));
                gc->DrawEllipse(px - 10, py - 10, 20, 20);
            }
            gc->SetBrush(wxBrush(wxColour(253, 224, 71)));
            gc->DrawEllipse(26, 26, 12, 12);
            break;
        }
    }
}

wxImage KindIcon(Kind kind, const wxColour& top, const wxColour& bottom) {
    const int working = 64;
    wxImage image = Transparent(working, working);
    {
        Context gc = Draw(image);
        gc->SetPen(*wxTRANSPARENT_PEN);
        gc->SetBrush(gc->CreateLinearGradientBrush(0, 0, 0, working, top, bottom));
        gc->DrawRoundedRectangle(0, 0, working, working, 15);
        KindGlyph(gc.get(), kind);
    }
    return Shrink(image, 4);
}

// ---------------------------------------------------------------- status marks

// Shown for a backup that can be read: a small phone.
wxImage ReadableMark() {
    const int f = 4, size = 20 * f;
    wxImage image = Transparent(size, size);
    {
        Context gc = Draw(image);
        gc->SetPen(*wxTRANSPARENT_PEN);
        gc->SetBrush(gc->CreateLinearGradientBrush(0, 0, 0, size, kIndigoBright, kIndigo));
        gc->DrawRoundedRectangle(5 * f, 1 * f, 10 * f, 18 * f, 2.6 * f);
        gc->SetBrush(wxBrush(wxColour(238, 242, 255)));
        gc->DrawRoundedRectangle(6.3 * f, 3 * f, 7.4 * f, 12.4 * f, 1 * f);
        gc->SetBrush(wxBrush(kWhite));
        gc->DrawEllipse(9 * f, 16 * f, 2 * f, 2 * f);
    }
    return Shrink(image, f);
}

// Shown for a password-protected backup: an amber padlock.
wxImage ProtectedMark() {
    const int f = 4, size = 20 * f;
    wxImage image = Transparent(size, size);
    {
        Context gc = Draw(image);
        gc->SetBrush(*wxTRANSPARENT_BRUSH);
        gc->SetPen(gc->CreatePen(wxGraphicsPenInfo(wxColour(180, 83, 9), 2.4 * f)));
        wxGraphicsPath shackle = gc->CreatePath();
        shackle.MoveToPoint(6 * f, 9 * f);
        shackle.AddLineToPoint(6 * f, 6.5 * f);
        shackle.AddArc(10 * f, 6.5 * f, 4 * f, M_PI, 0, true);
        shackle.AddLineToPoint(14 * f, 9 * f);
        gc->StrokePath(shackle);
        gc->SetPen(*wxTRANSPARENT_PEN);
        gc->SetBrush(gc->CreateLinearGradientBrush(0, 8 * f, 0, 19 * f, wxColour(251, 191, 36),
                                                   wxColour(217, 119, 6)));
        gc->DrawRoundedRectangle(3 * f, 8.5 * f, 14 * f, 10.5 * f, 2.5 * f);
        gc->SetBrush(wxBrush(wxColour(120, 53, 15)));
        gc->DrawEllipse(8.6 * f, 11.6 * f, 2.8 * f, 2.8 * f);
        gc->DrawRoundedRectangle(9.3 * f, 13 * f, 1.4 * f, 3.5 * f, 0.7 * f);
    }
    return Shrink(image, f);
}

// On every row of a deleted item: a red waste bin with its lid lifted a little.
wxImage DeletedMark() {
    const int f = 4, size = 16 * f;
    wxImage image = Transparent(size, size);
    {
        Context gc = Draw(image);
        const wxColour dark(153, 27, 27);
        gc->SetPen(*wxTRANSPARENT_PEN);
        gc->SetBrush(wxBrush(dark));
        gc->DrawRoundedRectangle(6 * f, 0.8 * f, 4 * f, 2.2 * f, 0.8 * f);
        gc->DrawRoundedRectangle(2 * f, 2.2 * f, 12 * f, 2 * f, 0.9 * f);
        wxGraphicsPath body = gc->CreatePath();
        body.MoveToPoint(3.2 * f, 5 * f);
        body.AddLineToPoint(12.8 * f, 5 * f);
        body.AddLineToPoint(11.9 * f, 14.2 * f);
        body.AddQuadCurveToPoint(11.8 * f, 15.2 * f, 10.8 * f, 15.2 * f);
        body.AddLineToPoint(5.2 * f, 15.2 * f);
        body.AddQuadCurveToPoint(4.2 * f, 15.2 * f, 4.1 * f, 14.2 * f);
        body.CloseSubpath();
        gc->SetBrush(gc->CreateLinearGradientBrush(0, 5 * f, 0, 15.2 * f, wxColour(239, 68, 68),
                                                   wxColour(185, 28, 28)));
        gc->FillPath(body);
        gc->SetBrush(wxBrush(WithAlpha(kWhite, 200)));
        for (int i = 0; i < 3; ++i) {
            gc->DrawRoundedRectangle((5.6 + i * 1.9) * f, 6.8 * f, 1 * f, 6.6 * f, 0.5 * f);
        }
    }
    return Shrink(image, f);
}

// A kind that could not be read: an amber warning triangle with an exclamation mark,
// drawn at size x size (the tree's icon and the message in the grid's place).
wxImage WarningMark(int size) {
    const int f = 4;
    const double unit = size * f / 16.0;
    wxImage image = Transparent(size * f, size * f);
    {
        Context gc = Draw(image);
        gc->SetPen(
            gc->CreatePen(wxGraphicsPenInfo(wxColour(217, 119, 6), 1.6 * unit).Join(wxJOIN_ROUND)));
        gc->SetBrush(gc->CreateLinearGradientBrush(0, 1.5 * unit, 0, 15 * unit,
                                                   wxColour(252, 211, 77), wxColour(245, 158, 11)));
        wxGraphicsPath triangle = gc->CreatePath();
        triangle.MoveToPoint(8 * unit, 1.6 * unit);
        triangle.AddLineToPoint(15 * unit, 14.4 * unit);
        triangle.AddLineToPoint(1 * unit, 14.4 * unit);
        triangle.CloseSubpath();
        gc->DrawPath(triangle);
        gc->SetPen(*wxTRANSPARENT_PEN);
        gc->SetBrush(wxBrush(wxColour(120, 53, 15)));
        gc->DrawRoundedRectangle(7.1 * unit, 5.2 * unit, 1.8 * unit, 5.2 * unit, 0.9 * unit);
        gc->DrawEllipse(7.05 * unit, 11.2 * unit, 1.9 * unit, 1.9 * unit);
    }
    return Shrink(image, f);
}

// ---------------------------------------------------------------- substitute thumbnail

wxImage UnloadedPicture() {
    const int f = 4, size = 100 * f;
    wxImage image = Transparent(size, size);
    {
        Context gc = Draw(image);
        gc->SetPen(wxPen(wxColour(203, 213, 225), 2 * f));
        gc->SetBrush(wxBrush(wxColour(241, 245, 249)));
        gc->DrawRoundedRectangle(6 * f, 6 * f, 88 * f, 88 * f, 10 * f);
        gc->SetPen(*wxTRANSPARENT_PEN);
        gc->SetBrush(wxBrush(wxColour(148, 163, 184)));
        wxGraphicsPath hills = gc->CreatePath();
        hills.MoveToPoint(20 * f, 72 * f);
        hills.AddLineToPoint(40 * f, 46 * f);
        hills.AddLineToPoint(52 * f, 60 * f);
        hills.AddLineToPoint(62 * f, 50 * f);
        hills.AddLineToPoint(80 * f, 72 * f);
        hills.CloseSubpath();
        gc->FillPath(hills);
        gc->DrawEllipse(62 * f, 26 * f, 12 * f, 12 * f);
        // The crack that says "cannot be shown".
        gc->SetPen(
            gc->CreatePen(wxGraphicsPenInfo(wxColour(241, 245, 249), 3.5 * f).Join(wxJOIN_MITER)));
        wxGraphicsPath crack = gc->CreatePath();
        crack.MoveToPoint(46 * f, 18 * f);
        crack.AddLineToPoint(54 * f, 38 * f);
        crack.AddLineToPoint(44 * f, 54 * f);
        crack.AddLineToPoint(56 * f, 82 * f);
        gc->StrokePath(crack);
    }
    return Shrink(image, f);
}

// ---------------------------------------------------------------- film thumbnail

// Stands for a film of the camera roll: a strip of film with sprocket holes, a frame
// showing an evening sky and a play mark. The cell writes the film's name under it.
wxImage FilmPicture() {
    const int f = 4, size = 100 * f;
    wxImage image = Transparent(size, size);
    {
        Context gc = Draw(image);
        gc->SetPen(*wxTRANSPARENT_PEN);
        gc->SetBrush(wxBrush(wxColour(30, 32, 44)));
        gc->DrawRoundedRectangle(4 * f, 14 * f, 92 * f, 72 * f, 8 * f);
        gc->SetBrush(wxBrush(wxColour(226, 232, 240)));
        for (int i = 0; i < 8; ++i) {
            const double x = (9 + i * 11.2) * f;
            gc->DrawRoundedRectangle(x, 18 * f, 6 * f, 5 * f, 1.5 * f);
            gc->DrawRoundedRectangle(x, 77 * f, 6 * f, 5 * f, 1.5 * f);
        }
        const wxRect frame(10 * f, 27 * f, 80 * f, 46 * f);
        gc->SetBrush(gc->CreateLinearGradientBrush(frame.x, frame.y, frame.x, frame.GetBottom(),
                                                   kIndigo, wxColour(244, 114, 182)));
        gc->DrawRoundedRectangle(frame.x, frame.y, frame.width, frame.height, 4 * f);
        gc->SetBrush(wxBrush(wxColour(253, 224, 71)));
        gc->DrawEllipse(64 * f, 34 * f, 12 * f, 12 * f);
        gc->SetBrush(wxBrush(kIndigoDeep));
        wxGraphicsPath hills = gc->CreatePath();
        hills.MoveToPoint(10 * f, 73 * f);
        hills.AddLineToPoint(10 * f, 62 * f);
        hills.AddLineToPoint(30 * f, 50 * f);
        hills.AddLineToPoint(46 * f, 60 * f);
        hills.AddLineToPoint(62 * f, 52 * f);
        hills.AddLineToPoint(90 * f, 64 * f);
        hills.AddLineToPoint(90 * f, 73 * f);
        hills.CloseSubpath();
        gc->FillPath(hills);
        gc->SetBrush(wxBrush(WithAlpha(kWhite, 215)));
        gc->DrawEllipse(38 * f, 38 * f, 24 * f, 24 * f);
        gc->SetBrush(wxBrush(wxColour(30, 32, 44)));
        wxGraphicsPath play = gc->CreatePath();
        play.MoveToPoint(46.5 * f, 43.5 * f);
        play.AddLineToPoint(56 * f, 50 * f);
        play.AddLineToPoint(46.5 * f, 56.5 * f);
        play.CloseSubpath();
        gc->FillPath(play);
    }
    return Shrink(image, f);
}

// ---------------------------------------------------------------- chat bubbles

enum class Piece { Top, Center, Bottom };

// Bubbles sit on the conversation view's white background and are drawn opaque over
// white, so every piece looks the same however the view blits it. Incoming bubbles keep
// their tail on the left (body starts kBubbleTail in), outgoing ones on the right.
wxImage BubblePiece(bool incoming, Piece piece) {
    const int f = 4;
    const int heights[] = {24, 8, 18};
    const int height = heights[static_cast<int>(piece)];
    const wxColour fill = incoming ? wxColour(233, 236, 242) : wxColour(207, 227, 255);
    wxImage image = Opaque(kBubbleWidth * f, height * f, kWhite);
    {
        Context gc = Draw(image);
        gc->SetPen(*wxTRANSPARENT_PEN);
        gc->SetBrush(wxBrush(fill));
        const double left = incoming ? kBubbleTail * f : 0;
        const double right = incoming ? kBubbleWidth * f : (kBubbleWidth - kBubbleTail) * f;
        const double radius = 12 * f;
        switch (piece) {
            case Piece::Top:
                gc->DrawRoundedRectangle(left, 0, right - left, (height + 20) * f, radius);
                break;
            case Piece::Center:
                gc->DrawRectangle(left, 0, right - left, height * f);
                break;
            case Piece::Bottom: {
                gc->DrawRoundedRectangle(left, -20 * f, right - left, (height - 2 + 20) * f,
                                         radius);
                // The tail curls out of the bottom corner.
                wxGraphicsPath tail = gc->CreatePath();
                const double edge = incoming ? left : right;
                const double out = incoming ? -1 : 1;
                tail.MoveToPoint(edge - out * 2 * f, 0);
                tail.AddLineToPoint(edge + out * 0.5 * f, 0);
                tail.AddCurveToPoint(edge + out * 1 * f, 8 * f, edge + out * 4 * f, 13 * f,
                                     edge + out * kBubbleTail * f, (height - 2) * f);
                tail.AddCurveToPoint(edge + out * 1 * f, (height - 1) * f, edge - out * 6 * f,
                                     (height - 4) * f, edge - out * 10 * f, (height - 6) * f);
                tail.CloseSubpath();
                gc->FillPath(tail);
                break;
            }
        }
    }
    return Shrink(image, f);
}

// ---------------------------------------------------------------- archive

bool AddEntry(wxZipOutputStream& zip, const std::string& name, const wxImage& image) {
    wxMemoryOutputStream png;
    if (!image.SaveFile(png, wxBITMAP_TYPE_PNG)) {
        std::fprintf(stderr, "theme_gen: cannot encode %s\n", name.c_str());
        return false;
    }
    zip.PutNextEntry(wxString::FromUTF8(name.c_str()));
    wxMemoryInputStream bytes(png);
    zip.Write(bytes);
    return zip.IsOk();
}

std::vector<std::pair<std::string, wxImage>> AllPictures() {
    std::vector<std::pair<std::string, wxImage>> pictures;
    pictures.emplace_back("image/base/bg.png", MainBackground());
    pictures.emplace_back("image/base/bg2.png", BrowserBackground());
    pictures.emplace_back("image/base/big-normal.png", BigButton(kIndigoBright, kIndigo, false));
    pictures.emplace_back("image/base/big-current.png",
                          BigButton(wxColour(112, 118, 245), wxColour(79, 70, 229), false));
    pictures.emplace_back("image/base/big-pressed.png",
                          BigButton(kIndigo, wxColour(55, 48, 163), true));
    pictures.emplace_back("image/base/lock.png", ReadableMark());
    pictures.emplace_back("image/base/delete.png", ProtectedMark());
    pictures.emplace_back("application/application.png", ApplicationPicture());
    const std::pair<const char*, ToolGlyph> tools[] = {{"home", ToolGlyph::Home},
                                                       {"help", ToolGlyph::Help}};
    const std::pair<const char*, ToolState> states[] = {{"normal", ToolState::Normal},
                                                        {"current", ToolState::Current},
                                                        {"pressed", ToolState::Pressed}};
    for (const auto& tool : tools) {
        for (const auto& state : states) {
            pictures.emplace_back(
                std::string("image/toolbar/") + tool.first + "-" + state.first + ".png",
                ToolButton(tool.second, state.second));
        }
    }
    struct KindArt {
        const char* name;
        Kind kind;
        wxColour top, bottom;
    } kinds[] = {
        {"call-history", Kind::CallHistory, wxColour(74, 222, 128), wxColour(22, 163, 74)},
        {"contacts", Kind::Contacts, wxColour(148, 163, 184), wxColour(71, 85, 105)},
        {"messages", Kind::Messages, wxColour(96, 165, 250), wxColour(37, 99, 235)},
        {"message_attachment", Kind::Attachment, wxColour(45, 212, 191), wxColour(13, 148, 136)},
        {"notes", Kind::Notes, wxColour(252, 211, 77), wxColour(245, 158, 11)},
        {"safari", Kind::Safari, wxColour(56, 189, 248), wxColour(3, 105, 161)},
        {"calendar", Kind::Calendar, wxColour(248, 113, 113), wxColour(220, 38, 38)},
        {"reminders", Kind::Reminders, wxColour(251, 146, 60), wxColour(234, 88, 12)},
        {"voice-memos", Kind::VoiceMemos, wxColour(71, 85, 105), wxColour(15, 23, 42)},
        {"camera-roll", Kind::CameraRoll, wxColour(167, 139, 250), wxColour(124, 58, 237)},
        {"photos", Kind::Photos, wxColour(244, 114, 182), wxColour(219, 39, 119)},
    };
    for (const KindArt& art : kinds) {
        pictures.emplace_back(std::string("image/content/") + art.name + ".png",
                              KindIcon(art.kind, art.top, art.bottom));
    }
    pictures.emplace_back("image/content/deleted.png", DeletedMark());
    pictures.emplace_back("image/content/warning.png", WarningMark(16));
    pictures.emplace_back("image/content/warning-large.png", WarningMark(48));
    pictures.emplace_back("image/content/unload_picture.png", UnloadedPicture());
    pictures.emplace_back("image/content/video_picture.png", FilmPicture());
    const std::pair<const char*, Piece> pieces[] = {
        {"top", Piece::Top}, {"center", Piece::Center}, {"bottom", Piece::Bottom}};
    for (bool incoming : {true, false}) {
        for (const auto& piece : pieces) {
            pictures.emplace_back(std::string("image/content/message/") +
                                      (incoming ? "incoming_" : "outgoing_") + piece.first + ".png",
                                  BubblePiece(incoming, piece.second));
        }
    }
    return pictures;
}

// A flat copy for looking at the art: "image/base/bg.png" becomes "image_base_bg.png".
void SaveLoose(const char* folder, const std::string& entry, const wxImage& image) {
    std::string flat = entry;
    for (char& c : flat) {
        if (c == '/') {
            c = '_';
        }
    }
    image.SaveFile(wxString::FromUTF8((std::string(folder) + "/" + flat).c_str()),
                   wxBITMAP_TYPE_PNG);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: theme_gen <archive.zip> [<png folder>]\n");
        return 2;
    }
    wxInitializer initializer(argc, argv);
    if (!initializer.IsOk()) {
        std::fprintf(stderr, "theme_gen: wxWidgets could not be initialised\n");
        return 1;
    }
    wxInitAllImageHandlers();
    const std::vector<std::pair<std::string, wxImage>> pictures = AllPictures();
    const wxString archive = wxString::FromUTF8(argv[1]);
    const wxString partial = archive + ".part";
    bool ok = true;
    {
        wxFFileOutputStream file(partial);
        if (!file.IsOk()) {
            std::fprintf(stderr, "theme_gen: cannot write %s\n", argv[1]);
            return 1;
        }
        wxZipOutputStream zip(file);
        for (const auto& picture : pictures) {
            ok = ok && AddEntry(zip, picture.first, picture.second);
            if (argc > 2) {
                SaveLoose(argv[2], picture.first, picture.second);
            }
        }
        ok = zip.Close() && ok;
    }
    if (!ok || !wxRenameFile(partial, archive, true)) {
        std::fprintf(stderr, "theme_gen: writing %s failed\n", argv[1]);
        wxRemoveFile(partial);
        return 1;
    }
    return 0;
}
