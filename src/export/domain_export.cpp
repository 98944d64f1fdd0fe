/*
 * The export of checked items. Text kinds: one header row of translated column names,
 * then the selected records' rows, numbered from 1 in selection order, written into
 * "<folder>/<report name>" through the report template beside the executable. Media kinds:
 * each selected file copied into the folder under the last component of its name, never
 * overwriting a file that is already there. Rows are written into the report record by
 * record, so memory holds one row at a time however many records are selected.
 */
#include "export/domain_export.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <wx/event.h>
#include <wx/intl.h>

#include <cerrno>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bridge/dh_thread_event.h"
#include "bridge/kind_table.h"
#include "bridge/message.h"
#include "bridge/photo.h"
#include "bridge/plain_file.h"
#include "bridge/sms.h"
#include "bridge/task_thread.h"
#include "bridge/voice_memos.h"
#include "common/app_util.h"
#include "common/file_util.h"
#include "common/string_util.h"
#include "common/zone_text.h"
#include "export/attachment_origins.h"
#include "export/backup_file_index.h"
#include "export/conversation_export.h"
#include "export/dh_array.h"
#include "export/export_manifest.h"
#include "export/export_obj.h"
#include "export/export_result.h"
#include "export/hashed_copy.h"
#include "export/heic_jpeg_copy.h"
#include "export/report_writer.h"
#include "picture/picture_date.h"
#include "service/service.h"

