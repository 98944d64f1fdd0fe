// Every text the program passes through the translation catalogue must be translated in
// each of the six shipped languages. The texts are extracted from the program's sources at
// test time with xgettext (so a text added anywhere under src/ is checked at once) and
// looked up in the compiled catalogues the build staged; wxWidgets' own catalogue search
// must find those under the language folder names it uses.
// A failure names the text, where it is used and which languages lack it.

#include <gtest/gtest.h>
#include <unistd.h>
#include <wx/arrstr.h>
#include <wx/intl.h>
#include <wx/translation.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Language {
    const char* folder;
    wxLanguage language;
};

const Language kLanguages[] = {
    {"zh_CN", wxLANGUAGE_CHINESE_SIMPLIFIED},
    {"zh_TW", wxLANGUAGE_CHINESE_TRADITIONAL},
    {"de", wxLANGUAGE_GERMAN},
    {"fr", wxLANGUAGE_FRENCH},
    {"it", wxLANGUAGE_ITALIAN},
    {"ja", wxLANGUAGE_JAPANESE},
};

// One text of the program's sources, as xgettext extracted it.
struct SourceText {
    std::string context;
    std::string id;
    std::string plural;
    std::vector<std::string> uses;  // "src/...:line"
};

// The source tree as the build saw it (__FILE__ may be relative to the build folder when a
// compiler cache rewrites paths).
fs::path ProjectRoot() {
    return fs::path(KELVANE_SOURCE_DIR);
}

std::string Unquote(const std::string& line) {
    const size_t open = line.find('"');
    const size_t close = line.rfind('"');
    std::string text;
    if (open == std::string::npos || close <= open) return text;
    for (size_t i = open + 1; i < close; ++i) {
        if (line[i] != '\\' || i + 1 >= close) {
            text += line[i];
            continue;
        }
        const char escaped = line[++i];
        text += escaped == 'n' ? '\n' : escaped == 't' ? '\t' : escaped;
    }
    return text;
}

// Reads the entries of a .pot file (the header entry, with an empty id, is left out).
std::vector<SourceText> ParsePot(const fs::path& pot) {
    std::vector<SourceText> texts;
    std::ifstream in(pot);
    SourceText entry;
    std::string* field = nullptr;
    auto finish = [&] {
        if (!entry.id.empty()) texts.push_back(entry);
        entry = SourceText();
        field = nullptr;
    };
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty()) {
            finish();
        } else if (line.rfind("#:", 0) == 0) {
            std::istringstream refs(line.substr(2));
            std::string ref;
            while (refs >> ref) entry.uses.push_back(ref);
        } else if (line.rfind("msgctxt ", 0) == 0) {
            field = &entry.context;
            *field = Unquote(line);
        } else if (line.rfind("msgid_plural ", 0) == 0) {
            field = &entry.plural;
            *field = Unquote(line);
        } else if (line.rfind("msgid ", 0) == 0) {
            field = &entry.id;
            *field = Unquote(line);
        } else if (line.rfind("msgstr", 0) == 0) {
            field = nullptr;
        } else if (line[0] == '"' && field != nullptr) {
            *field += Unquote(line);
        }
    }
    finish();
    return texts;
}

// Runs xgettext over every source file under src/; false (with the reason) when it fails.
bool ExtractSourceTexts(const fs::path& work, std::vector<SourceText>* texts, std::string* why) {
    const fs::path root = ProjectRoot();
    const fs::path list = work / "files.txt";
    {
        std::ofstream files(list);
        for (const auto& item : fs::recursive_directory_iterator(root / "src")) {
            const std::string ext = item.path().extension().string();
            if (item.is_regular_file() && (ext == ".cpp" || ext == ".h"))
                files << fs::relative(item.path(), root).string() << "\n";
        }
    }
    const fs::path pot = work / "program.pot";
    const fs::path log = work / "xgettext.log";
    const std::string command =
        "xgettext --language=C++ --from-code=UTF-8 --force-po --no-wrap"
        " --keyword=_ --keyword=wxTRANSLATE --keyword=wxGetTranslation:1"
        " --keyword=wxPLURAL:1,2 --keyword=wxGETTEXT_IN_CONTEXT:1c,2"
        " --keyword=wxTRANSLATE_IN_CONTEXT:1c,2 --keyword=wxGETTEXT_IN_CONTEXT_PLURAL:1c,2,3"
        " --directory='" +
        root.string() + "' --files-from='" + list.string() + "' --output='" + pot.string() +
        "' 2>'" + log.string() + "'";
    if (std::system(command.c_str()) != 0) {
        std::ifstream in(log);
        *why = "xgettext failed: " + std::string(std::istreambuf_iterator<char>(in), {});
        return false;
    }
    *texts = ParsePot(pot);
    return true;
}

