// Report rows, the template-driven report writer and the file copy of the export, on real
// files in a temporary folder.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "export/dh_array.h"
#include "export/hashed_copy.h"
#include "export/report_writer.h"
#include "fixture/backup_builder.h"
#include "fixture/unprivileged_run.h"

namespace {

using fixture::ReadFile;
using fixture::TempDir;

// Writes a file, creating its folder first.
bool WriteFile(const std::string& path, const std::string& bytes) {
    return fixture::MakeDirs(path.substr(0, path.rfind('/'))) && fixture::WriteFile(path, bytes);
}

bool Exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t begin = 0;
    while (begin < text.size()) {
        size_t end = text.find('\n', begin);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(begin, end - begin));
        begin = end + 1;
    }
    return lines;
}

// Entries of a folder other than "." and "..".
std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return names;
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
    return names;
}

// Limits the size of files this process may write, to stand in for a full disk.
class ScopedFileSizeLimit {
  public:
    explicit ScopedFileSizeLimit(rlim_t bytes) {
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit limit = previous_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~ScopedFileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }

  private:
    rlimit previous_;
    void (*previousHandler_)(int);
};
}  // namespace

TEST(DhArray, RowsAreTagsRunTogetherWithEscapedCellsOneLineEach) {
    char* text = nullptr;
    size_t size = 0;
    FILE* out = open_memstream(&text, &size);
    ASSERT_NE(out, nullptr);
    DhArray rows(out);
    rows.AddRow(true, 2, "ID", "Name");
    rows.AddRow(false, 3, "1", "", "x");
    rows.AddRow(false, 1, "<b>bold</b> & \"quoted\" 'single' ü");
    rows.AddRow(false, 0);
    rows.AddRow(true, -1);
    // A cell far larger than the writer's piece buffer, with references across its seams.
    rows.AddCells(false, {std::string(40000, '<') + "end"});
    fclose(out);
    const std::vector<std::string> lines = Lines(std::string(text, size));
    free(text);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "<tr><th>ID</th><th>Name</th></tr>");
    EXPECT_EQ(lines[1], "<tr><td>1</td><td></td><td>x</td></tr>");
    EXPECT_EQ(lines[2],
              "<tr><td>&lt;b&gt;bold&lt;/b&gt; &amp; &quot;quoted&quot; 'single' ü</td></tr>");
    std::string big = "<tr><td>";
    for (int i = 0; i < 40000; ++i) big += "&lt;";
    EXPECT_EQ(lines[3], big + "end</td></tr>");
}

