/*
 * A choice the user turns on or off that is kept across runs: "1" or "0" in a file of its
 * own inside the per-user folder. Off until the user turns it on; an unreadable file
 * counts as off, and a failed write is silent (the choice then lasts for this run).
 */
#ifndef KELVANE_ON_OFF_SETTING_H
#define KELVANE_ON_OFF_SETTING_H

#include <wx/string.h>

class OnOffSetting {
  public:
    // fileName: the file's name inside the per-user folder.
    explicit OnOffSetting(const char* fileName) : fileName_(fileName) {}

    bool Get() const;
    void Set(bool on) const;
    // kAppSupportDir + "/" + the file's name.
    wxString FilePath() const;

  private:
    const char* fileName_;
};

#endif