// The printf conversions of a text in order ("%s", "%d", "%.1f", ...), "%%" left out.
std::vector<std::string> Conversions(const std::string& text) {
    std::vector<std::string> found;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') continue;
        if (i + 1 < text.size() && text[i + 1] == '%') {
            ++i;
            continue;
        }
        size_t end = i + 1;
        while (end < text.size() &&
               std::string("0123456789.-+ #lhz").find(text[end]) != std::string::npos)
            ++end;
        if (end < text.size()) found.push_back(text.substr(i, end - i + 1));
        i = end;
    }
    return found;
}

fs::path CataloguePath(const char* prefix, const Language& language) {
    return fs::path(KELVANE_STAGE_DIR) / prefix / language.folder / "LC_MESSAGES" / "language.mo";
}

// Hands wxWidgets one given catalogue file, whatever language it asks for.
class OneFileLoader : public wxTranslationsLoader {
  public:
    explicit OneFileLoader(const fs::path& path) : path_(path) {}
    wxMsgCatalog* LoadCatalog(const wxString& domain, const wxString&) override {
        return fs::exists(path_) ? wxMsgCatalog::CreateFromFile(path_.string(), domain) : nullptr;
    }
    wxArrayString GetAvailableTranslations(const wxString&) const override {
        return wxArrayString();
    }

  private:
    fs::path path_;
};

// In a child process (the search prefix is process-wide): exits with 0 when wxWidgets'
// own catalogue search finds every language's catalogue under the stage's Language folder.
[[noreturn]] void FindEveryCatalogueLikeTheProgram() {
    wxFileTranslationsLoader::AddCatalogLookupPathPrefix(wxString(KELVANE_STAGE_DIR) + "/Language");
    int failed = 0;
    for (const Language& language : kLanguages) {
        wxTranslations translations;
        translations.SetLanguage(language.language);
        translations.AddCatalog("language");
        if (!translations.IsLoaded("language")) {
            std::fprintf(stderr, "not found: %s\n", language.folder);
            ++failed;
        }
    }
    std::_Exit(failed);
}

class Translations : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        work_ = new fs::path(fs::temp_directory_path() /
                             ("kelvane-translations-" + std::to_string(::getpid())));
        fs::create_directories(*work_);
        texts_ = new std::vector<SourceText>;
        why_ = new std::string;
        extracted_ = ExtractSourceTexts(*work_, texts_, why_);
    }
    static void TearDownTestSuite() {
        std::error_code ignored;
        fs::remove_all(*work_, ignored);
        delete work_;
        delete texts_;
        delete why_;
    }

    // The staged catalogue of one language (not loaded when it cannot be read). Read
    // through a loader of its own, so the tests leave wxWidgets' process-wide catalogue
    // search alone.
    static std::unique_ptr<wxTranslations> Load(const Language& language) {
        std::unique_ptr<wxTranslations> translations(new wxTranslations);
        translations->SetLoader(new OneFileLoader(CataloguePath("Language", language)));
        translations->SetLanguage(language.language);
        translations->AddCatalog("language");
        return translations;
    }

    static fs::path* work_;
    static std::vector<SourceText>* texts_;
    static std::string* why_;
    static bool extracted_;
};

fs::path* Translations::work_ = nullptr;
std::vector<SourceText>* Translations::texts_ = nullptr;
std::string* Translations::why_ = nullptr;
bool Translations::extracted_ = false;

std::string Uses(const SourceText& text) {
    std::string uses;
    for (const std::string& use : text.uses) uses += (uses.empty() ? "" : ", ") + use;
    return uses;
}

}  // namespace

