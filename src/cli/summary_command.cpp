#include "cli/summary_command.h"

#include <plist/plist.h>

#include <iostream>
#include <nlohmann/json.hpp>

#include "bridge/kind_table.h"
#include "cli/backup_catalogue.h"
#include "cli/deleted_items.h"
#include "cli/kind_status.h"
#include "cli/list_command.h"
#include "cli/password_source.h"
#include "cli/progress_reporter.h"
#include "cli/record_schema.h"

namespace {

// Counts the items of a stream, keeping none.
int CountItem(void* context, plist_t) {
    ++*static_cast<uint32_t*>(context);
    return 0;
}

}  // namespace

SummaryCommand::SummaryCommand(BackupCatalogue& catalogue, const BackupOptions& options,
                               const OutputOptions& output)
    : catalogue_(catalogue), options_(options), output_(output) {}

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
    nlohmann::ordered_json kinds = nlohmann::ordered_json::array();
    std::vector<std::string> notRead;
    size_t step = 0;
    for (const KindDescriptor& kind : KindTable::All()) {
        progress.Step(kind.commandName, ++step, KindTable::kCount);
        uint32_t count = 0;
        catalogue_.service()->StreamContentList(backup, kind.type, &CountItem, &count);
        const uint32_t deleted =
            plist_array_get_size(DeletedItems::Of(catalogue_.service(), backup, kind.type).get());
        const int status = KindStatus::Of(catalogue_.service(), backup, kind);
        progress.Finish();
        if (status != 0) notRead.push_back(KindStatus::Why(kind, status));
        if (output_.json) {
            kinds.push_back({{"kind", kind.commandName},
                             {"count", count},
                             {"deleted", deleted},
                             {"status", KindStatus::Word(status)}});
        } else {
            out << kind.commandName << '\t' << count << '\t' << deleted << '\n';
        }
    }
    if (output_.json) {
        const nlohmann::ordered_json summary = {{"schema", RecordSchema::kVersion},
                                                {"backup", ListCommand::Describe(backup)},
                                                {"kinds", kinds}};
        out << summary.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace)
            << '\n';
    }
    for (const std::string& why : notRead) std::cerr << "kelvane-cli: " << why << '\n';
    return notRead.empty() ? kExitDone : kExitFailures;
}
