#include "common/on_off_setting.h"

#include <cstdio>
#include <memory>

#include "common/file_util.h"
#include "common/product_info.h"
#include "common/string_util.h"

namespace {

struct FileClose {
    void operator()(FILE* file) const { fclose(file); }
};

}  // namespace

wxString OnOffSetting::FilePath() const {
    // Without a per-user folder there is no file: never a name at the root.
    return kAppSupportDir.empty() ? wxString() : kAppSupportDir + "/" + fileName_;
}

bool OnOffSetting::Get() const {
    if (FilePath().empty()) return false;
    std::unique_ptr<FILE, FileClose> file(
        FileUtil::WXfopen(StringUtil::ToUtf8(FilePath()).c_str(), "rb"));
    return file && fgetc(file.get()) == '1';
}

void OnOffSetting::Set(bool on) const {
    if (FilePath().empty()) return;
    std::unique_ptr<FILE, FileClose> file(
        FileUtil::WXfopen(StringUtil::ToUtf8(FilePath()).c_str(), "wb"));
    if (file) fputc(on ? '1' : '0', file.get());
}