TEST_F(Translations, EveryLanguageFolderHoldsALoadableCatalogue) {
    for (const Language& language : kLanguages) {
        SCOPED_TRACE(language.folder);
        // wxWidgets looks a language up under its canonical name, then under the part
        // before "_".
        const std::string canonical =
            wxLocale::GetLanguageCanonicalName(language.language).utf8_string();
        EXPECT_TRUE(canonical == language.folder ||
                    canonical.substr(0, canonical.find('_')) == language.folder)
            << "wxWidgets calls the language " << canonical;
        const fs::path mo = CataloguePath("Language", language);
        ASSERT_TRUE(fs::exists(mo)) << mo << " was not built";
        EXPECT_TRUE(Load(language)->IsLoaded("language")) << mo << " does not load";
        // The start-up locale reads the copy under Themes/: it must be the same catalogue.
        const fs::path themes = CataloguePath("Themes", language);
        ASSERT_TRUE(fs::exists(themes)) << themes << " was not built";
        std::ifstream a(mo, std::ios::binary), b(themes, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(a), {}),
                  std::string(std::istreambuf_iterator<char>(b), {}));
    }
}

TEST(TranslationsDeathTest, WxWidgetsFindsEveryCatalogueInTheLanguageFolder) {
    EXPECT_EXIT(FindEveryCatalogueLikeTheProgram(), ::testing::ExitedWithCode(0), "");
}

TEST_F(Translations, EverySourceTextIsTranslatedInEveryLanguage) {
    ASSERT_TRUE(extracted_) << *why_;
    ASSERT_FALSE(texts_->empty()) << "xgettext found no translatable text under src/";
    std::map<std::string, std::string> missing;  // text -> "uses: languages"
    for (const Language& language : kLanguages) {
        std::unique_ptr<wxTranslations> translations = Load(language);
        ASSERT_TRUE(translations->IsLoaded("language")) << language.folder;
        for (const SourceText& text : *texts_) {
            const wxString id = wxString::FromUTF8(text.id.c_str());
            const wxString context = wxString::FromUTF8(text.context.c_str());
            const wxString* translated =
                text.plural.empty() ? translations->GetTranslatedString(id, "language", context)
                                    : translations->GetTranslatedString(id, 1, "language", context);
            if (translated != nullptr && !translated->empty()) continue;
            std::string& entry = missing[text.id];
            if (entry.empty()) entry = "  (used at " + Uses(text) + ") missing in:";
            entry += std::string(" ") + language.folder;
        }
    }
    std::string report;
    for (const auto& item : missing) report += "\n\"" + item.first + "\"" + item.second;
    EXPECT_TRUE(missing.empty())
        << missing.size()
        << " source text(s) lack a translation; add them to resources/Language/<lang>.po:"
        << report;
}

// A translation with other printf conversions than its source would make Format() read the
// wrong arguments; a report name that names another folder would write outside the chosen
// one.
TEST_F(Translations, TranslationsKeepConversionsAndReportNamesStayInTheirFolder) {
    ASSERT_TRUE(extracted_) << *why_;
    for (const Language& language : kLanguages) {
        SCOPED_TRACE(language.folder);
        std::unique_ptr<wxTranslations> translations = Load(language);
        ASSERT_TRUE(translations->IsLoaded("language"));
        for (const SourceText& text : *texts_) {
            const wxString* translated =
                translations->GetTranslatedString(wxString::FromUTF8(text.id.c_str()), "language",
                                                  wxString::FromUTF8(text.context.c_str()));
            if (translated == nullptr) continue;
            const std::string utf8 = translated->utf8_string();
            EXPECT_EQ(Conversions(utf8), Conversions(text.id))
                << "\"" << text.id << "\" -> \"" << utf8 << "\"";
            if (text.id[0] == '/' && text.id.size() > 5 &&
                text.id.compare(text.id.size() - 5, 5, ".html") == 0) {
                EXPECT_EQ(utf8.rfind('/'), 0u) << "\"" << text.id << "\" -> \"" << utf8 << "\"";
                EXPECT_NE(utf8.find(".html"), std::string::npos) << utf8;
            }
        }
    }
}