TEST(GenerateHtml, TitleAndRowsFollowTheirMarkerLines) {
    struct Case {
        const char* name;
        std::string templ;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"five-line template",
         "<head>\n<title>\n</title>\n<table border=\"1\">\n</table>\n",
         {"<head>", "<title>", "A&amp;B", "</title>", "<table border=\"1\">", "<tr><th>H</th></tr>",
          "<tr><td>1</td></tr>", "</table>"}},
        {"upper-case title tag gets nothing", "<TITLE>\n</TITLE>\n", {"<TITLE>", "</TITLE>"}},
        {"no final line break",
         "<p>\n<table>",
         {"<p>", "<table>", "<tr><th>H</th></tr>", "<tr><td>1</td></tr>"}},
        {"title and table on one line: title only",
         "<title><table>\nend\n",
         {"<title><table>", "A&amp;B", "end"}},
        {"two tables repeat the rows, carriage returns stay",
         "<table>\r\n<table>\n",
         {"<table>\r", "<tr><th>H</th></tr>", "<tr><td>1</td></tr>", "<table>",
          "<tr><th>H</th></tr>", "<tr><td>1</td></tr>"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir tmp;
        ASSERT_TRUE(WriteFile(tmp.Path("t.html"), c.templ));
        const std::string report = tmp.Path("r.html");
        EXPECT_TRUE(GenerateHtml(
            tmp.Path("t.html").c_str(), report.c_str(),
            [](DhArray& rows) {
                rows.AddRow(true, 1, "H");
                rows.AddRow(false, 1, "1");
            },
            "A&B"));
        const std::string text = ReadFile(report);
        EXPECT_EQ(text.back(), '\n');
        EXPECT_EQ(Lines(text), c.expected);
    }
}

TEST(GenerateHtml, EmptyRowListInsertsNothing) {
    TempDir tmp;
    ASSERT_TRUE(WriteFile(tmp.Path("t.html"), "<table>\n</table>\n"));
    ASSERT_TRUE(GenerateHtml(tmp.Path("t.html").c_str(), tmp.Path("r.html").c_str(), {}, "x"));
    EXPECT_EQ(ReadFile(tmp.Path("r.html")), "<table>\n</table>\n");
}

TEST(GenerateHtml, ReplacesAnEarlierReportAndLeavesNoTemporaryFile) {
    TempDir tmp;
    ASSERT_TRUE(WriteFile(tmp.Path("t.html"), "<table>\n"));
    ASSERT_TRUE(WriteFile(tmp.Path("out/r.html"), "earlier report"));
    ASSERT_TRUE(GenerateHtml(
        tmp.Path("t.html").c_str(), tmp.Path("out/r.html").c_str(),
        [](DhArray& rows) { rows.AddRow(false, 1, "new"); }, "t"));
    EXPECT_EQ(ReadFile(tmp.Path("out/r.html")), "<table>\n<tr><td>new</td></tr>\n");
    EXPECT_EQ(Entries(tmp.Path("out")), std::vector<std::string>{"r.html"});
}

TEST(GenerateHtml, FailuresLeaveTheEarlierReportAlone) {
    TempDir tmp;
    ASSERT_TRUE(WriteFile(tmp.Path("t.html"), "<table>\n"));
    ASSERT_TRUE(WriteFile(tmp.Path("out/r.html"), "earlier report"));
    const std::string report = tmp.Path("out/r.html");

    EXPECT_FALSE(GenerateHtml(tmp.Path("missing.html").c_str(), report.c_str(), {}, "t"));
    EXPECT_FALSE(
        GenerateHtml(tmp.Path("t.html").c_str(), tmp.Path("nofolder/r.html").c_str(), {}, "t"));
    EXPECT_FALSE(Exists(tmp.Path("nofolder")));
    {
        // A disk that fills up half-way through the rows.
        ScopedFileSizeLimit limit(4096);
        const auto rows = [](DhArray& rows) {
            for (int i = 0; i < 1000; ++i) rows.AddRow(false, 1, "a row that fills the disk");
        };
        EXPECT_FALSE(GenerateHtml(tmp.Path("t.html").c_str(), report.c_str(), rows, "t"));
    }
    EXPECT_EQ(ReadFile(report), "earlier report");
    EXPECT_EQ(Entries(tmp.Path("out")), std::vector<std::string>{"r.html"});
}

// Root writes into read-only folders: the check runs as an unprivileged user.
TEST(GenerateHtml, ReadOnlyFolderGetsNoReport) {
    TempDir tmp;
    ASSERT_TRUE(WriteFile(tmp.Path("t.html"), "<table>\n"));
    ASSERT_TRUE(fixture::MakeDirs(tmp.Path("ro")));
    const fixture::UnprivilegedResult result = fixture::RunUnprivileged(tmp.path(), [&] {
        if (chmod(tmp.Path("ro").c_str(), 0555) != 0) return false;
        return !GenerateHtml(tmp.Path("t.html").c_str(), tmp.Path("ro/r.html").c_str(), {}, "t") &&
               Entries(tmp.Path("ro")).empty();
    });
    if (result == fixture::UnprivilegedResult::NoUser) GTEST_SKIP() << "no unprivileged user";
    EXPECT_EQ(result, fixture::UnprivilegedResult::Passed)
        << "a report was written into a read-only folder";
}

TEST(HashedCopy, CopiesBesideAnExistingFileAndOnlyOnce) {
    TempDir tmp;
    std::string bytes;
    for (int i = 0; i < 300000; ++i) bytes += static_cast<char>(i * 7);
    ASSERT_TRUE(WriteFile(tmp.Path("src/IMG_0001.JPG"), bytes));
    ASSERT_TRUE(WriteFile(tmp.Path("out/IMG_0001.JPG"), "the user's own file"));
    const int out = open(tmp.Path("out").c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(out, 0);

    HashedCopy copy;
    EXPECT_EQ(copy.Copy(tmp.Path("src/IMG_0001.JPG"), out, {"IMG_0001.JPG"}, 0),
              HashedCopy::kCopied);
    EXPECT_EQ(copy.name(), "IMG_0001(1).JPG");
    EXPECT_EQ(copy.size(), bytes.size());
    // The same bytes again: they are there already.
    EXPECT_EQ(copy.Copy(tmp.Path("src/IMG_0001.JPG"), out, {"IMG_0001.JPG"}, 0),
              HashedCopy::kAlreadyThere);
    EXPECT_EQ(copy.name(), "IMG_0001(1).JPG");
    close(out);
    EXPECT_EQ(ReadFile(tmp.Path("out/IMG_0001.JPG")), "the user's own file");
    EXPECT_EQ(ReadFile(tmp.Path("out/IMG_0001(1).JPG")), bytes);
    EXPECT_EQ(Entries(tmp.Path("out")),
              (std::vector<std::string>{"IMG_0001(1).JPG", "IMG_0001.JPG"}));
}

TEST(HashedCopy, FailedCopiesLeaveNoFile) {
    TempDir tmp;
    ASSERT_TRUE(WriteFile(tmp.Path("src/a.jpg"), std::string(100000, 'a')));
    ASSERT_TRUE(fixture::MakeDirs(tmp.Path("out")));
    const int out = open(tmp.Path("out").c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(out, 0);

    HashedCopy copy;
    EXPECT_EQ(copy.Copy(tmp.Path("src/none.jpg"), out, {"none.jpg"}, 0),
              HashedCopy::kSourceMissing);
    EXPECT_EQ(copy.Copy(tmp.Path("src"), out, {"folder.jpg"}, 0), HashedCopy::kSourceMissing);
    EXPECT_EQ(copy.Copy(tmp.Path("src/a.jpg"), -1, {"a.jpg"}, 0), HashedCopy::kWriteFailed);
    {
        ScopedFileSizeLimit limit(4096);
        EXPECT_EQ(copy.Copy(tmp.Path("src/a.jpg"), out, {"a.jpg"}, 0), HashedCopy::kWriteFailed);
    }
    close(out);
    EXPECT_TRUE(Entries(tmp.Path("out")).empty());
}
