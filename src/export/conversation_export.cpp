#include "export/conversation_export.h"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <memory>

#include "bridge/message.h"
#include "bridge/sms.h"
#include "bridge/task_thread.h"
#include "common/string_util.h"
#include "export/conversation_page.h"
#include "export/export_obj.h"
#include "export/export_result.h"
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

// "<folder>/<base>_files", or the first free "<base>_files-N"; "" when none is free.
std::string NewFilesFolder(const std::string& folder, const std::string& base, std::string* name) {
    for (int n = 1; n <= kFolderTries; ++n) {
        *name = base + "_files" + (n > 1 ? "-" + std::to_string(n) : "");
        const std::string path = folder + "/" + *name;
        if (mkdir(path.c_str(), 0755) == 0) return path;
        if (errno != EEXIST) return "";
    }
    return "";
}

struct Copies {
    std::vector<std::vector<ConversationPage::FileLink>> links;  // per message, per file
};

// Copies the files of the kept messages into a new folder beside the page.
Copies CopyFiles(const ExportObj& order, const Sms& chat, const std::string& folder,
                 const std::string& base, ExportResult* result) {
    Copies copies;
    copies.links.resize(chat.messages.size());
    std::string filesName;
    std::string filesPath;
    for (size_t i = 0; i < chat.messages.size(); ++i) {
        const Message& message = *chat.messages[i];
        copies.links[i].resize(message.attachments.size());
        if (message.attachments.empty() || !ConversationExport::InRange(order, message)) continue;
        if (filesPath.empty()) {
            filesPath = NewFilesFolder(folder, base, &filesName);
            if (filesPath.empty()) return copies;
        }
        for (size_t f = 0; f < message.attachments.size(); ++f) {
            const Message::File& file = message.attachments[f];
            const std::string name = ConversationExport::SafeName(Utf8(file.fileName));
            const std::string source = Utf8(file.path);
            const std::string target = filesPath + "/" + name;
            if (ExportFile(source.c_str(), target.c_str()) != 0) {
                ++result->notCopied;
                if (order.failures != nullptr) {
                    order.failures->push_back("the copy of " + source + " to " + target);
                }
                continue;
            }
            ConversationPage::FileLink& link = copies.links[i][f];
            link.href = ConversationPage::UrlPath(filesName + "/" + name);
            link.picture = file.picture && BrowserPicture(name);
            if (file.picture && order.heicAsJpeg && HeicJpegCopy::IsHeif(source)) {
                const std::string jpeg = HeicJpegCopy::CopyName(name);
                if (HeicJpegCopy::Write(source, filesPath + "/" + jpeg)) {
                    link.href = ConversationPage::UrlPath(filesName + "/" + jpeg);
                    link.picture = true;
                }
            }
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
