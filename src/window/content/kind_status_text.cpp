/*
 * One sentence per database and status, so that each language words it whole instead of
 * fitting a database's name into a shared sentence.
 */
#include "window/content/kind_status_text.h"

#include <wx/intl.h>

#include "bridge/kind_table.h"
#include "service/service.h"

namespace {

struct DatabaseTexts {
    const char* absent;
    const char* damaged;
    const char* undecrypted;
};

// By content type.
const DatabaseTexts kTexts[KindTable::kCount] = {
    {wxTRANSLATE("This backup holds no call history database."),
     wxTRANSLATE("The call history database in this backup is damaged."),
     wxTRANSLATE("The call history database in this backup could not be decrypted.")},
    {wxTRANSLATE("This backup holds no address book database."),
     wxTRANSLATE("The address book database in this backup is damaged."),
     wxTRANSLATE("The address book database in this backup could not be decrypted.")},
    {wxTRANSLATE("This backup holds no messages database."),
     wxTRANSLATE("The messages database in this backup is damaged."),
     wxTRANSLATE("The messages database in this backup could not be decrypted.")},
    {wxTRANSLATE("This backup holds no messages database."),
     wxTRANSLATE("The messages database in this backup is damaged."),
     wxTRANSLATE("The messages database in this backup could not be decrypted.")},
    {wxTRANSLATE("This backup holds no notes database."),
     wxTRANSLATE("The notes database in this backup is damaged."),
     wxTRANSLATE("The notes database in this backup could not be decrypted.")},
    {wxTRANSLATE("This backup holds no Safari database."),
     wxTRANSLATE("The Safari database in this backup is damaged."),
     wxTRANSLATE("The Safari database in this backup could not be decrypted.")},
    {wxTRANSLATE("This backup holds no calendar database."),
     wxTRANSLATE("The calendar database in this backup is damaged."),
     wxTRANSLATE("The calendar database in this backup could not be decrypted.")},
    {wxTRANSLATE("This backup holds no reminders database."),
     wxTRANSLATE("The reminders database in this backup is damaged."),
     wxTRANSLATE("The reminders database in this backup could not be decrypted.")},
    {wxTRANSLATE("This backup holds no voice memos database."),
     wxTRANSLATE("The voice memos database in this backup is damaged."),
     wxTRANSLATE("The voice memos database in this backup could not be decrypted.")},
    {wxTRANSLATE("This backup holds no photo library database."),
     wxTRANSLATE("The photo library database in this backup is damaged."),
     wxTRANSLATE("The photo library database in this backup could not be decrypted.")},
    {wxTRANSLATE("This backup holds no photo library database."),
     wxTRANSLATE("The photo library database in this backup is damaged."),
     wxTRANSLATE("The photo library database in this backup could not be decrypted.")},
};

static_assert(CT_CALL_HISTORY == 0 && CT_PHOTO == KindTable::kCount - 1,
              "one entry per content type");

}  // namespace

wxString KindStatusText::For(int kind, int status) {
    if (KindTable::Find(kind) == nullptr) return wxString();
    const DatabaseTexts& texts = kTexts[kind];
    const char* text = status == 1   ? texts.absent
                       : status == 2 ? texts.damaged
                       : status == 3 ? texts.undecrypted
                                     : nullptr;
    return text != nullptr ? wxGetTranslation(text) : wxString();
}
