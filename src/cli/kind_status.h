/*
 * What the commands say about a kind that was not read: the library's verdict on each
 * list (its ninth operation; a library without it counts every list as read), the line
 * that names the kind on standard error, and the word the JSON outputs use for it.
 */
#ifndef KELVANE_KIND_STATUS_H
#define KELVANE_KIND_STATUS_H

#include <string>

#include "service/service.h"

struct KindDescriptor;

class KindStatus {
  public:
    KindStatus() = delete;

    // The kind's status after its list was asked for: 0 read, 1 no such database, 2
    // damaged, 3 not decrypted.
    static int Of(const DataRecoveryService* service, BackupDevice* backup,
                  const KindDescriptor& kind);
    // "calls: not read: the backup holds no database of this kind"; "" for status 0.
    static std::string Why(const KindDescriptor& kind, int status);
    // "read", "absent", "damaged" or "not-decrypted": stable words for scripts.
    static const char* Word(int status);
    // "no kind NAME; the kinds are calls, contacts, ..." for a name that is no kind.
    static std::string NoSuchKind(const std::string& name);
};

#endif