namespace {

// A record text in UTF-8; a text that cannot be converted gives an empty cell.
std::string Utf8(const wxString& text) {
    return StringUtil::ToUtf8(text);
}

std::string Translated(const char* english) {
    return Utf8(wxGetTranslation(english));
}

// The translated report name ("/Name.html"); a translation that would leave the chosen
// folder or name no file falls back to the English name.
wxString ReportName(const char* english) {
    const wxString name = wxGetTranslation(english);
    const bool plain = name.length() > 1 && name[0] == '/' && name.find('/', 1) == wxString::npos &&
                       name != "/." && name != "/..";
    return plain ? name : StringUtil::FromUtf8(english);
}

// The selected records that exist, in selection order.
std::vector<const VqBase*> SelectedRecords(const ExportObj& order) {
    std::vector<const VqBase*> picked;
    if (order.records == nullptr) {
        return picked;
    }
    for (int32_t index : order.selection) {
        if (index >= 0 && static_cast<size_t>(index) < order.records->size()) {
            const VqBase* record = (*order.records)[static_cast<size_t>(index)];
            if (record != nullptr && record->IsAlive()) {
                picked.push_back(record);
            }
        }
    }
    return picked;
}

// One cell of a record's own line, its data words in the order's language.
std::string OwnCell(const ReportColumn& column, const VqBase& record, int n,
                    const DataWords& words) {
    if (column.text == nullptr) return std::to_string(n);
    if (column.wordsText != nullptr) return Utf8(column.wordsText(record, words));
    const wxString text = column.text(record);
    return Utf8(column.dataWords ? words.Translate(text) : text);
}

// The cells of one report line: the record's own line (line is ignored) or its extra line.
std::vector<std::string> ReportLine(const KindDescriptor& kind, const VqBase& record, int n,
                                    bool own, size_t line, const DataWords& words) {
    std::vector<std::string> cells;
    for (int col = 0; col < kind.reportColumnCount; ++col) {
        const ReportColumn& column = kind.reportColumns[col];
        if (own) {
            cells.push_back(OwnCell(column, record, n, words));
        } else if (column.line == nullptr) {
            cells.push_back("");
        } else {
            const wxString text = column.line(record, line);
            cells.push_back(Utf8(column.dataWords ? words.Translate(text) : text));
        }
    }
    return cells;
}

// The report's columns. Contacts: those that hold something for the records first (each
// group in the kind's order), since most people have no department, nickname or note and
// their empty columns must not stand before the data. Other kinds keep their order.
std::vector<size_t> ColumnsWithDataFirst(const KindDescriptor& kind,
                                         const std::vector<const VqBase*>& records,
                                         const DataWords& words) {
    std::vector<size_t> filled;
    std::vector<size_t> empty;
    for (int col = 0; col < kind.reportColumnCount; ++col) {
        if (kind.type != CT_CONTACT) {
            filled.push_back(static_cast<size_t>(col));
            continue;
        }
        const ReportColumn& column = kind.reportColumns[col];
        bool data = false;
        for (const VqBase* record : records) {
            data = !OwnCell(column, *record, 1, words).empty() ||
                   (column.line != nullptr && kind.extraLines != nullptr &&
                    kind.extraLines(*record) > 0);
            if (data) break;
        }
        (data ? filled : empty).push_back(static_cast<size_t>(col));
    }
    filled.insert(filled.end(), empty.begin(), empty.end());
    return filled;
}

// cells in the order of columns.
std::vector<std::string> InOrder(std::vector<std::string> cells,
                                 const std::vector<size_t>& columns) {
    std::vector<std::string> ordered;
    ordered.reserve(cells.size());
    for (size_t col : columns) {
        ordered.push_back(col < cells.size() ? std::move(cells[col]) : std::string());
    }
    return ordered;
}

// Why writing into folder failed, from the errno of the failing call and, where that
// says little, from the folder itself.
ExportResult::Failure WriteFailure(int error, const std::string& folder) {
    if (error == EACCES || error == EPERM || error == EROFS) {
        return ExportResult::kFolderNotWritable;
    }
    if (error == ENOSPC || error == EDQUOT) {
        return ExportResult::kDiskFull;
    }
    if (access(folder.c_str(), W_OK) != 0) {
        return ExportResult::kFolderNotWritable;
    }
    struct statvfs space;
    if (statvfs(folder.c_str(), &space) == 0 && space.f_bavail == 0) {
        return ExportResult::kDiskFull;
    }
    return ExportResult::kWriteError;
}

// The report's file name in the order, or translated here when the browser left it out.
wxString OrderReportName(const ExportObj& order, const KindDescriptor& kind) {
    return order.reportName.empty() ? ReportName(kind.reportName) : order.reportName;
}

// Where each selected deleted record was found, in the library's words.
std::map<const VqBase*, std::string> DeletedRecords(const ExportObj& order) {
    std::map<const VqBase*, std::string> deleted;
    if (order.records == nullptr || order.deletedFrom == nullptr) return deleted;
    for (int32_t index : order.selection) {
        const size_t at = static_cast<size_t>(index);
        if (index < 0 || at < order.liveCount || at >= order.records->size()) continue;
        if (at - order.liveCount < order.deletedFrom->size()) {
            deleted[(*order.records)[at]] = (*order.deletedFrom)[at - order.liveCount];
        }
    }
    return deleted;
}

// Whether a deleted message is among the records' messages.
bool HoldsDeletedMessage(const KindDescriptor& kind, const std::vector<const VqBase*>& records) {
    if (kind.type != CT_SMS) return false;
    for (const VqBase* record : records) {
        for (const std::unique_ptr<Message>& message : static_cast<const Sms*>(record)->messages) {
            if (!message->deletedFrom.empty()) return true;
        }
    }
    return false;
}

// The "Deleted" cell of a record's own line and of its extra lines (a message's own mark).
std::string DeletedCell(const KindDescriptor& kind, const VqBase& record, bool own, size_t line,
                        const std::map<const VqBase*, std::string>& deleted,
                        const DeletedWords& words) {
    if (own) {
        const auto found = deleted.find(&record);
        return found != deleted.end() ? words.From(found->second) : std::string();
    }
    if (kind.type != CT_SMS) return std::string();
    return words.From(static_cast<const Sms&>(record).messages[line]->deletedFrom);
}

void WriteReport(const ExportObj& order, const KindDescriptor& kind, ExportResult* result) {
    const std::vector<const VqBase*> records = SelectedRecords(order);
    if (records.empty()) {
        return;
    }
    std::vector<std::string> header = order.columnTitles;
    if (header.size() != static_cast<size_t>(kind.reportColumnCount)) {
        header.clear();
        for (int col = 0; col < kind.reportColumnCount; ++col) {
            header.push_back(Translated(kind.reportColumns[col].title));
        }
    }
    // Deleted items get a column of their own that says where each was found, in reports
    // that hold any.
    const std::map<const VqBase*, std::string> deleted = DeletedRecords(order);
    const bool deletedColumn = !deleted.empty() || HoldsDeletedMessage(kind, records);
    const DeletedWords words =
        order.deletedWords.empty() ? DeletedWords::Translated() : order.deletedWords;
    if (deletedColumn) header.push_back(words.column);
    const std::string zone =
        order.zoneText.empty() ? StringUtil::ToUtf8(ZoneText::Said()) : order.zoneText;
    const auto line = [&](const VqBase& record, int n, bool own, size_t extra) {
        std::vector<std::string> cells = ReportLine(kind, record, n, own, extra, order.words);
        if (deletedColumn) cells.push_back(DeletedCell(kind, record, own, extra, deleted, words));
        return cells;
    };
    const std::string templatePath = Utf8(AppUtil::getInstallDirectory() + "/template.html");
    const std::string folder = Utf8(order.outputFolder);
    // An earlier report of the same name is kept: this one takes the next free name.
    const std::string wanted = Utf8(order.outputFolder + OrderReportName(order, kind));
    const std::string reportPath = FileUtil::GetNewFileName(wanted.c_str());
    if (reportPath != wanted && FileUtil::Exists(reportPath)) {
        result->failure = ExportResult::kNoFreeName;
        return;
    }
    std::vector<size_t> columns = ColumnsWithDataFirst(kind, records, order.words);
    if (deletedColumn) columns.push_back(static_cast<size_t>(kind.reportColumnCount));
    const std::string title =
        order.reportTitle.empty() ? Translated(kind.reportTitle) : order.reportTitle;
    bool stopped = false;
    errno = 0;
    const bool written = GenerateHtml(
        templatePath.c_str(), reportPath.c_str(),
        [&](DhArray& rows) {
            rows.AddCells(true, InOrder(header, columns));
            int n = 0;
            for (const VqBase* record : records) {
                if (TaskThread::StopRequested()) {
                    stopped = true;
                    return;
                }
                rows.AddCells(false, InOrder(line(*record, ++n, true, 0), columns));
                const size_t extra = kind.extraLines != nullptr ? kind.extraLines(*record) : 0;
                for (size_t next = 0; next < extra; ++next) {
                    rows.AddCells(false, InOrder(line(*record, n, false, next), columns));
                }
            }
        },
        title.c_str(), zone.c_str());
    const int error = errno;
    if (stopped) {
        // A report cut short by the close is no report.
        if (written) unlink(reportPath.c_str());
        result->stopped = true;
        return;
    }
    if (!written) {
        if (order.failures != nullptr) order.failures->push_back("the report " + reportPath);
        result->failure = WriteFailure(error, folder);
        return;
    }
    result->written = records.size();
    result->report = StringUtil::FromUtf8(reportPath.substr(reportPath.rfind('/') + 1).c_str());
    if (order.manifest != nullptr) {
        order.manifest->AddReport(
            {reportPath.substr(reportPath.rfind('/') + 1), kind.commandName, records.size()});
    }
}

// The file name a copy gets: the last component of `name`, its control characters (a line
// break, say) as "_", shortened to fit a file name with its extension kept; empty when
// nothing is left that could name a file inside the folder.
std::string LastComponent(const wxString& name) {
    std::string bytes = Utf8(name);
    const size_t slash = bytes.rfind('/');
    if (slash != std::string::npos) {
        bytes.erase(0, slash + 1);
    }
    for (char& c : bytes) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '_';
    }
    if (bytes == "." || bytes == "..") {
        bytes.clear();
    }
    return FileUtil::FitName(bytes);
}

