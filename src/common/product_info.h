/*
 * The product's identity texts and the paths built from the program's two folders: the
 * install directory (read-only program files) and the per-user folder kAppSupportDir.
 * Window titles, message captions, the About box and the update check all take their
 * names from here. Every function returns a new string; none touches the disk.
 */
#ifndef KELVANE_PRODUCT_INFO_H
#define KELVANE_PRODUCT_INFO_H

#include <wx/string.h>

// The per-user working folder. Empty until start-up sets it (InitUserDataFolder), fixed
// afterwards; read from any thread after that.
extern wxString kAppSupportDir;

wxString GetCorporation();
// The product's words separated by single blanks.
wxString GetProductAlias();
// The product title used in every caption; the same text as GetProductAlias().
wxString GetWholeProductAlias();
// The running program's dotted version, e.g. "1.0.19".
wxString GetProductVersion();

wxString GetProductWorkingDir();
// kAppSupportDir + "/language.txt"; empty while kAppSupportDir is.
wxString GetLanguageFilePath();
// Install directory + "/option.cfg".
wxString GetProductOptionFile();
// Install directory + "/Themes/face.xml" and "/Themes/default.zip".
wxString GetFaceFilePath();
wxString GetThemeArchivePath();

#endif
