#include "common/remembered_folders.h"

#include <wx/ffile.h>
#include <wx/file.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/tokenzr.h>

#include <algorithm>

namespace {

bool Contains(const std::vector<wxString>& folders, const wxString& folder) {
    return std::find(folders.begin(), folders.end(), folder) != folders.end();
}

}  // namespace

RememberedFolders::RememberedFolders(const wxString& file) : file_(file) {}

wxString RememberedFolders::FileIn(const wxString& perUserFolder) {
    return perUserFolder + "/backup-folders.txt";
}

wxString RememberedFolders::Normalized(const wxString& folder) {
    wxFileName name = wxFileName::DirName(folder);
    name.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE | wxPATH_NORM_TILDE);
    wxString path = name.GetPath();
    return path.empty() ? wxString("/") : path;
}

std::vector<wxString> RememberedFolders::Folders() const {
    std::vector<wxString> folders;
    if (!wxFileName::FileExists(file_)) {
        return folders;
    }
    wxLogNull quiet;
    wxFFile file(file_, "rb");
    wxString text;
    if (!file.IsOpened() || !file.ReadAll(&text, wxConvUTF8)) {
        return folders;
    }
    wxStringTokenizer lines(text, "\n", wxTOKEN_STRTOK);
    while (lines.HasMoreTokens() && folders.size() < kLimit) {
        const wxString folder = lines.GetNextToken();
        if (folder.StartsWith("/") && wxFileName::DirExists(folder) && !Contains(folders, folder)) {
            folders.push_back(folder);
        }
    }
    return folders;
}

bool RememberedFolders::Remember(const wxString& folder) {
    if (folder.empty() || folder.find_first_of("\r\n") != wxString::npos) {
        return false;
    }
    const wxString path = Normalized(folder);
    if (!wxFileName::DirExists(path)) {
        return false;
    }
    std::vector<wxString> folders = Folders();
    folders.erase(std::remove(folders.begin(), folders.end(), path), folders.end());
    folders.insert(folders.begin(), path);
    if (folders.size() > kLimit) {
        folders.resize(kLimit);
    }
    wxString text;
    for (const wxString& entry : folders) {
        text += entry + "\n";
    }
    wxLogNull quiet;
    wxTempFile out(file_);
    return out.IsOpened() && out.Write(text, wxConvUTF8) && out.Commit();
}
