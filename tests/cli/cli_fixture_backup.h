/*
 * One small backup with something of every kind for the command-line tool's tests, in
 * either manifest kind: people, calls, conversations, notes and calendar items whose texts
 * hold commas, quotes, semicolons, line breaks and text in several scripts; two camera-roll
 * pictures of the same file name, one other photo, a message attachment and a voice memo,
 * each with bytes of its own so that copies can be told apart and compared.
 */
#ifndef KELVANE_CLI_FIXTURE_BACKUP_H
#define KELVANE_CLI_FIXTURE_BACKUP_H

#include <string>

#include "fixture/backup_builder.h"

class CliFixtureBackup {
  public:
    // Writes the backup into folder (created); false on failure.
    static bool Write(const std::string& folder, fixture::ManifestKind kind,
                      const std::string& deviceName, bool encrypted = false);
};

#endif
