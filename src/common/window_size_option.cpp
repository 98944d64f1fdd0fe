#include "common/window_size_option.h"

#include <cstdio>
#include <memory>

#include "common/file_util.h"
#include "common/product_info.h"
#include "common/string_util.h"

namespace {

struct FileClose {
    void operator()(FILE* file) const { fclose(file); }
};

// Larger than any screen: a damaged file does not make a window no screen can hold.
const int kLargest = 16384;

}  // namespace

wxString WindowSizeOption::FilePath() {
    return kAppSupportDir + "/window_size.txt";
}

WindowSizeOption::Stored WindowSizeOption::Load() {
    Stored stored;
    stored.size = wxDefaultSize;
    if (kAppSupportDir.empty()) return stored;
    std::unique_ptr<FILE, FileClose> file(
        FileUtil::WXfopen(StringUtil::ToUtf8(FilePath()).c_str(), "rb"));
    int width = 0, height = 0, maximised = 0;
    if (file && fscanf(file.get(), "%d %d %d", &width, &height, &maximised) == 3 && width > 0 &&
        height > 0 && width <= kLargest && height <= kLargest) {
        stored.size = wxSize(width, height);
        stored.maximised = maximised == 1;
    }
    return stored;
}

void WindowSizeOption::Save(const wxSize& size, bool maximised) {
    if (kAppSupportDir.empty()) return;
    std::unique_ptr<FILE, FileClose> file(
        FileUtil::WXfopen(StringUtil::ToUtf8(FilePath()).c_str(), "wb"));
    if (file) fprintf(file.get(), "%d %d %d\n", size.x, size.y, maximised ? 1 : 0);
}
