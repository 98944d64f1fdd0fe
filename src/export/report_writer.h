/*
 * The two writers of the export: GenerateHtml turns a report template and a list of table
 * rows into one HTML report, and ExportFile copies one media file out of a backup under a
 * name that is still free. Paths and texts are UTF-8 byte strings. The template is held in
 * memory whole (a few kilobytes); rows are streamed into the report as they are made and
 * files are copied in 64 KiB chunks, so the size of a report or a file is no limit.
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

// Copies sourcePath to a free variant of targetPath (FileUtil::GetNewFileName), created
// exclusively so that no existing file is ever overwritten, not even by a second export
// running at the same time. Returns 0 when the whole file was copied; -1 when the source
// cannot be read or is no regular file (a link or a FIFO in its place), no free target can
// be created, or a read or write fails (a partial copy is removed).
int ExportFile(const char* sourcePath, const char* targetPath);
// The same from a stream open for reading (a protected backup's plaintext).
int ExportStream(FILE* in, const char* targetPath);

// Writes bytes to a free variant of targetPath (UTF-8) as ExportFile does and sets created
// to the path written. 0 on success, -1 when nothing was left behind.
int ExportBytes(const std::string& bytes, const char* targetPath, std::string* created);

#endif
