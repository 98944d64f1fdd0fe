#include "base/text_util.h"

#include <cstdlib>
#include <cstring>

const char* GetPathSeperatorLine() {
    return "/";
}

const char* GetFilePostfix(const char* path) {
    return path != nullptr ? std::strrchr(path, '.') : nullptr;
}

bool IsPhoneFormat(const char* text, char separator) {
    if (text == nullptr) return true;
    for (const char* p = text; *p != '\0'; ++p) {
        if ((*p < '0' || *p > '9') && *p != separator) return false;
    }
    return true;
}

int isNotPhoneNumberChar(int c) {
    if (c >= '0' && c <= '9') return 0;
    return c == '#' || c == '*' || c == '+' || c == ',' || c == ';' ? 0 : 1;
}

char* DeleteDelims(const char* text, const char* delims, const char* joiner) {
    if (text == nullptr) return nullptr;
    if (delims == nullptr) delims = "";
    std::string copy(text);
    std::string joined;
    bool any = false;
    char* state = nullptr;
    for (char* token = strtok_r(&copy[0], delims, &state); token != nullptr;
         token = strtok_r(nullptr, delims, &state)) {
        if (any && joiner != nullptr) joined += joiner;
        joined += token;
        any = true;
    }
    return any ? strdup(joined.c_str()) : nullptr;
}

void SplitWithFlag(const char* text, char separator, std::vector<std::string>& out) {
    if (text == nullptr) return;
    const char* start = text;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p != separator) continue;
        out.emplace_back(start, p);
        start = p + 1;
    }
    if (*start != '\0') out.emplace_back(start);
}
