// The JPEG copy of recovered HEIC pictures: written beside the unchanged HEIC only when the
// order asks for it, upright and at full size, equal to libheif's own decode of the
// picture within JPEG's loss, with the EXIF date kept as the file's time and the EXIF
// orientation set to upright.

#include <gtest/gtest.h>
#include <libexif/exif-data.h>
#include <libheif/heif.h>
#include <sys/stat.h>
#include <turbojpeg.h>
#include <wx/event.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <string>
#include <vector>

#include "bridge/dh_thread_event.h"
#include "bridge/photo.h"
#include "bridge/task_thread.h"
#include "export/domain_export.h"
#include "export/export_obj.h"
#include "export/export_result.h"
#include "fixture/backup_builder.h"
#include "fixture/camera_files.h"
#include "picture/exif_orientation.h"
#include "service/service.h"

namespace {

using fixture::CameraFiles;

struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;
};

// libheif's decode of the file, with its transformations, independent of the program.
Pixels ReferenceDecode(const std::string& path) {
    Pixels pixels;
    heif_context* context = heif_context_alloc();
    heif_image_handle* handle = nullptr;
    heif_image* image = nullptr;
    if (heif_context_read_from_file(context, path.c_str(), nullptr).code == heif_error_Ok &&
        heif_context_get_primary_image_handle(context, &handle).code == heif_error_Ok &&
        heif_decode_image(handle, &image, heif_colorspace_RGB, heif_chroma_interleaved_RGB, nullptr)
                .code == heif_error_Ok) {
        int stride = 0;
        const uint8_t* plane =
            heif_image_get_plane_readonly(image, heif_channel_interleaved, &stride);
        pixels.width = heif_image_get_width(image, heif_channel_interleaved);
        pixels.height = heif_image_get_height(image, heif_channel_interleaved);
        for (int y = 0; y < pixels.height; ++y)
            pixels.rgb.insert(pixels.rgb.end(), plane + y * stride,
                              plane + y * stride + pixels.width * 3);
    }
    if (image != nullptr) heif_image_release(image);
    if (handle != nullptr) heif_image_handle_release(handle);
    heif_context_free(context);
    return pixels;
}

Pixels DecodeJpeg(const std::string& bytes) {
    Pixels pixels;
    tjhandle handle = tjInitDecompress();
    int subsampling = 0;
    int colourspace = 0;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    if (tjDecompressHeader3(handle, data, bytes.size(), &pixels.width, &pixels.height, &subsampling,
                            &colourspace) == 0) {
        pixels.rgb.resize(static_cast<size_t>(pixels.width) * pixels.height * 3);
        tjDecompress2(handle, data, bytes.size(), pixels.rgb.data(), pixels.width, 0, pixels.height,
                      TJPF_RGB, 0);
    }
    tjDestroy(handle);
    return pixels;
}

double MeanDifference(const Pixels& a, const Pixels& b) {
    double sum = 0;
    for (size_t i = 0; i < a.rgb.size(); ++i) sum += std::abs(a.rgb[i] - b.rgb[i]);
    return sum / a.rgb.size();
}

class QuietHandler : public wxEvtHandler {
  public:
    void QueueEvent(wxEvent* event) override {
        if (auto* carrier = dynamic_cast<DhThreadEvent*>(event))
            delete static_cast<ExportResult*>(carrier->payload);
        delete event;
    }
};

// Keeps the result of an export run on its own thread and wakes the test when it is there.
class ResultWaiter : public wxEvtHandler {
  public:
    void QueueEvent(wxEvent* event) override {
        if (auto* carrier = dynamic_cast<DhThreadEvent*>(event)) {
            std::lock_guard<std::mutex> lock(mutex_);
            result_.reset(static_cast<ExportResult*>(carrier->payload));
            done_.notify_all();
        }
        delete event;
    }
    const ExportResult* Wait() {
        std::unique_lock<std::mutex> lock(mutex_);
        done_.wait_for(lock, std::chrono::seconds(60), [this] { return result_ != nullptr; });
        return result_.get();
    }

