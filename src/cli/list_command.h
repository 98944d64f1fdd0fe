/*
 * kelvane-cli list: one line per backup, numbered from 1 (the numbers BACKUP takes), with
 * device name, model, iOS version, last backup date, whether it is protected and its
 * folder, tab-separated; or the same as a JSON array with --json, each backup also with
 * the "schema" version of the records that dump writes.
 */
#ifndef KELVANE_LIST_COMMAND_H
#define KELVANE_LIST_COMMAND_H

#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "cli/exit_status.h"
#include "service/service.h"

class BackupCatalogue;

class ListCommand {
  public:
    ListCommand(const BackupCatalogue& catalogue, bool json);

    ExitStatus Run(std::ostream& out) const;

    // One backup as the JSON outputs describe it (without its number).
    static nlohmann::ordered_json Describe(const BackupDevice* backup);

  private:
    const BackupCatalogue& catalogue_;
    bool json_;
};

#endif
