#include "cli/kind_status.h"

#include "bridge/kind_table.h"

int KindStatus::Of(const DataRecoveryService* service, BackupDevice* backup,
                   const KindDescriptor& kind) {
    if (service->GetContentStatus == nullptr) return 0;
    const int status = service->GetContentStatus(backup, kind.type);
    return status < 0 ? 0 : status;
}

std::string KindStatus::Why(const KindDescriptor& kind, int status) {
    const std::string name = kind.commandName;
    switch (status) {
        case 0:
            return "";
        case 1:
            return name + ": not read: the backup holds no database of this kind";
        case 3:
            return name +
                   ": not read: its database could not be decrypted (the system log says why)";
        default:
            return name + ": not read: its database is damaged or cannot be read";
    }
}

const char* KindStatus::Word(int status) {
    switch (status) {
        case 0:
            return "read";
        case 1:
            return "absent";
        case 3:
            return "not-decrypted";
        default:
            return "damaged";
    }
}

std::string KindStatus::NoSuchKind(const std::string& name) {
    std::string names;
    for (const KindDescriptor& kind : KindTable::All())
        names += std::string(names.empty() ? "" : ", ") + kind.commandName;
    return "no kind " + name + "; the kinds are " + names;
}
