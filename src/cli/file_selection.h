/*
 * Which records of a backup's file list a command works on: those of one domain, those
 * whose path matches one of the shell patterns given (fnmatch, "*" also crossing "/"),
 * and those named by identifier. Without any of them, every record.
 */
#ifndef KELVANE_FILE_SELECTION_H
#define KELVANE_FILE_SELECTION_H

#include <plist/plist.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

class FileSelection {
  public:
    FileSelection(std::string domain, std::vector<std::string> globs,
                  std::vector<std::string> fileIds = {});

    // record: one dictionary of GetBackupFileList. An identifier named selects its record
    // whatever the domain and patterns; the domain and the patterns select together.
    bool Selects(plist_t record) const;

    // The identifiers named that no record of list carries.
    std::vector<std::string> Unknown(plist_t list) const;

    // A text or number of a record; "" or 0 when absent.
    static std::string Text(plist_t record, const char* key);
    static uint64_t Number(plist_t record, const char* key);

  private:
    std::string domain_;
    std::vector<std::string> globs_;
    std::set<std::string> fileIds_;
};

#endif
