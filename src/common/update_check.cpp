/*
 * Update description parsing and version order. The description is a small XML file
 * published with each release; a damaged or foreign one simply yields no version.
 */
#include "common/update_check.h"

#include <wx/app.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/tokenzr.h>
#include <wx/xml/xml.h>

#include <cstdlib>

#include "common/domain_option.h"
#include "common/product_info.h"
#include "common/string_util.h"

wxDEFINE_EVENT(wxEVT_CHECK_FOR_UPDATE, wxCommandEvent);

void AsyncCheckUpdate(void* data) {
    if (data != nullptr) {
        static_cast<DomainOption*>(data)->DoCheckUpdate();
    }
}

size_t WriteToBuffer(void* data, size_t size, size_t count, void* buffer) {
    if (buffer == nullptr) {
        return 0;
    }
    const size_t length = size * count;
    static_cast<std::string*>(buffer)->append(static_cast<const char*>(data), length);
    return length;
}

void DoGetVersionNoForUpdate(const std::string* body, wxEvtHandler* target) {
    wxCommandEvent* answer = new wxCommandEvent(wxEVT_CHECK_FOR_UPDATE, 0);
    answer->SetString(body != nullptr ? CreateXmlFromInputStream(body) : wxString());
    if (target == nullptr) {
        target = wxAppConsole::GetInstance();
    }
    if (target == nullptr) {
        delete answer;
        return;
    }
    target->QueueEvent(answer);
}

wxString CreateXmlFromInputStream(const std::string* body) {
    if (body == nullptr || body->empty()) {
        return wxString();
    }
    wxMemoryInputStream stream(body->data(), body->size());
    wxXmlDocument document;
    wxLogNull quiet;
    if (!document.Load(stream, "UTF-8") || document.GetRoot() == nullptr) {
        return wxString();
    }
    return GetVersionNo(&document, GetWholeProductAlias());
}

wxString GetVersionNo(const wxXmlDocument* document, const wxString& title) {
    wxString result;
    if (document == nullptr || document->GetRoot() == nullptr) {
        return result;
    }
    for (const wxXmlNode* child = document->GetRoot()->GetChildren(); child != nullptr;
         child = child->GetNext()) {
        for (const wxXmlAttribute* attribute = child->GetAttributes(); attribute != nullptr;
             attribute = attribute->GetNext()) {
            if (attribute->GetNext() != nullptr && attribute->GetValue() == title) {
                result = attribute->GetNext()->GetValue();
                break;
            }
        }
    }
    return result;
}

namespace {

// Leading digits of one component; no digits give 0.
unsigned long long ComponentValue(const wxString& component) {
    return std::strtoull(StringUtil::ToUtf8(component).c_str(), nullptr, 10);
}

}  // namespace

int CompareVersion(const wxString& a, const wxString& b) {
    wxStringTokenizer left(a, ".", wxTOKEN_RET_EMPTY_ALL);
    wxStringTokenizer right(b, ".", wxTOKEN_RET_EMPTY_ALL);
    while (left.HasMoreTokens() || right.HasMoreTokens()) {
        const unsigned long long x = left.HasMoreTokens() ? ComponentValue(left.GetNextToken()) : 0;
        const unsigned long long y =
            right.HasMoreTokens() ? ComponentValue(right.GetNextToken()) : 0;
        if (x != y) {
            return x < y ? -1 : 1;
        }
    }
    return 0;
}
