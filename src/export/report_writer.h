/*
 * The two writers of the export's reports: GenerateHtml turns a report template and a list
 * of table rows into one HTML report, and ExportBytes writes a page made in memory under a
 * name that is still free. Paths and texts are UTF-8 byte strings. The template is held in
 * memory whole (a few kilobytes); rows are streamed into the report as they are made, so
 * the size of a report is no limit. File copies are HashedCopy's.
 */
#ifndef KELVANE_REPORT_WRITER_H
#define KELVANE_REPORT_WRITER_H

#include <cstdio>
#include <functional>
#include <string>

class DhArray;

// Writes the rows of a report's table into the DhArray it is given.
typedef std::function<void(DhArray& rows)> ReportRows;

// Writes the report at reportPath: the template's lines, each ending in "\n"; after every
// line holding "<title" the escaped title on a line of its own, after every other line
// holding class="note" the escaped note (nothing for none); after every other line
// holding "<table" the rows that writeRows writes (called once per such line, so the rows
// are made afresh each time and never held; an empty function writes none). An existing
// report of that name is replaced, but only once the new one is complete: returns false
// and leaves the folder as it was when the template cannot be read or the report cannot
// be written.
bool GenerateHtml(const char* templatePath, const char* reportPath, const ReportRows& writeRows,
                  const char* title, const char* note = nullptr);

// Writes bytes to a free variant of targetPath (UTF-8, FileUtil::GetNewFileName), created
// exclusively so that no existing file is ever overwritten, not even by a second export
// running at the same time, and sets created to the path written. 0 on success, -1 when nothing was
// left behind.
int ExportBytes(const std::string& bytes, const char* targetPath, std::string* created);

#endif
