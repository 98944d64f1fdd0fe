/*
 * kelvane-cli recover-db FILE: the deleted and overwritten records still lying in one
 * SQLite database (with the -wal and -journal beside it), from a backup or not, as a JSON
 * array (the default) or CSV rows, on standard output or into --output FILE, which is
 * replaced only once it is complete. --table NAME keeps the records of one table.
 *
 * JSON: {"table": "users", "rowid": 7, "values": [7, "Anna", null, 3.5, {"blob": "00ff"}],
 * "source": "freeblock", "page": 5}, rowid null when unknown. CSV: table, rowid, source,
 * page and the values, one record a row, no header row (records differ in width); NULL an
 * empty field, a blob its hex digits.
 */
#ifndef KELVANE_RECOVER_DB_COMMAND_H
#define KELVANE_RECOVER_DB_COMMAND_H

#include <plist/plist.h>

#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "cli/exit_status.h"

class RecoverDbCommand {
  public:
    RecoverDbCommand(std::string file, std::string format, std::string table, std::string output);

    ExitStatus Run(std::ostream& out) const;

    // One record of the library's list as the JSON object above.
    static nlohmann::ordered_json JsonRecord(plist_t record);

    // One record as CSV fields: table, rowid, source, page, then the values.
    static std::vector<std::string> CsvFields(plist_t record);

  private:
    void Write(plist_t list, std::ostream& out) const;

    std::string file_;
    std::string format_;
    std::string table_;
    std::string output_;
};

#endif
