/*
 * The catalogue keeps the data words under their own context, so a label such as "Home"
 * or "Other" is translated as a contact label and never collides with a menu entry or a
 * button of the same English text.
 */
#include "bridge/data_words.h"

#include <wx/intl.h>
#include <wx/translation.h>

#include "common/string_util.h"

namespace {

const char kContext[] = "data word";

// Every English word the library writes into a column that carries data words.
const char* const kWords[] = {
    // Call direction.
    wxTRANSLATE_IN_CONTEXT("data word", "Incoming"),
    wxTRANSLATE_IN_CONTEXT("data word", "Outgoing"),
    wxTRANSLATE_IN_CONTEXT("data word", "Missed"),
    wxTRANSLATE_IN_CONTEXT("data word", "Unknown"),
    // Reminder status and the all-day flag of an event.
    wxTRANSLATE_IN_CONTEXT("data word", "Completed"),
    wxTRANSLATE_IN_CONTEXT("data word", "Uncompleted"),
    wxTRANSLATE_IN_CONTEXT("data word", "YES"),
    wxTRANSLATE_IN_CONTEXT("data word", "NO"),
    // The time zone of a calendar item whose times are clock times wherever one is.
    wxTRANSLATE_IN_CONTEXT("data word", "Floating"),
    // Safari entries.
    wxTRANSLATE_IN_CONTEXT("data word", "history"),
    wxTRANSLATE_IN_CONTEXT("data word", "bookmark"),
    // Message direction.
    wxTRANSLATE_IN_CONTEXT("data word", "Sent"),
    wxTRANSLATE_IN_CONTEXT("data word", "Received"),
    // The standard labels of a contact's numbers, addresses, dates and people.
    wxTRANSLATE_IN_CONTEXT("data word", "Mobile"),
    wxTRANSLATE_IN_CONTEXT("data word", "iPhone"),
    wxTRANSLATE_IN_CONTEXT("data word", "Home"),
    wxTRANSLATE_IN_CONTEXT("data word", "Work"),
    wxTRANSLATE_IN_CONTEXT("data word", "Main"),
    wxTRANSLATE_IN_CONTEXT("data word", "Other"),
    wxTRANSLATE_IN_CONTEXT("data word", "HomeFAX"),
    wxTRANSLATE_IN_CONTEXT("data word", "WorkFAX"),
    wxTRANSLATE_IN_CONTEXT("data word", "OtherFAX"),
    wxTRANSLATE_IN_CONTEXT("data word", "Pager"),
    wxTRANSLATE_IN_CONTEXT("data word", "HomePage"),
    wxTRANSLATE_IN_CONTEXT("data word", "Anniversary"),
    wxTRANSLATE_IN_CONTEXT("data word", "Assistant"),
    wxTRANSLATE_IN_CONTEXT("data word", "Father"),
    wxTRANSLATE_IN_CONTEXT("data word", "Mother"),
    wxTRANSLATE_IN_CONTEXT("data word", "Parent"),
    wxTRANSLATE_IN_CONTEXT("data word", "Brother"),
    wxTRANSLATE_IN_CONTEXT("data word", "Sister"),
    wxTRANSLATE_IN_CONTEXT("data word", "Child"),
    wxTRANSLATE_IN_CONTEXT("data word", "Friend"),
    wxTRANSLATE_IN_CONTEXT("data word", "Spouse"),
    wxTRANSLATE_IN_CONTEXT("data word", "Partner"),
    wxTRANSLATE_IN_CONTEXT("data word", "Manager"),
    wxTRANSLATE_IN_CONTEXT("data word", "School"),
};

}  // namespace

DataWords::DataWords() = default;

DataWords DataWords::ForCurrentLanguage() {
    DataWords words;
    for (const char* english : kWords) {
        const wxString word = StringUtil::FromUtf8(english);
        const wxString translated = wxGetTranslation(word, wxString(), kContext);
        if (translated != word) words.words_.emplace(word, translated);
    }
    return words;
}

wxString DataWords::Translate(const wxString& english) const {
    const auto found = words_.find(english);
    return found != words_.end() ? found->second : english;
}
