/*
 * The words the library writes into its records in English (a call's direction, a
 * reminder's status, an event's all-day flag, a Safari entry's kind, a message's
 * direction, the standard labels of a contact's numbers and addresses) in the interface
 * language. The library and the records keep the English words; the grids and the
 * reports show them through a DataWords made for the current language, so a column that
 * the kind table marks as holding data words reads the same in every place.
 *
 * A DataWords is a plain value made on the GUI thread: an export takes one along, so its
 * worker never reads the catalogue while a language switch may replace it.
 */
#ifndef KELVANE_DATA_WORDS_H
#define KELVANE_DATA_WORDS_H

#include <wx/string.h>

#include <map>

class DataWords {
  public:
    // No translations: every word stays as it is.
    DataWords();

    // The data words of the catalogue that is in use now. GUI thread only.
    static DataWords ForCurrentLanguage();

    // The translated word; any other text (a name, a number, a custom label) unchanged.
    wxString Translate(const wxString& english) const;
    // A contact's properties as the grid shows them: " [label]value" for each, in order,
    // with the standard labels translated.
    template <class Pairs>
    wxString Properties(const Pairs& properties) const {
        wxString text;
        for (const auto& property : properties) {
            text << " [" << Translate(property.first) << "]" << property.second;
        }
        return text;
    }

  private:
    std::map<wxString, wxString> words_;
};

#endif