// The path the device kept the file under, as the content list gives it: pictures and
// attachments carry it; a memo only its name.
std::string DevicePath(const KindDescriptor& kind, const VqBase& record) {
    if (kind.picture) return Utf8(static_cast<const Photo&>(record).queryPath);
    return std::string();
}

// The item's own date as seconds since 1970, 0 when it has none: a memo's recording, the
// time a picture was taken (plainPath: its bytes), an attachment's message sent.
int64_t OwnDate(const KindDescriptor& kind, const VqBase& record, const std::string& plainPath,
                const AttachmentOrigins::Origin* origin) {
    if (kind.type == CT_VOICE_MEMO) {
        return ExportManifest::LocalSeconds(Utf8(static_cast<const VoiceMemos&>(record).date));
    }
    if (kind.type == CT_SMS_ATTACHMENT) return origin != nullptr ? origin->sent : 0;
    return kind.picture ? PictureDate::Taken(plainPath) : 0;
}

// Opens the folder name inside parent, made when missing, never through a link; -1 on
// failure (errno kept).
int OpenChild(int parent, const char* name) {
    const int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    int folder = openat(parent, name, flags);
    if (folder < 0 && errno == ENOENT && mkdirat(parent, name, 0777) == 0) {
        folder = openat(parent, name, flags);
    }
    return folder;
}

