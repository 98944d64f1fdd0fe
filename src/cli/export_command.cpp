#include "cli/export_command.h"

#include <algorithm>
#include <iostream>
#include <memory>
#include <utility>

#include "base/quarn_handles.h"
#include "bridge/deleted_list.h"
#include "bridge/kind_table.h"
#include "bridge/record_list.h"
#include "bridge/sms.h"
#include "cli/backup_catalogue.h"
#include "cli/deleted_items.h"
#include "cli/kind_status.h"
#include "cli/password_source.h"
#include "cli/progress_reporter.h"
#include "common/platform.h"
#include "common/string_util.h"
#include "export/backup_file_index.h"
#include "export/domain_export.h"
#include "export/export_manifest.h"
#include "export/export_obj.h"

namespace {

// Owns the records made for one kind's export.
struct OwnedRecords {
    ~OwnedRecords() {
        for (VqBase* record : records) delete record;
    }
    RecordList records;
};

struct RecordMaking {
    const KindDescriptor* kind;
    RecordList* records;
};

// One streamed item made into its record; the item itself is not kept.
int MakeRecord(void* context, plist_t item) {
    auto* making = static_cast<RecordMaking*>(context);
    if (plist_get_node_type(item) == PLIST_DICT)
        making->records->push_back(KindTable::MakeRecord(*making->kind, item));
    return 0;
}

void MakeRecords(const KindDescriptor& kind, plist_t list, RecordList* records) {
    if (list == nullptr || plist_get_node_type(list) != PLIST_ARRAY) return;
    RecordMaking making{&kind, records};
    const uint32_t count = plist_array_get_size(list);
    for (uint32_t i = 0; i < count; ++i) MakeRecord(&making, plist_array_get_item(list, i));
}

}  // namespace

ExportCommand::ExportCommand(BackupCatalogue& catalogue, const BackupOptions& options,
                             std::string folder, std::vector<std::string> kinds,
                             MessageExportOptions messages, bool heicAsJpeg, bool withDeleted)
    : catalogue_(catalogue),
      options_(options),
      folder_(std::move(folder)),
      kinds_(std::move(kinds)),
      messages_(std::move(messages)),
      heicAsJpeg_(heicAsJpeg),
      withDeleted_(withDeleted) {}

bool ExportCommand::IsDate(const std::string& text) {
    // "YYYY-MM-DD", optionally followed by " hh:mm:ss".
    static const char kShape[] = "dddd-dd-dd dd:dd:dd";
    if (text.size() != 10 && text.size() != sizeof kShape - 1) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        if (kShape[i] == 'd' ? !digit : text[i] != kShape[i]) return false;
    }
    return true;
}

bool ExportCommand::Conversations(const RecordList& records,
                                  std::vector<int32_t>* selection) const {
    for (size_t i = 0; i < records.size(); ++i) {
        const auto* chat = static_cast<const Sms*>(records[i]);
        bool named = messages_.conversations.empty();
        for (const std::string& id : messages_.conversations) {
            named = named || StringUtil::ToUtf8(chat->id) == id;
        }
        if (named) selection->push_back(static_cast<int32_t>(i));
    }
    for (const std::string& id : messages_.conversations) {
        bool found = false;
        for (const VqBase* record : records) {
            found = found || StringUtil::ToUtf8(static_cast<const Sms*>(record)->id) == id;
        }
        if (!found) {
            std::cerr << "kelvane-cli: no conversation " << id << '\n';
            return false;
        }
    }
    return true;
}

bool ExportCommand::Kinds(std::vector<const KindDescriptor*>* kinds) const {
    if (kinds_.empty()) {
        for (const KindDescriptor& kind : KindTable::All()) kinds->push_back(&kind);
        return true;
    }
    for (const KindDescriptor& kind : KindTable::All()) {
        for (const std::string& name : kinds_) {
            if (name == kind.commandName) {
                kinds->push_back(&kind);
                break;
            }
        }
    }
    for (const std::string& name : kinds_) {
        if (KindTable::FindByCommandName(name.c_str()) == nullptr) {
            std::cerr << "kelvane-cli: " << KindStatus::NoSuchKind(name) << '\n';
            return false;
        }
    }
    return true;
}

