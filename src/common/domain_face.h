/*
 * The skin table: every placement, font size and colour of the windows, read once at
 * start-up from Themes/face.xml into gFaceConfigMap under slash-path keys such as
 * "/face/kindwindow/grid". The file holds a few dozen entries; entries live until the
 * process ends and never move, so windows may keep the pointers.
 */
#ifndef KELVANE_DOMAIN_FACE_H
#define KELVANE_DOMAIN_FACE_H

#include <wx/colour.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

#include <map>

struct FaceConfigMapCmp {
    bool operator()(const wxString& a, const wxString& b) const { return a.compare(b) < 0; }
};

// Key to entry. Indexing a missing key inserts a null entry; use DomainFace::GetEntry
// where the key must exist.
typedef std::map<wxString, wxRect*, FaceConfigMapCmp> FaceConfigMap;
extern FaceConfigMap gFaceConfigMap;

class DomainFace {
  public:
    // Reads the skin description at path into gFaceConfigMap, replacing entries with the
    // same key. -1 when the file cannot be opened; else 0, also after a parse error (one
    // line on standard error; the entries read before it stay).
    static int LoadFace(const wxString& path);

    // The entry for key. A key the skin lacks is a broken installation: the program
    // stops with a message naming the key (see ImageUtil::Fail). Never returns null.
    static wxRect* GetEntry(const wxString& key);
    // The colour of a colour key: red, green, blue from x, y, width (low byte each),
    // opaque.
    static wxColour GetColour(const wxString& key);
    // The point size of a font key (its height).
    static int GetFontSize(const wxString& key);
    // A rectangle's colour reading, without the lookup.
    static wxColour ToColour(const wxRect& entry);
};

#endif
