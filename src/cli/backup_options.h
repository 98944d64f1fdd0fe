/*
 * The options every command that reads one backup takes: where backups are listed, which
 * one, where its password comes from, and whether to report progress.
 */
#ifndef KELVANE_BACKUP_OPTIONS_H
#define KELVANE_BACKUP_OPTIONS_H

#include <string>
#include <vector>

struct BackupOptions {
    std::vector<std::string> roots;  // --root, repeatable; empty: default root and remembered
    std::string backup;              // BACKUP: index, folder name or path
    std::string passwordFile;        // --password-file
    bool passwordStdin = false;      // --password-stdin
    bool quiet = false;              // --quiet
};

#endif
