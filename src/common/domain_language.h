/*
 * The stored interface language: one decimal language code in language.txt inside the
 * per-user folder, and the seven languages the program offers. Codes are the program's
 * own stable numbers (those of the language table below); ToWxLanguage maps them to the
 * running wxWidgets release's wxLanguage values.
 */
#ifndef KELVANE_DOMAIN_LANGUAGE_H
#define KELVANE_DOMAIN_LANGUAGE_H

#include <cstddef>

struct OfferedLanguage {
    int code;           // stored in language.txt and used as the menu command id
    const char* label;  // the language's own name, UTF-8, never translated
};

class DomainLanguage {
  public:
    static constexpr int kEnglish = 58;

    // The stored code. Creates language.txt holding the English code when it is missing.
    // An unreadable file or one without leading digits gives 0 (the system's language);
    // the value is not checked against the offered codes.
    static int GetDefaultLanguage();
    // Replaces the stored code; a failed write is silent.
    static void SetDefaultLanguage(int code);
    // The seven offered languages in menu order; count receives 7.
    static const OfferedLanguage* GetOfferedLanguages(size_t* count);
    // The wxLanguage value for a stored code; wxLANGUAGE_DEFAULT for 0 and for any code
    // that is not offered.
    static int ToWxLanguage(int code);
};

#endif
