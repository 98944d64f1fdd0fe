#include "cli/dump_command.h"

#include <iostream>

#include "base/quarn_handles.h"
#include "bridge/kind_table.h"
#include "cli/backup_catalogue.h"
#include "cli/content_list_dumper.h"
#include "cli/deleted_items.h"
#include "cli/kind_status.h"
#include "cli/list_command.h"
#include "cli/password_source.h"
#include "cli/progress_reporter.h"
#include "cli/record_schema.h"
#include "cli/stdio_stream_buffer.h"
#include "export/temp_output_file.h"

namespace {

ExitStatus Fail(ExitStatus status, const std::string& message) {
    std::cerr << "kelvane-cli: " << message << '\n';
    return status;
}

}  // namespace

DumpCommand::DumpCommand(BackupCatalogue& catalogue, const BackupOptions& options,
                         const OutputOptions& output, std::string kind, std::string format,
                         std::string file)
    : catalogue_(catalogue),
      options_(options),
      output_(output),
      kind_(std::move(kind)),
      format_(std::move(format)),
      file_(std::move(file)) {}

std::string DumpCommand::KindNames() {
    std::string names;
    for (const KindDescriptor& kind : KindTable::All()) {
        names += std::string(names.empty() ? "" : ", ") + kind.commandName;
    }
    return names;
}

ExitStatus DumpCommand::Run(std::ostream& out) const {
    const KindDescriptor* kind = KindTable::FindByCommandName(kind_.c_str());
    if (kind == nullptr) return Fail(kExitNotFound, KindStatus::NoSuchKind(kind_));
    ContentListDumper::Format format;
    if (!ContentListDumper::ParseFormat(format_, &format))
        return Fail(kExitUsage,
                    "no format " + format_ + "; the formats are json, csv, vcf and ics");
    if (!ContentListDumper::Supports(*kind, format))
        return Fail(kExitUsage, "the format " + format_ + " does not fit " + kind_ +
                                    " (vcf is for contacts, ics for calendar and reminders)");
    std::string error;
    BackupDevice* backup = catalogue_.Find(options_.backup, &error);
    if (backup == nullptr) return Fail(kExitNotFound, error);
    const ExitStatus opened = catalogue_.Open(
        backup, PasswordSource(options_.passwordFile, options_.passwordStdin), &error);
    if (opened != kExitDone) return Fail(opened, error);

    ContentListDumper::Options how;
    how.withoutPath = backup->isEncrypted != 0;
    how.csvRaw = output_.csvRaw;
    how.zone = DateZone(output_.utc, output_.zone);
    how.deletedKeys = output_.items != OutputOptions::Items::Live;
    if (output_.envelope) {
        how.envelope = {{"schema", RecordSchema::kVersion},
                        {"backup", ListCommand::Describe(backup)},
                        {"kind", kind->commandName}};
    }
    how.backupId = backup->uniqueIdentifier != nullptr && backup->uniqueIdentifier[0] != '\0'
                       ? backup->uniqueIdentifier
                       : BackupCatalogue::FolderName(backup);
    ProgressReporter progress(options_.quiet);
    progress.Step(kind->commandName, 1, 1);
    const ExitStatus written = WriteList(backup, *kind, format, how, out);
    progress.Finish();
    if (written != kExitDone) return written;
    const int status = KindStatus::Of(catalogue_.service(), backup, *kind);
    // What could be read is written all the same; the status tells that it is not all.
    if (status != 0) return Fail(kExitFailures, KindStatus::Why(*kind, status));
    return kExitDone;
}

namespace {

struct StreamSink {
    ContentListDumper* dumper;
    std::ostream* out;
    uint32_t index;
};

// One streamed record written; an output that broke stops the stream.
int WriteRecord(void* context, plist_t item) {
    auto* sink = static_cast<StreamSink*>(context);
    if (plist_get_node_type(item) == PLIST_DICT) sink->dumper->Record(item, sink->index);
    ++sink->index;
    return *sink->out ? 0 : 1;
}

}  // namespace

void DumpCommand::StreamList(BackupDevice* backup, const KindDescriptor& kind,
                             ContentListDumper::Format format,
                             const ContentListDumper::Options& how, std::ostream& out) const {
    ContentListDumper dumper(kind, format, how, out);
    dumper.Begin();
    StreamSink sink{&dumper, &out, 0};
    if (output_.items != OutputOptions::Items::Deleted)
        catalogue_.service()->StreamContentList(backup, kind.type, &WriteRecord, &sink);
    if (output_.items != OutputOptions::Items::Live && out) {
        PlistPtr deleted = DeletedItems::Of(catalogue_.service(), backup, kind.type);
        for (uint32_t i = 0; i < plist_array_get_size(deleted.get()) && out; ++i)
            WriteRecord(&sink, plist_array_get_item(deleted.get(), i));
    }
    dumper.End();
}

ExitStatus DumpCommand::WriteList(BackupDevice* backup, const KindDescriptor& kind,
                                  ContentListDumper::Format format,
                                  const ContentListDumper::Options& how, std::ostream& out) const {
    if (file_.empty() || file_ == "-") {
        StreamList(backup, kind, format, how, out);
        out.flush();
        return out ? kExitDone : Fail(kExitFailures, "the output could not be written");
    }
    TempOutputFile file(file_);
    if (!file.Open()) return Fail(kExitFailures, "cannot create " + file_);
    {
        StdioStreamBuffer buffer(file.Stream());
        std::ostream stream(&buffer);
        StreamList(backup, kind, format, how, stream);
        stream.flush();
        if (!buffer.ok()) return Fail(kExitFailures, "cannot write " + file_);
    }
    if (!file.Commit()) return Fail(kExitFailures, "cannot write " + file_);
    return kExitDone;
}
