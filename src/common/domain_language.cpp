/*
 * language.txt holds at most a few digits ("%d" of the code, no line end). Reading stops
 * after 8 bytes, so a large or damaged file costs nothing.
 */
#include "common/domain_language.h"

#include <wx/intl.h>

#include <cstdlib>
#include <cstring>

#include "common/file_util.h"
#include "common/product_info.h"
#include "common/string_util.h"

namespace {

// Menu order; kWxLanguages[i] is the running release's value for kOffered[i].
const OfferedLanguage kOffered[] = {
    {46, "中文简体"}, {47, "中文繁體"},  {89, "Deutsch"}, {58, "English"},
    {80, "Français"}, {110, "Italiano"}, {112, "日本語"},
};
const int kWxLanguages[] = {
    wxLANGUAGE_CHINESE_SIMPLIFIED,
    wxLANGUAGE_CHINESE_TRADITIONAL,
    wxLANGUAGE_GERMAN,
    wxLANGUAGE_ENGLISH,
    wxLANGUAGE_FRENCH,
    wxLANGUAGE_ITALIAN,
    wxLANGUAGE_JAPANESE,
};

const size_t kLanguageCount = sizeof(kOffered) / sizeof(kOffered[0]);
static_assert(sizeof(kWxLanguages) / sizeof(kWxLanguages[0]) == kLanguageCount,
              "one wxLanguage per offered language");

// Leading decimal digits after optional blanks and sign, as wxAtoi reads them; 0 when
// there are none.
int ParseCode(const char* text) {
    return static_cast<int>(std::strtol(text, nullptr, 10));
}

}  // namespace

int DomainLanguage::GetDefaultLanguage() {
    const std::string path = StringUtil::ToUtf8(GetLanguageFilePath());
    if (!FileUtil::Exists(path)) {
        SetDefaultLanguage(kEnglish);
        return kEnglish;
    }
    FilePtr file(FileUtil::WXfopen(path.c_str(), "rb"));
    if (!file) {
        return 0;
    }
    char buffer[9];
    std::memset(buffer, 0, sizeof(buffer));
    std::fread(buffer, 1, 8, file.get());
    return ParseCode(buffer);
}

void DomainLanguage::SetDefaultLanguage(int code) {
    const std::string path = StringUtil::ToUtf8(GetLanguageFilePath());
    FilePtr file(FileUtil::WXfopen(path.c_str(), "wb"));
    if (!file) {
        return;
    }
    std::fprintf(file.get(), "%d", code);
}

const OfferedLanguage* DomainLanguage::GetOfferedLanguages(size_t* count) {
    if (count != nullptr) {
        *count = kLanguageCount;
    }
    return kOffered;
}

int DomainLanguage::ToWxLanguage(int code) {
    for (size_t i = 0; i < kLanguageCount; ++i) {
        if (kOffered[i].code == code) {
            return kWxLanguages[i];
        }
    }
    return wxLANGUAGE_DEFAULT;
}
