/*
 * Product identity and folder paths. The alias is kept in its URL-like form with "+" for
 * blanks so that the one text serves both the captions and the update description.
 */
#include "common/product_info.h"

#include "common/app_util.h"

#ifndef KELVANE_VERSION
#define KELVANE_VERSION "1.0.19"
#endif

wxString kAppSupportDir;

wxString GetCorporation() {
    return wxString("Tarvix");
}

wxString GetProductAlias() {
    wxString alias("Tarvix+Kelvane+for+iOS");
    alias.Replace("+", " ");
    return alias;
}

wxString GetWholeProductAlias() {
    return GetProductAlias();
}

wxString GetProductVersion() {
    return wxString(KELVANE_VERSION);
}

wxString GetProductWorkingDir() {
    return kAppSupportDir;
}

wxString GetLanguageFilePath() {
    // Without a per-user folder there is no file: never a name at the root.
    return kAppSupportDir.empty() ? wxString() : kAppSupportDir + "/language.txt";
}

wxString GetProductOptionFile() {
    return AppUtil::getInstallDirectory() + "/option.cfg";
}

wxString GetFaceFilePath() {
    return AppUtil::getInstallDirectory() + "/Themes/face.xml";
}

wxString GetThemeArchivePath() {
    return AppUtil::getInstallDirectory() + "/Themes/default.zip";
}
