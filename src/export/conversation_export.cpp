#include "export/conversation_export.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <memory>

#include "bridge/message.h"
#include "bridge/plain_file.h"
#include "bridge/sms.h"
#include "bridge/task_thread.h"
#include "common/string_util.h"
#include "export/backup_file_index.h"
#include "export/conversation_page.h"
#include "export/export_manifest.h"
#include "export/export_obj.h"
#include "export/export_result.h"
#include "export/hashed_copy.h"
#include "export/heic_jpeg_copy.h"
#include "export/report_writer.h"

namespace {

const size_t kNameLimit = 120;
const int kFolderTries = 999;

std::string Utf8(const wxString& text) {
    return StringUtil::ToUtf8(text);
}

// Extensions a browser shows as pictures.
bool BrowserPicture(const std::string& name) {
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos) return false;
    std::string extension = name.substr(dot + 1);
    for (char& c : extension) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return extension == "jpg" || extension == "jpeg" || extension == "png" || extension == "gif" ||
           extension == "webp" || extension == "bmp";
}

// "<base>_files", or the first free "<base>_files-N", made and opened in folder; -1
// when none can be made.
int NewFilesFolder(int folder, const std::string& base, std::string* name) {
    for (int n = 1; n <= kFolderTries; ++n) {
        *name = base + "_files" + (n > 1 ? "-" + std::to_string(n) : "");
        if (mkdirat(folder, name->c_str(), 0755) == 0) {
            return openat(folder, name->c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        }
        if (errno != EEXIST) return -1;
    }
    return -1;
}

// The folder of one page's files, made when its first file is copied; closed with it.
class FilesFolder {
  public:
    FilesFolder(const std::string& folder, const std::string& base)
        : folder_(folder), base_(base) {}
    ~FilesFolder() {
        if (fd_ >= 0) close(fd_);
    }
    FilesFolder(const FilesFolder&) = delete;
    FilesFolder& operator=(const FilesFolder&) = delete;

    // The open folder, -1 when it cannot be made.
    int Open() {
        if (fd_ >= 0 || tried_) return fd_;
        tried_ = true;
        const int parent = open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (parent < 0) return -1;
        fd_ = NewFilesFolder(parent, base_, &name_);
        close(parent);
        return fd_;
    }
    const std::string& name() const { return name_; }

  private:
    std::string folder_;
    std::string base_;
    std::string name_;
    int fd_ = -1;
    bool tried_ = false;
};

struct Copies {
    std::vector<std::vector<ConversationPage::FileLink>> links;  // per message, per file
};

// One attachment copied into the page's files (its JPEG copy too, for a HEIC picture when
// the order asks, which the page then shows) and noted in the manifest. A failure is
// counted and named; the link stays empty when the file itself was not copied.
ConversationPage::FileLink CopyAttachment(const ExportObj& order, const Message& message,
                                          const Message::File& file, FilesFolder& files,
                                          ExportResult* result) {
    ConversationPage::FileLink link;
    const std::string source = Utf8(file.path);
    const std::string name = ConversationExport::SafeName(Utf8(file.fileName));
    const std::string devicePath = Utf8(file.queryPath);
    const auto failed = [&](const std::string& what) {
        ++result->notCopied;
        if (order.failures != nullptr) {
            order.failures->push_back(what + source + " to " + Utf8(order.outputFolder) + "/" +
                                      files.name());
        }
    };
    const PlainFile plain(source);
    const int folder = files.Open();
    HashedCopy copy;
    const BackupFileIndex::File* listed =
        order.files != nullptr ? order.files->Find(devicePath, source) : nullptr;
    int64_t modified = ExportManifest::LocalSeconds(Utf8(message.date));
    if (modified == 0 && listed != nullptr) modified = listed->modified;
    const HashedCopy::Result copied = !plain.ok() || folder < 0 ? HashedCopy::kSourceMissing
                                      : plain.fd() >= 0
                                          ? copy.CopyFrom(plain.fd(), folder, {name}, modified)
                                          : copy.Copy(source, folder, {name}, modified);
    if (copied != HashedCopy::kCopied && copied != HashedCopy::kAlreadyThere) {
        failed("the copy of ");
        return link;
    }
    const auto note = [&](const HashedCopy& made) {
        if (order.manifest != nullptr) {
            order.manifest->AddCopy(files.name() + "/" + made.name(), "messages", listed,
                                    devicePath, modified, made);
        }
    };
    note(copy);
    link.href = ConversationPage::UrlPath(files.name() + "/" + copy.name());
    link.picture = file.picture && BrowserPicture(copy.name());
    if (!file.picture || !order.heicAsJpeg || TaskThread::StopRequested() ||
        !HeicJpegCopy::IsHeif(plain.path())) {
        return link;
    }
    HashedCopy jpeg;
    const HashedCopy::Result made = HeicJpegCopy::Write(
        plain.path(), folder, HeicJpegCopy::CopyName(copy.name()), modified, &jpeg);
    if (made != HashedCopy::kCopied && made != HashedCopy::kAlreadyThere) {
        failed("the JPEG copy of ");
        return link;
    }
    note(jpeg);
    link.href = ConversationPage::UrlPath(files.name() + "/" + jpeg.name());
    link.picture = true;
    return link;
}

// Copies the files of the kept messages into a new folder beside the page.
Copies CopyFiles(const ExportObj& order, const Sms& chat, const std::string& folder,
                 const std::string& base, ExportResult* result) {
    Copies copies;
    copies.links.resize(chat.messages.size());
    FilesFolder files(folder, base);
    for (size_t i = 0; i < chat.messages.size(); ++i) {
        const Message& message = *chat.messages[i];
        copies.links[i].resize(message.attachments.size());
        if (message.attachments.empty() || !ConversationExport::InRange(order, message)) continue;
        for (size_t f = 0; f < message.attachments.size(); ++f) {
            if (TaskThread::StopRequested()) return copies;
            copies.links[i][f] =
                CopyAttachment(order, message, message.attachments[f], files, result);
        }
    }
    return copies;
}

// Writes bytes under "<folder>/<base><extension>" or its next free name; the name written.
std::string WriteFree(const std::string& bytes, const std::string& folder, const std::string& base,
                      const char* extension) {
    const std::string wanted = folder + "/" + base + extension;
    std::string created;
    if (ExportBytes(bytes, wanted.c_str(), &created) != 0) {
        return "";
    }
    return created.substr(created.rfind('/') + 1);
}

}  // namespace