ExitStatus ExportCommand::Run() const {
    std::vector<const KindDescriptor*> kinds;
    if (!Kinds(&kinds)) return kExitNotFound;
    if (messages_.as != "table" && messages_.as != "html" && messages_.as != "txt") {
        std::cerr << "kelvane-cli: --messages-as takes html, txt or table\n";
        return kExitUsage;
    }
    for (const std::string* date : {&messages_.since, &messages_.until}) {
        if (!date->empty() && !IsDate(*date)) {
            std::cerr << "kelvane-cli: " << *date
                      << " is no date (YYYY-MM-DD or YYYY-MM-DD hh:mm:ss)\n";
            return kExitUsage;
        }
    }
    std::string error;
    BackupDevice* backup = catalogue_.Find(options_.backup, &error);
    if (backup == nullptr) {
        std::cerr << "kelvane-cli: " << error << '\n';
        return kExitNotFound;
    }
    std::string folder = folder_;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    if (!Platform::MakeDirectories(StringUtil::FromUtf8(folder))) {
        std::cerr << "kelvane-cli: cannot create the folder " << folder << '\n';
        return kExitFailures;
    }
    const ExitStatus opened = catalogue_.Open(
        backup, PasswordSource(options_.passwordFile, options_.passwordStdin), &error);
    if (opened != kExitDone) {
        std::cerr << "kelvane-cli: " << error << '\n';
        return opened;
    }

    DataRecoveryService* service = catalogue_.service();
    // The manifest's records give the copies their domains, identifiers and times; a run
    // of reports alone needs none.
    const bool copies = std::any_of(kinds.begin(), kinds.end(),
                                    [](const KindDescriptor* kind) { return kind->filePath; });
    BackupFileIndex files;
    if (copies && service->GetBackupFileList != nullptr) {
        PlistPtr list(service->GetBackupFileList(backup));
        files = BackupFileIndex(list.get());
    }
    ExportManifest manifest;
    ProgressReporter progress(options_.quiet);
    std::vector<std::string> failures;
    std::vector<std::string> notRead;
    size_t step = 0;
    OwnedRecords conversations;
    for (const KindDescriptor* kind : kinds) {
        progress.Step(kind->commandName, ++step, kinds.size());
        OwnedRecords owned;
        RecordMaking making{kind, &owned.records};
        catalogue_.service()->StreamContentList(backup, kind->type, &MakeRecord, &making);
        const size_t liveCount = owned.records.size();
        // The deleted items follow the live ones, so that their reports mark them.
        DeletedList deleted;
        if (withDeleted_) {
            PlistPtr list = DeletedItems::Of(catalogue_.service(), backup, kind->type);
            deleted.Read(*kind, list.get());
            owned.records.insert(owned.records.end(), deleted.records.begin(),
                                 deleted.records.end());
        }
        const int status = KindStatus::Of(catalogue_.service(), backup, *kind);
        if (status != 0) notRead.push_back(KindStatus::Why(*kind, status));
        auto* order = new ExportObj;
        order->records = &owned.records;
        order->liveCount = liveCount;
        order->deletedFrom = &deleted.from;
        order->outputFolder = StringUtil::FromUtf8(folder);
        order->kind = kind->type;
        if (kind->type == CT_SMS) {
            if (!Conversations(owned.records, &order->selection)) {
                delete order;
                return kExitNotFound;
            }
            order->messagesAs = messages_.as == "html"  ? ExportObj::MessagesAs::kPages
                                : messages_.as == "txt" ? ExportObj::MessagesAs::kText
                                                        : ExportObj::MessagesAs::kTable;
            order->since = StringUtil::FromUtf8(messages_.since);
            order->until = StringUtil::FromUtf8(messages_.until);
        } else {
            for (size_t i = 0; i < owned.records.size(); ++i)
                order->selection.push_back(static_cast<int32_t>(i));
        }
        // Attachments are laid out by conversation and dated by their message: the
        // conversations the messages' export read, else read for them.
        if (kind->type == CT_SMS_ATTACHMENT) {
            if (conversations.records.empty()) {
                PlistPtr list(catalogue_.service()->GetContentList(backup, CT_SMS));
                MakeRecords(*KindTable::Find(CT_SMS), list.get(), &conversations.records);
            }
            order->conversations = &conversations.records;
        }
        order->failures = &failures;
        order->folderPerKind = true;
        order->heicAsJpeg = heicAsJpeg_;
        order->files = &files;
        order->manifest = &manifest;
        if (kind->picture || kind->reportColumnCount == 0) {
            const std::string name = kind->commandName;
            order->progress = [&progress, name](size_t done, size_t total) {
                progress.Bar(name, done, total);
            };
        }
        // Takes the order over and deletes it.
        DomainExport::ExportData(order);
        if (kind->type == CT_SMS) std::swap(conversations.records, owned.records);
    }
    progress.Finish();
    if (!manifest.Write(folder)) failures.push_back("the manifest in " + folder);
    for (const std::string& failure : failures)
        std::cerr << "kelvane-cli: failed: " << failure << '\n';
    if (!failures.empty()) {
        std::cerr << "kelvane-cli: " << failures.size()
                  << (failures.size() == 1 ? " report or copy" : " reports or copies")
                  << " could not be written\n";
    }
    for (const std::string& why : notRead) std::cerr << "kelvane-cli: " << why << '\n';
    return failures.empty() && notRead.empty() ? kExitDone : kExitFailures;
}