// Opens the folder the order's copies of this kind go into: the chosen folder, or the
// kind's own folder inside it. -1 on failure.
int OpenCopyFolder(const ExportObj& order, const KindDescriptor& kind, std::string* relative) {
    const int root = open(Utf8(order.outputFolder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    relative->clear();
    if (root < 0 || !order.folderPerKind) return root;
    *relative = kind.label;
    const int folder = OpenChild(root, kind.label);
    const int error = errno;
    close(root);
    errno = error;
    return folder;
}

// The names a copy may take, best first: the name the file had on the device, then the
// list's own name for it, each made safe.
std::vector<std::string> CopyNames(const KindDescriptor& kind, const VqBase& record) {
    std::vector<std::string> names;
    const std::string device = LastComponent(StringUtil::FromUtf8(DevicePath(kind, record)));
    if (!device.empty()) names.push_back(device);
    const std::string listed = LastComponent(kind.fileName(record));
    if (!listed.empty() && listed != device) names.push_back(listed);
    return names;
}

ExportResult::Failure CopyFailure(HashedCopy::Result copied, int error, const std::string& folder) {
    switch (copied) {
        case HashedCopy::kCopied:
        case HashedCopy::kAlreadyThere:
            return ExportResult::kNoFailure;
        case HashedCopy::kSourceMissing:
            return ExportResult::kSourceMissing;
        case HashedCopy::kNoFreeName:
            return ExportResult::kNoFreeName;
        case HashedCopy::kWriteFailed:
            break;
    }
    return WriteFailure(error, folder);
}

// Where one record's copies go: an open folder and its path inside the export.
struct CopyPlace {
    int folder;
    std::string relative;

    std::string Inside(const std::string& name) const {
        return relative.empty() ? name : relative + "/" + name;
    }
};

// A file open for reading, closed with the object.
struct OpenFile {
    explicit OpenFile(int descriptor) : fd(descriptor) {}
    ~OpenFile() {
        if (fd >= 0) close(fd);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    int fd;
};

// One record's file copy: how it went and, when it was made, what its JPEG copy needs.
struct FileCopy {
    ExportResult::Failure failure = ExportResult::kSourceMissing;
    std::unique_ptr<PlainFile> plain;  // a protected backup's plaintext
    std::unique_ptr<OpenFile> opened;  // or the file where it lies
    std::string bytes;                 // where the readers find the file's bytes
    std::string name;                  // the copy's name in its folder
    int64_t modified = 0;
    const BackupFileIndex::File* listed = nullptr;
    std::string devicePath;
};

// Copies one record's file into place and notes it in the manifest.
FileCopy CopyOne(const ExportObj& order, const KindDescriptor& kind, const VqBase& record,
                 const CopyPlace& place, const AttachmentOrigins::Origin* origin) {
    FileCopy made;
    const std::string source = Utf8(kind.filePath(record));
    const std::vector<std::string> names = CopyNames(kind, record);
    if (names.empty() || access(source.c_str(), R_OK) != 0) return made;
    // A protected backup's file is decrypted for its copies only, one at a time.
    made.plain = std::make_unique<PlainFile>(source);
    if (!made.plain->ok()) return made;
    int fd = made.plain->fd();
    if (fd < 0) {
        // Read through one descriptor of a regular file: a link, a FIFO or a device in the
        // backup's place is never read (a FIFO would block the picture's date).
        made.opened = std::make_unique<OpenFile>(
            open(source.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat info;
        fd = made.opened->fd;
        if (fd < 0 || fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return made;
    }
    made.bytes = "/proc/self/fd/" + std::to_string(fd);
    made.devicePath = DevicePath(kind, record);
    made.listed = order.files != nullptr ? order.files->Find(made.devicePath, source) : nullptr;
    made.modified = OwnDate(kind, record, made.bytes, origin);
    if (made.modified == 0 && made.listed != nullptr) made.modified = made.listed->modified;
    HashedCopy copy;
    errno = 0;
    const HashedCopy::Result copied = copy.CopyFrom(fd, place.folder, names, made.modified);
    made.failure = CopyFailure(copied, errno, Utf8(order.outputFolder));
    if (made.failure != ExportResult::kNoFailure) return made;
    made.name = copy.name();
    if (order.manifest != nullptr) {
        order.manifest->AddCopy(place.Inside(copy.name()), kind.commandName, made.listed,
                                made.devicePath, made.modified, copy);
    }
    return made;
}

// Beside a copied HEIC picture, its upright JPEG copy under the same name with ".jpg",
// noted in the manifest; pictures of other formats get none (and no failure).
ExportResult::Failure CopyJpeg(const ExportObj& order, const KindDescriptor& kind,
                               const CopyPlace& place, const FileCopy& file) {
    if (!HeicJpegCopy::IsHeif(file.plain->path())) return ExportResult::kNoFailure;
    HashedCopy jpeg;
    errno = 0;
    const HashedCopy::Result made = HeicJpegCopy::Write(
        file.plain->path(), place.folder, HeicJpegCopy::CopyName(file.name), file.modified, &jpeg);
    const ExportResult::Failure failure = CopyFailure(made, errno, Utf8(order.outputFolder));
    if (failure == ExportResult::kNoFailure && order.manifest != nullptr) {
        order.manifest->AddCopy(place.Inside(jpeg.name()), kind.commandName, file.listed,
                                file.devicePath, file.modified, jpeg);
    }
    return failure;
}

// Notes a copy that failed; true when the rest would fail the same way (no room or no
// permission).
bool CountFailure(const ExportObj& order, ExportResult::Failure failure, const std::string& what,
                  ExportResult* result) {
    if (order.failures != nullptr) order.failures->push_back(what);
    ++result->notCopied;
    if (result->failure == ExportResult::kNoFailure) result->failure = failure;
    return failure == ExportResult::kDiskFull || failure == ExportResult::kFolderNotWritable;
}

// The record's place: in a folder per kind, an attachment goes into its conversation's
// folder (opened here; the caller closes it when it is not kindPlace's).
CopyPlace PlaceOf(const CopyPlace& kindPlace, const AttachmentOrigins::Origin* origin) {
    CopyPlace place = kindPlace;
    if (origin != nullptr && !kindPlace.relative.empty()) {
        place.folder = OpenChild(kindPlace.folder, origin->folder.c_str());
        place.relative += "/" + origin->folder;
    }
    return place;
}

void CopyFiles(const ExportObj& order, const KindDescriptor& kind, ExportResult* result) {
    const std::string folderText = Utf8(order.outputFolder);
    const std::vector<const VqBase*> records = SelectedRecords(order);
    if (records.empty()) return;
    CopyPlace kindPlace;
    kindPlace.folder = OpenCopyFolder(order, kind, &kindPlace.relative);
    if (kindPlace.folder < 0) {
        result->failure = WriteFailure(errno, folderText);
        result->notCopied = records.size();
        if (order.failures != nullptr) order.failures->push_back("the folder " + folderText);
        return;
    }
    const AttachmentOrigins origins(kind.type == CT_SMS_ATTACHMENT ? order.conversations : nullptr);
    const bool jpeg = order.heicAsJpeg && kind.picture;
    for (size_t i = 0; i < records.size(); ++i) {
        if (TaskThread::StopRequested()) {
            result->stopped = true;
            break;
        }
        const VqBase& record = *records[i];
        const std::string source = Utf8(kind.filePath(record));
        const AttachmentOrigins::Origin* origin = origins.Find(DevicePath(kind, record), source);
        const CopyPlace place = PlaceOf(kindPlace, origin);
        FileCopy file;
        if (place.folder < 0) {
            file.failure = WriteFailure(errno, folderText);
        } else {
            file = CopyOne(order, kind, record, place, origin);
        }
        if (order.progress) order.progress(i + 1, records.size());
        const std::string into =
            " into " + folderText + (place.relative.empty() ? "" : "/") + place.relative;
        bool hopeless = false;
        if (file.failure != ExportResult::kNoFailure) {
            hopeless = CountFailure(order, file.failure, "the copy of " + source + into, result);
        } else {
            ++result->written;
            // A JPEG copy takes seconds for a large picture: none is begun once a stop is
            // asked.
            const ExportResult::Failure failure = !jpeg || TaskThread::StopRequested()
                                                      ? ExportResult::kNoFailure
                                                      : CopyJpeg(order, kind, place, file);
            if (failure != ExportResult::kNoFailure) {
                hopeless =
                    CountFailure(order, failure, "the JPEG copy of " + source + into, result);
            }
        }
        if (place.folder >= 0 && place.folder != kindPlace.folder) close(place.folder);
        if (hopeless) {
            result->notCopied += records.size() - i - 1;
            break;
        }
    }
    close(kindPlace.folder);
}

// The selected conversations as the order's records, each holding only the messages of
// the order's dates; owned by the caller.
std::vector<std::unique_ptr<VqBase>> DatedConversations(const ExportObj& order) {
    std::vector<std::unique_ptr<VqBase>> copies;
    for (const VqBase* record : SelectedRecords(order)) {
        const Sms& chat = static_cast<const Sms&>(*record);
        auto copy = std::make_unique<Sms>();
        copy->id = chat.id;
        copy->phone = chat.phone;
        copy->another = chat.another;
        copy->group = chat.group;
        copy->members = chat.members;
        for (const std::unique_ptr<Message>& message : chat.messages) {
            if (ConversationExport::InRange(order, *message)) {
                copy->messages.push_back(std::make_unique<Message>(*message));
            }
        }
        copies.push_back(std::move(copy));
    }
    return copies;
}

// Messages as the order asks: pages or plain text per conversation, or the table report
// (of the order's dates only, when it names any).
void ExportMessagesAs(ExportObj* order, const KindDescriptor& kind, ExportResult* result) {
    if (order->messagesAs != ExportObj::MessagesAs::kTable) {
        std::vector<const Sms*> chats;
        for (const VqBase* record : SelectedRecords(*order)) {
            chats.push_back(static_cast<const Sms*>(record));
        }
        ConversationExport::Write(*order, chats, result);
        return;
    }
    if (order->since.empty() && order->until.empty()) {
        WriteReport(*order, kind, result);
        return;
    }
    std::vector<std::unique_ptr<VqBase>> copies = DatedConversations(*order);
    RecordList dated;
    for (const std::unique_ptr<VqBase>& copy : copies) dated.push_back(copy.get());
    ExportObj view = *order;
    view.records = &dated;
    view.selection.clear();
    for (size_t i = 0; i < dated.size(); ++i) view.selection.push_back(static_cast<int32_t>(i));
    WriteReport(view, kind, result);
}

// A report for the kinds with report columns, a copy of each file for the others (and of
// each HEIC picture as JPEG when the order asks for it).
void ExportKind(ExportObj* order, const KindDescriptor& kind, ExportResult* result) {
    if (kind.type == CT_SMS) {
        ExportMessagesAs(order, kind, result);
    } else if (kind.reportColumnCount > 0) {
        WriteReport(*order, kind, result);
    } else {
        CopyFiles(*order, kind, result);
    }
}

}  // namespace

ExportResult DomainExport::Export(ExportObj& order) {
    ExportResult result;
    result.kind = order.kind;
    result.folder = order.outputFolder;
    result.selected = order.selection.size();
    // Without a chosen folder every path would start at the file-system root.
    const KindDescriptor* kind = order.outputFolder.empty() ? nullptr : KindTable::Find(order.kind);
    if (kind != nullptr) {
        // An order without a manifest of its caller's writes its own beside what it wrote.
        std::unique_ptr<ExportManifest> own;
        if (order.manifest == nullptr) {
            own = std::make_unique<ExportManifest>();
            order.manifest = own.get();
        }
        ExportKind(&order, *kind, &result);
        if (own != nullptr && (result.written > 0 || !result.report.empty())) {
            own->Write(Utf8(order.outputFolder));
        }
        if (own != nullptr) order.manifest = nullptr;
    }
    return result;
}

void DomainExport::ExportData(void* data) {
    ExportObj* order = static_cast<ExportObj*>(data);
    if (order == nullptr) {
        return;
    }
    ExportResult* result = new ExportResult(Export(*order));
    if (order->handler != nullptr) {
        order->handler->QueueEvent(new DhThreadEvent(wxEVT_THREAD, kExportFinishedEventId, result));
    } else {
        delete result;
    }
    delete order;
}

void DomainExport::PrepareTexts(ExportObj* order) {
    const KindDescriptor* kind = KindTable::Find(order->kind);
    if (kind == nullptr || kind->reportColumnCount == 0) {
        return;
    }
    order->columnTitles.clear();
    for (int col = 0; col < kind->reportColumnCount; ++col) {
        order->columnTitles.push_back(Translated(kind->reportColumns[col].title));
    }
    order->reportName = ReportName(kind->reportName);
    order->deletedWords = DeletedWords::Translated();
    order->zoneText = StringUtil::ToUtf8(ZoneText::Said());
    order->reportTitle = Translated(kind->reportTitle);
    if (order->kind == CT_SMS) order->pageWords = ConversationWords::Translated();
}
