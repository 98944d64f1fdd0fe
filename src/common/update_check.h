/*
 * The pieces of the update check: libcurl's write callback, the parsing of the published
 * update description (an XML document whose elements name products and their versions in
 * attribute pairs), the version order, and the answer event. The download itself is
 * DomainOption::DoCheckUpdate. Everything but the event's delivery runs on the worker.
 */
#ifndef KELVANE_UPDATE_CHECK_H
#define KELVANE_UPDATE_CHECK_H

#include <wx/event.h>
#include <wx/string.h>

#include <cstddef>
#include <string>

class WXDLLIMPEXP_FWD_XML wxXmlDocument;

// The answer of one check: a command event with id 0 whose string is the published
// version, or empty when the check failed.
wxDECLARE_EVENT(wxEVT_CHECK_FOR_UPDATE, wxCommandEvent);

// A TaskThread run function: data is a DomainOption, which it checks with.
void AsyncCheckUpdate(void* data);

// libcurl write callback; buffer is the std::string that collects the body. Returns the
// bytes taken, 0 (abort) without a buffer.
size_t WriteToBuffer(void* data, size_t size, size_t count, void* buffer);

// Queues the answer for body (null: the transfer failed) to target, or, when target is
// null, to the application object, which hands it to its top-level window. The event is
// dropped when there is no application.
void DoGetVersionNoForUpdate(const std::string* body, wxEvtHandler* target = nullptr);

// The published version of this product in the description, or empty when the body is
// empty, not XML, or does not name the product.
wxString CreateXmlFromInputStream(const std::string* body);

// For each child of the root in order: the value of the attribute after the first one
// whose value equals title exactly; the last matching child wins. Empty when none does.
wxString GetVersionNo(const wxXmlDocument* document, const wxString& title);

// Negative when a is older than b, 0 when equal, positive when newer. Dotted components
// compare as integers (1.0.9 < 1.0.10); a missing component counts as 0.
int CompareVersion(const wxString& a, const wxString& b);

#endif
