/*
 * face.xml reading with expat. Each element's path is its ancestors' names joined by
 * "/"; an element with attributes defines the entry for its path: "x", "y", "width", and
 * any other name for the height, each read as atoi reads it. Input is fed in 1 KB pieces.
 */
#include "common/domain_face.h"

#include <expat.h>
#include <wx/intl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "common/file_util.h"
#include "common/image_util.h"
#include "common/string_util.h"

FaceConfigMap gFaceConfigMap;

namespace {

typedef std::vector<wxString> PathStack;

struct ParserFree {
    void operator()(XML_Parser parser) const { XML_ParserFree(parser); }
};
typedef std::unique_ptr<std::remove_pointer<XML_Parser>::type, ParserFree> ParserPtr;

void SetField(wxRect* entry, const char* name, const char* value) {
    const int number = std::atoi(value);
    if (std::strcmp(name, "x") == 0) {
        entry->x = number;
    } else if (std::strcmp(name, "y") == 0) {
        entry->y = number;
    } else if (std::strcmp(name, "width") == 0) {
        entry->width = number;
    } else {
        entry->height = number;
    }
}

void XMLCALL StartElement(void* data, const XML_Char* name, const XML_Char** attributes) {
    PathStack* stack = static_cast<PathStack*>(data);
    const wxString parent = stack->empty() ? wxString() : stack->back();
    const wxString path = parent + "/" + StringUtil::NullToEmptyString(name);
    stack->push_back(path);
    if (attributes == nullptr || attributes[0] == nullptr) {
        return;
    }
    wxRect entry(0, 0, 0, 0);
    for (size_t i = 0; attributes[i] != nullptr && attributes[i + 1] != nullptr; i += 2) {
        SetField(&entry, attributes[i], attributes[i + 1]);
    }
    // A later element with the same path replaces the values in place: entries never move
    // or die, so a pointer handed out before stays valid and sees the new values.
    wxRect*& stored = gFaceConfigMap[path];
    if (stored == nullptr) {
        stored = new wxRect(entry);
    } else {
        *stored = entry;
    }
}

void XMLCALL EndElement(void* data, const XML_Char*) {
    PathStack* stack = static_cast<PathStack*>(data);
    if (!stack->empty()) {
        stack->pop_back();
    }
}

}  // namespace

int DomainFace::LoadFace(const wxString& path) {
    const std::string bytesPath = StringUtil::ToUtf8(path);
    FilePtr file(FileUtil::WXfopen(bytesPath.c_str(), "rb"));
    if (!file) {
        return -1;
    }
    ParserPtr parser(XML_ParserCreate(nullptr));
    if (!parser) {
        return 0;
    }
    PathStack stack;
    XML_SetUserData(parser.get(), &stack);
    XML_SetElementHandler(parser.get(), StartElement, EndElement);
    char buffer[1024];
    while (!std::feof(file.get())) {
        const size_t length = std::fread(buffer, 1, sizeof(buffer), file.get());
        if (std::ferror(file.get())) {
            break;
        }
        if (XML_Parse(parser.get(), buffer, static_cast<int>(length), 0) == XML_STATUS_ERROR) {
            std::fprintf(stderr, "%s at line %lu ->%s\n",
                         XML_ErrorString(XML_GetErrorCode(parser.get())),
                         static_cast<unsigned long>(XML_GetCurrentLineNumber(parser.get())),
                         bytesPath.c_str());
            break;
        }
    }
    XML_Parse(parser.get(), buffer, 0, 1);
    return 0;
}

wxRect* DomainFace::GetEntry(const wxString& key) {
    FaceConfigMap::const_iterator found = gFaceConfigMap.find(key);
    if (found == gFaceConfigMap.end() || found->second == nullptr) {
        // TRANSLATORS: %s is a key of the skin description such as /face/kindwindow/grid.
        ImageUtil::Fail(wxString::Format(
            _("The skin description Themes/face.xml has no entry \"%s\". Please reinstall "
              "the program."),
            key));
    }
    return found->second;
}

wxColour DomainFace::ToColour(const wxRect& entry) {
    return wxColour(static_cast<unsigned char>(entry.x & 0xff),
                    static_cast<unsigned char>(entry.y & 0xff),
                    static_cast<unsigned char>(entry.width & 0xff), 255);
}

wxColour DomainFace::GetColour(const wxString& key) {
    return ToColour(*GetEntry(key));
}

int DomainFace::GetFontSize(const wxString& key) {
    return GetEntry(key)->height;
}