bool ConversationExport::InRange(const ExportObj& order, const Message& message) {
    if (!order.since.empty() && message.date < order.since) return false;
    return order.until.empty() || message.date.Left(order.until.length()) <= order.until;
}

std::string ConversationExport::SafeName(const std::string& title) {
    std::string name;
    for (unsigned char c : title) {
        const bool unsafe = c < 0x20 || c == 0x7F || c == '/' || c == '\\';
        name.push_back(unsafe ? '_' : static_cast<char>(c));
    }
    if (name.size() > kNameLimit) {
        size_t cut = kNameLimit;
        // Back to the start of a character: UTF-8 continuation bytes are 10xxxxxx.
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
        name.resize(cut);
    }
    while (!name.empty() && name[0] == '.') name[0] = '_';
    return name.empty() ? std::string("Conversation") : name;
}

void ConversationExport::Write(const ExportObj& order, const std::vector<const Sms*>& chats,
                               ExportResult* result) {
    const ConversationWords words =
        order.pageWords.empty() ? ConversationWords::Translated() : order.pageWords;
    const std::string folder = Utf8(order.outputFolder);
    const bool pages = order.messagesAs == ExportObj::MessagesAs::kPages;
    const auto keep = [&order](const Message& message) { return InRange(order, message); };
    std::vector<ConversationPage::IndexLine> index;
    for (const Sms* chat : chats) {
        if (TaskThread::StopRequested()) {
            result->stopped = true;
            break;
        }
        const std::string title = ConversationPage::Title(*chat);
        const std::string base = SafeName(title);
        std::string written;
        if (pages) {
            const Copies copies = CopyFiles(order, *chat, folder, base, result);
            written = WriteFree(ConversationPage::Html(
                                    *chat, words, keep,
                                    [&copies](size_t m, size_t f) { return copies.links[m][f]; }),
                                folder, base, ".html");
        } else {
            written =
                WriteFree(ConversationPage::PlainText(*chat, words, keep), folder, base, ".txt");
        }
        if (written.empty()) {
            if (order.failures != nullptr) order.failures->push_back("the page of " + title);
            result->failure = ExportResult::kWriteError;
            continue;
        }
        ++result->written;
        ConversationPage::IndexLine line{title, ConversationPage::UrlPath(written), 0, "", ""};
        for (const std::unique_ptr<Message>& message : chat->messages) {
            if (!InRange(order, *message)) continue;
            if (line.messages++ == 0) line.first = Utf8(message->date);
            line.last = Utf8(message->date);
        }
        index.push_back(line);
    }
    if (!pages || index.empty()) return;
    const std::string indexName = WriteFree(ConversationPage::Index(index, words), folder,
                                            SafeName(words.conversations), ".html");
    if (indexName.empty()) {
        if (order.failures != nullptr) order.failures->push_back("the index page");
        result->failure = ExportResult::kWriteError;
        return;
    }
    result->report = StringUtil::FromUtf8(indexName.c_str());
}