  private:
    std::mutex mutex_;
    std::condition_variable done_;
    std::unique_ptr<ExportResult> result_;
};

struct Pictures {
    ~Pictures() {
        for (VqBase* picture : list) delete picture;
    }
    void Add(const std::string& path, const char* name) {
        Photo* photo = new Photo;
        photo->path = wxString::FromUTF8(path);
        photo->fileName = name;
        list.push_back(photo);
    }
    RecordList list;
};

ExportObj* PictureOrder(Pictures& pictures, const std::string& folder) {
    ExportObj* order = new ExportObj;
    order->records = &pictures.list;
    order->kind = CT_CAMERA_ROLL;
    for (size_t i = 0; i < pictures.list.size(); ++i)
        order->selection.push_back(static_cast<int32_t>(i));
    order->outputFolder = wxString::FromUTF8(folder);
    order->heicAsJpeg = true;
    return order;
}

}  // namespace

TEST(HeicJpegCopy, RecoveredHeicGetsAnUprightJpegEqualToTheReferenceDecode) {
    fixture::TempDir tmp;
    const fixture::RgbPicture upright = CameraFiles::CornerMarked(640, 480);
    const std::string heic =
        CameraFiles::Heic(CameraFiles::Stored(upright, 6), 6, 160, "2025:03:02 09:15:30", 90);
    ASSERT_FALSE(heic.empty());
    ASSERT_TRUE(fixture::WriteFile(tmp.Path("heic"), heic));
    ASSERT_TRUE(fixture::WriteFile(tmp.Path("jpeg"), CameraFiles::Jpeg(upright, 1, 160)));
    ASSERT_TRUE(fixture::MakeDirs(tmp.Path("out")));
    ASSERT_TRUE(fixture::MakeDirs(tmp.Path("plain")));

    RecordList pictures;
    const std::pair<const char*, const char*> files[] = {
        {"heic", "Media/DCIM/100APPLE/IMG_0007.HEIC"},
        {"jpeg", "Media/DCIM/100APPLE/IMG_0008.JPG"}};
    for (const auto& [path, name] : files) {
        Photo* photo = new Photo;
        photo->path = wxString::FromUTF8(tmp.Path(path));
        photo->fileName = name;
        pictures.push_back(photo);
    }
    QuietHandler handler;
    for (bool copy : {true, false}) {
        ExportObj* order = new ExportObj;
        order->handler = &handler;
        order->records = &pictures;
        order->kind = CT_CAMERA_ROLL;
        order->selection = {0, 1};
        order->outputFolder = wxString::FromUTF8(tmp.Path(copy ? "out" : "plain"));
        order->heicAsJpeg = copy;
        DomainExport::ExportData(order);
    }
    EXPECT_EQ(fixture::ReadFile(tmp.Path("out/IMG_0007.HEIC")), heic);
    EXPECT_EQ(fixture::ReadFile(tmp.Path("plain/IMG_0007.jpg")), "");
    EXPECT_EQ(fixture::ReadFile(tmp.Path("out/IMG_0008.jpg")), "");

    const std::string copy = fixture::ReadFile(tmp.Path("out/IMG_0007.jpg"));
    const Pixels reference = ReferenceDecode(tmp.Path("heic"));
    const Pixels decoded = DecodeJpeg(copy);
    ASSERT_EQ(reference.width, 640);
    ASSERT_EQ(reference.height, 480);
    EXPECT_EQ(decoded.width, reference.width);
    EXPECT_EQ(decoded.height, reference.height);
    ASSERT_EQ(decoded.rgb.size(), reference.rgb.size());
    EXPECT_LT(MeanDifference(decoded, reference), 2.5);

    // The EXIF block says upright now and keeps the time taken, which the file carries too.
    ASSERT_GT(copy.size(), 12u);
    ASSERT_EQ(copy.substr(2, 2), "\xFF\xE1");
    const size_t length =
        (static_cast<unsigned char>(copy[4]) << 8) | static_cast<unsigned char>(copy[5]);
    const std::string exif = copy.substr(6, length - 2);
    EXPECT_EQ(
        ExifOrientation::Read(reinterpret_cast<const unsigned char*>(exif.data()), exif.size()), 1);
    EXPECT_NE(exif.find("2025:03:02 09:15:30"), std::string::npos);
    struct stat info = {};
    ASSERT_EQ(stat(tmp.Path("out/IMG_0007.jpg").c_str(), &info), 0);
    struct tm taken = {};
    taken.tm_year = 125;
    taken.tm_mon = 2;
    taken.tm_mday = 2;
    taken.tm_hour = 9;
    taken.tm_min = 15;
    taken.tm_sec = 30;
    taken.tm_isdst = -1;
    EXPECT_EQ(info.st_mtime, mktime(&taken));
    for (VqBase* picture : pictures) delete picture;
}

