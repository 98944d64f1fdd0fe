#include "picture/picture_copy_option.h"

#include "common/on_off_setting.h"

namespace {

const OnOffSetting kHeicAsJpeg("heic_jpeg.txt");

}  // namespace

wxString PictureCopyOption::FilePath() {
    return kHeicAsJpeg.FilePath();
}

bool PictureCopyOption::GetHeicAsJpeg() {
    return kHeicAsJpeg.Get();
}

void PictureCopyOption::SetHeicAsJpeg(bool on) {
    kHeicAsJpeg.Set(on);
}
