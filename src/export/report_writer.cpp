/*
 * Report and copy writing for the export thread. Nothing here touches a window or shared
 * state, so several exports may run at once; the only thing they can share is an output
 * folder, and both writers keep each other's files intact there.
 */
#include "export/report_writer.h"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/quarn_handles.h"
#include "common/file_util.h"
#include "export/dh_array.h"
#include "export/temp_output_file.h"

namespace {

constexpr size_t kChunkSize = 64 * 1024;

bool ReadWholeFile(const char* path, std::string& text) {
    FilePtr in(FileUtil::WXfopen(path, "rb"));
    if (!in) {
        return false;
    }
    std::vector<char> chunk(kChunkSize);
    size_t got;
    while ((got = fread(chunk.data(), 1, chunk.size(), in.get())) > 0) {
        text.append(chunk.data(), got);
    }
    return ferror(in.get()) == 0;
}

bool Contains(std::string_view line, const char* marker) {
    return line.find(marker) != std::string_view::npos;
}

void WriteLine(FILE* out, const char* data, size_t size) {
    fwrite(data, 1, size, out);
    fputc('\n', out);
}

void WriteReport(FILE* out, const std::string& text, const ReportRows& writeRows,
                 const std::string& title, const std::string& note) {
    size_t begin = 0;
    while (begin < text.size()) {
        size_t end = text.find('\n', begin);
        if (end == std::string::npos) {
            end = text.size();
        }
        const std::string_view line(text.data() + begin, end - begin);
        WriteLine(out, line.data(), line.size());
        if (Contains(line, "<title")) {
            WriteLine(out, title.data(), title.size());
        } else if (Contains(line, "class=\"note\"")) {
            WriteLine(out, note.data(), note.size());
        } else if (Contains(line, "<table") && writeRows) {
            DhArray rows(out);
            writeRows(rows);
        }
        begin = end + 1;
    }
}

// Creates a free variant of target exclusively; a name taken meanwhile by another export
// makes it ask again. Null when the folder refuses or no free name is left.
FilePtr CreateFreeTarget(const char* target, std::string& created) {
    std::string previous;
    for (int attempt = 0; attempt < 1000; ++attempt) {
        std::string candidate = FileUtil::GetNewFileName(target);
        if (candidate.empty() || candidate == previous) {
            return nullptr;
        }
        FilePtr out(FileUtil::WXfopen(candidate.c_str(), "wbx"));
        if (out) {
            created = candidate;
            return out;
        }
        if (errno != EEXIST) {
            return nullptr;
        }
        previous = std::move(candidate);
    }
    return nullptr;
}

}  // namespace

bool GenerateHtml(const char* templatePath, const char* reportPath, const ReportRows& writeRows,
                  const char* title, const char* note) {
    std::string text;
    if (!ReadWholeFile(templatePath, text)) {
        return false;
    }
    std::string escapedTitle;
    DhArray::AppendEscaped(escapedTitle, title);
    std::string escapedNote;
    if (note != nullptr) DhArray::AppendEscaped(escapedNote, note);

    std::vector<char> buffer(kChunkSize);  // outlives the stream it buffers
    TempOutputFile report(reportPath);
    if (!report.Open()) {
        return false;
    }
    setvbuf(report.Stream(), buffer.data(), _IOFBF, buffer.size());
    WriteReport(report.Stream(), text, writeRows, escapedTitle, escapedNote);
    return report.Commit();
}

int ExportBytes(const std::string& bytes, const char* targetPath, std::string* created) {
    FilePtr out = CreateFreeTarget(targetPath, *created);
    if (!out) {
        return -1;
    }
    bool ok = fwrite(bytes.data(), 1, bytes.size(), out.get()) == bytes.size();
    // Closed by hand here, because a failed close means the file may be incomplete.
    ok = (fclose(out.release()) == 0) && ok;
    if (!ok) {
        std::remove(created->c_str());
        created->clear();
        return -1;
    }
    return 0;
}