// A JPEG copy that cannot be made is a copy that failed, counted and named like any other;
// once the export is asked to stop, no JPEG copy is begun (each takes seconds for a phone's
// picture) and no further picture is copied.
TEST(HeicJpegCopy, AFailedJpegIsCountedAndAStopBeginsNone) {
    fixture::TempDir tmp;
    const std::string heic =
        CameraFiles::Heic(CameraFiles::CornerMarked(64, 48), 1, 0, "2025:03:02 09:15:30");
    if (heic.empty()) GTEST_SKIP() << "no HEVC encoder";
    ASSERT_TRUE(fixture::WriteFile(tmp.Path("good"), heic));
    ASSERT_TRUE(fixture::WriteFile(tmp.Path("broken"), heic.substr(0, 400)));
    ASSERT_TRUE(fixture::MakeDirs(tmp.Path("failed")));
    ASSERT_TRUE(fixture::MakeDirs(tmp.Path("stopped")));

    Pictures damaged;
    damaged.Add(tmp.Path("broken"), "IMG_0001.HEIC");
    damaged.Add(tmp.Path("good"), "IMG_0002.HEIC");
    std::vector<std::string> failures;
    std::unique_ptr<ExportObj> order(PictureOrder(damaged, tmp.Path("failed")));
    order->failures = &failures;
    const ExportResult failed = DomainExport::Export(*order);
    EXPECT_EQ(failed.written, 2u);
    EXPECT_EQ(failed.notCopied, 1u);
    EXPECT_EQ(failed.failure, ExportResult::kSourceMissing);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].rfind("the JPEG copy of " + tmp.Path("broken"), 0), 0u) << failures[0];
    EXPECT_EQ(fixture::ReadFile(tmp.Path("failed/IMG_0001.HEIC")), heic.substr(0, 400));
    EXPECT_FALSE(fixture::ReadFile(tmp.Path("failed/IMG_0002.jpg")).empty());

    Pictures two;
    two.Add(tmp.Path("good"), "IMG_0003.HEIC");
    two.Add(tmp.Path("good"), "IMG_0004.HEIC");
    ResultWaiter waiter;
    ExportObj* stopping = PictureOrder(two, tmp.Path("stopped"));
    stopping->handler = &waiter;
    // The stop comes right after the first file is copied, before its JPEG copy.
    stopping->progress = [](size_t, size_t) { TaskThread::RequestStop(); };
    TaskThread::Start(stopping, DomainExport::ExportData, nullptr);
    const ExportResult* stopped = waiter.Wait();
    ASSERT_NE(stopped, nullptr);
    EXPECT_TRUE(stopped->stopped);
    EXPECT_EQ(stopped->written, 1u);
    EXPECT_EQ(stopped->notCopied, 0u);
    struct stat info = {};
    EXPECT_EQ(stat(tmp.Path("stopped/IMG_0003.HEIC").c_str(), &info), 0);
    EXPECT_NE(stat(tmp.Path("stopped/IMG_0003.jpg").c_str(), &info), 0);
    EXPECT_NE(stat(tmp.Path("stopped/IMG_0004.HEIC").c_str(), &info), 0);
}
