/*
 * The backups kelvane-cli can name: those of the default backup root and of the folders the
 * program remembers (or only those of the folders given with --root), numbered from 1 in
 * that order, each backup once. It owns the library's service table and every list it read,
 * and frees them when it goes; the records it hands out live as long as it does. Also opens
 * one backup for reading: its password when it is protected, then the analysis.
 */
#ifndef KELVANE_BACKUP_CATALOGUE_H
#define KELVANE_BACKUP_CATALOGUE_H

#include <string>
#include <vector>

#include "cli/exit_status.h"
#include "service/service.h"

class PasswordSource;

class BackupCatalogue {
  public:
    BackupCatalogue();
    ~BackupCatalogue();
    BackupCatalogue(const BackupCatalogue&) = delete;
    BackupCatalogue& operator=(const BackupCatalogue&) = delete;

    // Lists the backups: of roots when any is given, else of the default root and then of
    // every remembered folder (perUserFolder's store; none when it is empty).
    void Read(const std::vector<std::string>& roots, const std::string& perUserFolder);

    const std::vector<BackupDevice*>& backups() const { return backups_; }
    DataRecoveryService* service() const { return service_; }

    // BACKUP as the user wrote it: an index from 1, the name of a listed backup's folder,
    // or the path of a backup folder (listed or not). Null with *error set when nothing or
    // more than one backup matches.
    BackupDevice* Find(const std::string& which, std::string* error);

    // Makes a backup readable: asks for and tries its password when it is protected, then
    // analyses it. kExitDone, or the status to end with (the message is in *error).
    ExitStatus Open(BackupDevice* backup, const PasswordSource& password, std::string* error);

    // The name of a backup's folder (the last component of its path).
    static std::string FolderName(const BackupDevice* backup);

  private:
    // Appends the records of a list that are not listed yet; the list is kept for freeing.
    void Add(BackupDevice* list);

    DataRecoveryService* service_;
    std::vector<BackupDevice*> lists_;    // heads of the library lists, freed at the end
    std::vector<BackupDevice*> backups_;  // in listing order
    std::vector<std::string> realPaths_;  // of backups_, to list each backup once
};

#endif
