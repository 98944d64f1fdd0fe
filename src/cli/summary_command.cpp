#include "cli/summary_command.h"

#include <plist/plist.h>

#include <iostream>

#include "base/quarn_handles.h"
#include "bridge/kind_table.h"
#include "cli/backup_catalogue.h"
#include "cli/password_source.h"
#include "cli/progress_reporter.h"

SummaryCommand::SummaryCommand(BackupCatalogue& catalogue, const BackupOptions& options)
    : catalogue_(catalogue), options_(options) {}

ExitStatus SummaryCommand::Run(std::ostream& out) const {
    std::string error;
    BackupDevice* backup = catalogue_.Find(options_.backup, &error);
    if (backup == nullptr) {
        std::cerr << "kelvane-cli: " << error << '\n';
        return kExitNotFound;
    }
    const ExitStatus opened = catalogue_.Open(
        backup, PasswordSource(options_.passwordFile, options_.passwordStdin), &error);
    if (opened != kExitDone) {
        std::cerr << "kelvane-cli: " << error << '\n';
        return opened;
    }
    ProgressReporter progress(options_.quiet);
    size_t step = 0;
    for (const KindDescriptor& kind : KindTable::All()) {
        progress.Step(kind.commandName, ++step, KindTable::kCount);
        PlistPtr list(catalogue_.service()->GetContentList(backup, kind.type));
        const uint32_t count = list && plist_get_node_type(list.get()) == PLIST_ARRAY
                                   ? plist_array_get_size(list.get())
                                   : 0;
        progress.Finish();
        out << kind.commandName << '\t' << count << '\n';
    }
    return kExitDone;
}
