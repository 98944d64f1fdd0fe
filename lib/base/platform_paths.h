/*
 * The few file-system facts discovery needs from the host: where the user's backups lie
 * and what a folder holds. Linux form: the root sits under $HOME (or the account's home
 * folder when $HOME is unset or empty).
 */
#ifndef QUARN_PLATFORM_PATHS_H
#define QUARN_PLATFORM_PATHS_H

#include <string>
#include <vector>

// "<home>/Library/Application Support/MobileSync/Backup", without a trailing "/"; "" when
// no home folder is known.
std::string BackupRootPath();

// Entry names of the folder in the order the system lists them ("." and ".." left out);
// empty when the folder is missing or unreadable.
std::vector<std::string> ListFolder(const std::string& folder);

// True when a folder exists at the path; symbolic links are followed.
bool IsFolder(const std::string& path);

#endif
