// Timed tool: how fast the picture grid's thumbnails are made, each figure beside the limit
// it must keep, on 2,000 phone pictures of each kind:
//   - 4032 x 3024 camera JPEGs with EXIF thumbnails: all thumbnails within 1.5 s and
//     within 2x the time of only reading the files (same workers);
//   - the same pictures without EXIF thumbnails: within 1.2x of libjpeg-turbo's bare
//     1/8-scale decode of them, divided by the workers;
//   - HEIC pictures with thumbnail images: within 1.2x of libheif decoding only those
//     thumbnail images, divided by the workers.
// Run on two cores, as the figures in the README are: taskset -c 0,1 bench/picture_thumbnails
// The pictures are drawn once (eight scenes) and copied 250 times each into a scratch
// folder, one set at a time (about 3 GB at most), read warm from the page cache.

#include <libheif/heif.h>
#include <pthread.h>
#include <sched.h>
#include <sys/stat.h>
#include <turbojpeg.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/mstream.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "demo_media.h"
#include "fixture/backup_builder.h"
#include "fixture/camera_files.h"
#include "picture/thumbnail_pool.h"

namespace {

const int kPictures = 2000;
const int kScenes = 8;

typedef std::chrono::steady_clock Clock;

double Seconds(const std::function<void()>& work) {
    const Clock::time_point start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The camera files of one set: kPictures paths, kScenes distinct pictures.
std::vector<std::string> WriteSet(const fixture::TempDir& scratch, const char* name,
                                  const std::function<std::string(int scene)>& encode) {
    std::string drawn[kScenes];
    for (int i = 0; i < kScenes; ++i) drawn[i] = encode(i);
    std::vector<std::string> paths;
    for (int i = 0; i < kPictures; ++i) {
        paths.push_back(scratch.Path(std::string(name) + std::to_string(i)));
        fixture::WriteFile(paths.back(), drawn[i % kScenes]);
    }
    return paths;
}

wxImage Scene(int i) {
    const DemoMedia::Scene scenes[] = {DemoMedia::Scene::Sunset, DemoMedia::Scene::Mountains,
                                       DemoMedia::Scene::Meadow, DemoMedia::Scene::Beach};
    const std::string png =
        DemoMedia::Picture(scenes[i % 4], 4032, 3024, DemoMedia::Format::Png, i);
    wxImage image;
    wxMemoryInputStream in(png.data(), png.size());
    image.LoadFile(in, wxBITMAP_TYPE_PNG);
    return image;
}

fixture::RgbPicture Rgb(const wxImage& image) {
    fixture::RgbPicture picture;
    picture.width = image.GetWidth();
    picture.height = image.GetHeight();
    picture.rgb.assign(image.GetData(),
                       image.GetData() + static_cast<size_t>(picture.width) * picture.height * 3);
    return picture;
}

// Runs work(path) over paths on workers threads, each taking the next path.
void OnWorkers(const std::vector<std::string>& paths, int workers,
               const std::function<void(const std::string&)>& work) {
    std::atomic<size_t> next(0);
    std::vector<std::thread> threads;
    for (int t = 0; t < workers; ++t) {
        threads.emplace_back([&] {
            for (size_t i = next++; i < paths.size(); i = next++) work(paths[i]);
        });
    }
    for (std::thread& thread : threads) thread.join();
}

std::string ReadAll(const std::string& path) {
    std::string bytes;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return bytes;
    struct stat info = {};
    if (fstat(fileno(file), &info) == 0) {
        bytes.resize(static_cast<size_t>(info.st_size));
        bytes.resize(std::fread(&bytes[0], 1, bytes.size(), file));
    }
    std::fclose(file);
    return bytes;
}

// Runs work on one thread kept to a single core (and the helper threads a decoder starts
// from it with it): the time one core needs, which divided by the workers is the best a
// pool on that many cores can do.
double OnOneCore(const std::function<void()>& work) {
    double seconds = 0;
    std::thread single([&] {
        cpu_set_t allowed;
        CPU_ZERO(&allowed);
        sched_getaffinity(0, sizeof(allowed), &allowed);
        int first = 0;
        while (first < CPU_SETSIZE && !CPU_ISSET(first, &allowed)) ++first;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(first, &one);
        pthread_setaffinity_np(pthread_self(), sizeof(one), &one);
        seconds = Seconds(work);
    });
    single.join();
    return seconds;
}

double MakeThumbnails(const std::vector<std::string>& paths, int workers) {
    std::vector<ThumbnailPool::Job> jobs;
    for (const std::string& path : paths) {
        ThumbnailPool::Job job;
        job.path = path;
        job.fileName = "IMG_0001.JPG";
        jobs.push_back(job);
    }
    int made = 0;
    const double seconds = Seconds([&] {
        ThumbnailPool pool(jobs, workers, nullptr);
        ThumbnailPool::Result result;
        while (pool.Next(&result)) made += result.outcome == ThumbnailMaker::kPicture ? 1 : 0;
    });
    if (made != kPictures) std::fprintf(stderr, "only %d of %d thumbnails made\n", made, kPictures);
    return seconds;
}

void BareEighthDecode(const std::string& path) {
    const std::string jpeg = ReadAll(path);
    tjhandle handle = tjInitDecompress();
    int width = 0, height = 0, subsampling = 0, colourspace = 0;
    const auto* data = reinterpret_cast<const unsigned char*>(jpeg.data());
    tjDecompressHeader3(handle, data, jpeg.size(), &width, &height, &subsampling, &colourspace);
    const tjscalingfactor eighth = {1, 8};
    std::vector<unsigned char> rgb(static_cast<size_t>(TJSCALED(width, eighth)) *
                                   TJSCALED(height, eighth) * 3);
    tjDecompress2(handle, data, jpeg.size(), rgb.data(), TJSCALED(width, eighth), 0,
                  TJSCALED(height, eighth), TJPF_RGB, TJFLAG_FASTDCT);
    tjDestroy(handle);
}

void HeifThumbnailOnly(const std::string& path) {
    heif_context* context = heif_context_alloc();
    heif_image_handle* primary = nullptr;
    heif_image_handle* thumbnail = nullptr;
    heif_image* image = nullptr;
    heif_item_id id = 0;
    if (heif_context_read_from_file(context, path.c_str(), nullptr).code == heif_error_Ok &&
        heif_context_get_primary_image_handle(context, &primary).code == heif_error_Ok &&
        heif_image_handle_get_list_of_thumbnail_IDs(primary, &id, 1) == 1 &&
        heif_image_handle_get_thumbnail(primary, id, &thumbnail).code == heif_error_Ok) {
        heif_decode_image(thumbnail, &image, heif_colorspace_RGB, heif_chroma_interleaved_RGB,
                          nullptr);
    }
    if (image != nullptr) heif_image_release(image);
    if (thumbnail != nullptr) heif_image_handle_release(thumbnail);
    if (primary != nullptr) heif_image_handle_release(primary);
    heif_context_free(context);
}

bool Report(const char* what, double seconds, double limit) {
    const bool kept = seconds <= limit;
    std::printf("  %-58s %7.3f s   limit %7.3f s   %s\n", what, seconds, limit,
                kept ? "kept" : "MISSED");
    return kept;
}

}  // namespace

int main(int argc, char** argv) {
    wxInitializer initializer(argc, argv);
    wxInitAllImageHandlers();
    const int workers = ThumbnailPool::WorkerCount();
    std::printf("%d pictures per set, %d workers\n", kPictures, workers);
    std::vector<fixture::RgbPicture> scenes;
    for (int i = 0; i < kScenes; ++i) scenes.push_back(Rgb(Scene(i)));
    bool kept = true;
    {
        fixture::TempDir scratch;
        const auto paths = WriteSet(scratch, "exif", [&](int i) {
            return fixture::CameraFiles::Jpeg(scenes[i], 1, 160, true, "2026:07:14 18:30:05", 88);
        });
        Seconds([&] { OnWorkers(paths, workers, [](const std::string& p) { ReadAll(p); }); });
        const double read =
            Seconds([&] { OnWorkers(paths, workers, [](const std::string& p) { ReadAll(p); }); });
        const double made = MakeThumbnails(paths, workers);
        std::printf("4032 x 3024 JPEGs with EXIF thumbnails (only reading them: %.3f s)\n", read);
        kept = Report("all thumbnails", made, 1.5) && kept;
        kept = Report("all thumbnails against 2x reading the files", made, 2 * read) && kept;
    }
    {
        fixture::TempDir scratch;
        const auto paths = WriteSet(scratch, "plain", [&](int i) {
            return fixture::CameraFiles::Jpeg(scenes[i], 1, 0, false, "", 88);
        });
        OnWorkers(paths, workers, [](const std::string& p) { ReadAll(p); });
        const double bare = OnOneCore([&] {
            for (const auto& p : paths) BareEighthDecode(p);
        });
        const double made = MakeThumbnails(paths, workers);
        std::printf(
            "The same JPEGs without EXIF thumbnails (bare 1/8 decode: %.3f s on one core)\n", bare);
        kept = Report("all thumbnails against 1.2x bare decode / workers", made,
                      1.2 * bare / workers) &&
               kept;
    }
    {
        fixture::TempDir scratch;
        const auto paths = WriteSet(
            scratch, "heic", [&](int i) { return fixture::CameraFiles::Heic(scenes[i], 1, 320); });
        OnWorkers(paths, workers, [](const std::string& p) { ReadAll(p); });
        const double bare = OnOneCore([&] {
            for (const auto& p : paths) HeifThumbnailOnly(p);
        });
        const double made = MakeThumbnails(paths, workers);
        std::printf(
            "HEIC pictures with 320 x 240 thumbnail images (libheif thumbnails only: %.3f s on one "
            "core)\n",
            bare);
        kept = Report("all thumbnails against 1.2x thumbnail decode / workers", made,
                      1.2 * bare / workers) &&
               kept;
    }
    return kept ? 0 : 1;
}
