/*
 * Options file reading and the update download. The file is a few hundred bytes; the
 * update description a few kilobytes, held in memory while it is parsed.
 */
#include "common/domain_option.h"

#include <curl/curl.h>
#include <wx/event.h>
#include <wx/filename.h>
#include <wx/log.h>

#include <cstdio>
#include <string>

#include "common/string_util.h"
#include "common/update_check.h"

DomainOption* kOption = nullptr;

namespace {

// The node's first text child, or empty.
wxString EntryText(const wxXmlNode* entry) {
    const wxXmlNode* child = entry->GetChildren();
    if (child == nullptr) {
        return wxString();
    }
    if (child->GetType() != wxXML_TEXT_NODE && child->GetType() != wxXML_CDATA_SECTION_NODE) {
        return wxString();
    }
    return child->GetContent();
}

void DeleteOptionCopy(void* data) {
    delete static_cast<DomainOption*>(data);
}

DomainOption::BackgroundStarter gStarter = nullptr;
DomainOption::StopQuery gStopQuery = nullptr;

// libcurl's progress callback: a non-zero answer aborts the transfer.
int AbortWhenStopped(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return gStopQuery != nullptr && gStopQuery() ? 1 : 0;
}

bool StopWanted() {
    return gStopQuery != nullptr && gStopQuery();
}

// libcurl's process-wide set-up, done once on the GUI thread before any worker uses it.
void EnsureCurlReady() {
    static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    (void)ready;
}

}  // namespace

DomainOption::DomainOption(const wxString& path)
    : filePath_(path),
      connectTimeout_(kConnectTimeout),
      transferTimeout_(kTransferTimeout),
      answerTarget_(nullptr) {}

DomainOption::~DomainOption() = default;

void DomainOption::SetFilePath(const wxString& path) {
    filePath_ = path;
}

bool DomainOption::CheckIntegrity() {
    if (!wxFileName::FileExists(filePath_)) {
        return false;
    }
    wxLogNull quiet;
    if (!document_.Load(filePath_, "UTF-8")) {
        return false;
    }
    return document_.GetRoot() != nullptr;
}

void DomainOption::ClearEntries() {
    for (wxString* value :
         {&helpUrl_, &entry2_, &supportUrl_, &entry4_, &updateUrl_, &homeUrl_, &entry7_}) {
        value->clear();
    }
}

bool DomainOption::Init() {
    ClearEntries();
    if (!CheckIntegrity()) {
        return false;
    }
    const wxXmlNode* group = document_.GetRoot()->GetChildren();
    const wxXmlNode* entry = group == nullptr ? nullptr : group->GetChildren();
    wxString* targets[] = {&helpUrl_,   &entry2_,  &supportUrl_, &entry4_,
                           &updateUrl_, &homeUrl_, &entry7_};
    for (wxString* target : targets) {
        if (entry == nullptr) {
            return false;
        }
        *target = EntryText(entry);
        if (target == &updateUrl_) {
            updateUrl_ += "-update.xml";
        }
        entry = entry->GetNext();
    }
    return true;
}

void DomainOption::SetUpdateLimits(long connectSeconds, long transferSeconds) {
    connectTimeout_ = connectSeconds > 0 ? connectSeconds : kConnectTimeout;
    transferTimeout_ = transferSeconds > 0 ? transferSeconds : kTransferTimeout;
}

void DomainOption::StartCheckVersionNoForUpdate() {
    EnsureCurlReady();
    DomainOption* copy = new DomainOption(*this);
    if (gStarter != nullptr) {
        gStarter(copy, AsyncCheckUpdate, DeleteOptionCopy);
        return;
    }
    AsyncCheckUpdate(copy);
    DeleteOptionCopy(copy);
}

void DomainOption::SetBackgroundStarter(BackgroundStarter starter) {
    gStarter = starter;
}

void DomainOption::SetStopQuery(StopQuery query) {
    gStopQuery = query;
}

bool DomainOption::IsServiceAddress(const wxString& url) {
    const wxString lower = url.Lower().Strip(wxString::both);
    wxString rest;
    if (!lower.StartsWith("https://", &rest) && !lower.StartsWith("http://", &rest)) {
        return false;
    }
    wxString host = rest.BeforeFirst('/').BeforeFirst('?').BeforeFirst('#');
    host = host.AfterLast('@').BeforeFirst(':');
    if (host.EndsWith(".")) {
        host.RemoveLast();
    }
    if (host.empty() || host.find('.') == wxString::npos) {
        return false;
    }
    for (const char* reserved : {".example", ".invalid", ".test", ".localhost"}) {
        if (host.EndsWith(reserved)) {
            return false;
        }
    }
    for (const char* reserved : {"example.com", "example.net", "example.org"}) {
        if (host == reserved || host.EndsWith(wxString(".") + reserved)) {
            return false;
        }
    }
    return true;
}

void DomainOption::DoCheckUpdate() {
    const std::string url = StringUtil::ToUtf8(updateUrl_);
    std::string body;
    bool received = false;
    CURL* curl = curl_easy_init();
    if (curl != nullptr) {
        bool ready = curl_easy_setopt(curl, CURLOPT_URL, url.c_str()) == CURLE_OK &&
                     curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK &&
                     curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteToBuffer) == CURLE_OK &&
                     curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body) == CURLE_OK &&
                     curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
                     curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, connectTimeout_) == CURLE_OK &&
                     curl_easy_setopt(curl, CURLOPT_TIMEOUT, transferTimeout_) == CURLE_OK &&
                     curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L) == CURLE_OK &&
                     curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, AbortWhenStopped) == CURLE_OK;
        if (ready) {
            CURLcode code = curl_easy_perform(curl);
            if (code != CURLE_OK) {
                std::printf("error num: %d\n", static_cast<int>(code));
            }
            received = code == CURLE_OK;
        }
        curl_easy_cleanup(curl);
    }
    if (StopWanted()) {
        return;
    }
    DoGetVersionNoForUpdate(received ? &body : nullptr, answerTarget_);
}
