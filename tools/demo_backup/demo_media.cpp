/*
 * Procedural pictures: every scene is a function from pixel position to colour, built of
 * gradients, silhouettes and a little value noise so that the JPEG encoder sees texture
 * like a real photograph. Sound: additive synthesis with envelopes.
 */
#include "demo_media.h"

#include <wx/image.h>
#include <wx/mstream.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <thread>
#include <vector>

#include "fixture/camera_files.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Rgb {
    double r, g, b;
};

Rgb Mix(const Rgb& a, const Rgb& b, double t) {
    t = std::clamp(t, 0.0, 1.0);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Rgb Scale(const Rgb& c, double f) {
    return {c.r * f, c.g * f, c.b * f};
}

double Smooth(double edge0, double edge1, double x) {
    const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

uint32_t Hash(int x, int y, uint32_t seed) {
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
                 seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

double Lattice(int x, int y, uint32_t seed) {
    return (Hash(x, y, seed) & 0xFFFF) / 65535.0;
}

// Smooth value noise in [0, 1] at a point measured in lattice cells.
double Noise(double x, double y, uint32_t seed) {
    const int ix = static_cast<int>(std::floor(x));
    const int iy = static_cast<int>(std::floor(y));
    const double fx = Smooth(0, 1, x - ix);
    const double fy = Smooth(0, 1, y - iy);
    const double top =
        Lattice(ix, iy, seed) + (Lattice(ix + 1, iy, seed) - Lattice(ix, iy, seed)) * fx;
    const double bottom = Lattice(ix, iy + 1, seed) +
                          (Lattice(ix + 1, iy + 1, seed) - Lattice(ix, iy + 1, seed)) * fx;
    return top + (bottom - top) * fy;
}

// Four octaves of noise, in [0, 1].
double Fractal(double x, double y, uint32_t seed) {
    double sum = 0, amplitude = 0.5, total = 0;
    for (int octave = 0; octave < 4; ++octave) {
        sum += Noise(x, y, seed + octave) * amplitude;
        total += amplitude;
        x *= 2.03;
        y *= 2.03;
        amplitude *= 0.5;
    }
    return sum / total;
}

// A jagged ridge line in [0, 1] at horizontal position x: ridged noise, sharp at the peaks.
double Ridge(double x, uint32_t seed) {
    double sum = 0, amplitude = 0.5, total = 0, frequency = 1;
    for (int octave = 0; octave < 5; ++octave) {
        const double n = Noise(x * frequency, seed * 0.37, seed + octave);
        sum += amplitude * (1 - std::fabs(2 * n - 1));
        total += amplitude;
        frequency *= 2.1;
        amplitude *= 0.5;
    }
    return sum / total;
}

// Colours are computed in normalised coordinates: u across (0..1), v down (0..1), with
// aspect = width / height so that round things stay round.
Rgb Sunset(double u, double v, double aspect, double shift) {
    const double horizon = 0.58;
    const double sunX = (0.3 + 0.4 * std::fabs(std::sin(shift))) * aspect, sunY = 0.50;
    const double dx = u * aspect - sunX;
    if (v < horizon) {
        Rgb sky = Mix(Rgb{70, 40, 110}, Rgb{250, 140, 70}, v / horizon);
        sky =
            Mix(sky, Rgb{255, 200, 120}, Smooth(0.35, 0.0, std::hypot(dx, (v - sunY) * 1.2)) * 0.8);
        const double sun = Smooth(0.075, 0.068, std::hypot(dx, v - sunY));
        sky = Mix(sky, Rgb{255, 236, 190}, sun);
        const double cloud = Smooth(0.55, 0.75, Fractal((u * aspect + shift) * 4, v * 14, 7)) *
                             Smooth(horizon, 0.15, v);
        return Mix(sky, Rgb{190, 90, 110}, cloud * 0.7);
    }
    const double depth = (v - horizon) / (1 - horizon);
    Rgb sea = Mix(Rgb{150, 80, 90}, Rgb{20, 25, 60}, depth);
    const double ripple = Fractal((u * aspect + shift) * 6, v * 90 * (0.3 + depth), 11);
    const double glitter =
        Smooth(0.25 + depth * 0.5, 0.0, std::fabs(dx)) * Smooth(0.55, 0.8, ripple);
    return Mix(Scale(sea, 0.85 + ripple * 0.3), Rgb{255, 210, 150}, glitter);
}

Rgb Mountains(double u, double v, double aspect, double shift) {
    Rgb color = Mix(Rgb{95, 150, 220}, Rgb{215, 228, 242}, v / 0.6);
    const double cloud =
        Smooth(0.62, 0.82, Fractal((u * aspect + shift) * 3, v * 8, 3)) * Smooth(0.5, 0.1, v);
    color = Mix(color, Rgb{250, 250, 252}, cloud);
    struct Layer {
        double bottom, height, frequency;
        Rgb rock;
        double snowline;
        uint32_t seed;
    };
    // Far to near: the far range is pale with haze and carries the snow.
    const Layer layers[] = {{0.62, 0.42, 2.5, {120, 135, 165}, 0.40, 21},
                            {0.74, 0.30, 3.5, {70, 85, 100}, 0.0, 33},
                            {0.90, 0.14, 2.0, {48, 90, 45}, 0.0, 47}};
    const double x = u * aspect + shift;
    for (const Layer& layer : layers) {
        const double top = layer.bottom - layer.height * Ridge(x * layer.frequency / 2, layer.seed);
        if (v < top) continue;
        const double texture = Fractal(x * 30, v * 30, layer.seed);
        color = Scale(layer.rock, 0.78 + 0.4 * texture);
        color = Mix(color, Rgb{200, 210, 225}, Smooth(top + 0.25, top, v) * 0.25);
        if (v < layer.snowline + 0.05 * Noise(x * 25, v * 10, 5)) {
            color = Mix(color, Scale(Rgb{248, 250, 255}, 0.88 + 0.12 * texture), 0.92);
        }
    }
    return color;
}

Rgb Meadow(double u, double v, double aspect, double shift) {
    const double horizon = 0.42;
    if (v < horizon) {
        Rgb sky = Mix(Rgb{90, 150, 225}, Rgb{200, 225, 245}, v / horizon);
        const double cloud = Smooth(0.52, 0.72, Fractal((u * aspect + shift) * 3, v * 6, 9));
        return Mix(sky, Rgb{255, 255, 255}, cloud * 0.9);
    }
    const double depth = (v - horizon) / (1 - horizon);
    const double grass = Fractal((u * aspect + shift) * (10 + 70 * depth), v * 120, 13);
    Rgb field = Mix(Rgb{120, 160, 70}, Rgb{40, 110, 30}, depth);
    field = Scale(field, 0.75 + grass * 0.5);
    // Flowers: square cells that grow towards the viewer, some holding a blossom.
    const double size = 0.004 + 0.03 * depth * depth;
    const double cx = (u * aspect + shift) / size, cy = v / size;
    const int ix = static_cast<int>(cx), iy = static_cast<int>(cy);
    const uint32_t h = Hash(ix, iy, 17);
    if ((h & 7) == 0) {
        const double fx = cx - ix - 0.5, fy = cy - iy - 0.5;
        const double petal = Smooth(0.3, 0.22, std::hypot(fx, fy));
        const Rgb palette[] = {{235, 60, 60}, {250, 220, 60}, {250, 250, 250}, {180, 90, 220}};
        field = Mix(field, palette[(h >> 3) & 3], petal);
    }
    return field;
}

Rgb CityNight(double u, double v, double aspect, double shift) {
    Rgb sky = Mix(Rgb{8, 12, 40}, Rgb{40, 50, 100}, v);
    const int sx = static_cast<int>((u * aspect + shift) * 300), sy = static_cast<int>(v * 300);
    if (v < 0.5 && (Hash(sx, sy, 5) & 511) == 0) sky = Rgb{240, 240, 255};
    const double moon = Smooth(0.05, 0.045, std::hypot(u * aspect - 0.2 * aspect, v - 0.16));
    sky = Mix(sky, Rgb{245, 240, 220}, moon);
    // Buildings: columns of random width and height, windows lit at random.
    const double x = (u * aspect + shift) * 9;
    const int column = static_cast<int>(x);
    const double height = 0.25 + 0.45 * Lattice(column, 0, 41);
    if (1 - v < height) {
        Rgb wall = Rgb{25, 28, 40};
        const double wx = (x - column) * 5, wy = v * 48;
        const int wix = static_cast<int>(wx), wiy = static_cast<int>(wy);
        const bool window = wx - wix > 0.25 && wx - wix < 0.75 && wy - wiy > 0.3 && wy - wiy < 0.8;
        if (window && (Hash(column * 10 + wix, wiy, 43) % 3) == 0) wall = Rgb{250, 210, 120};
        return wall;
    }
    return sky;
}

Rgb Beach(double u, double v, double aspect, double shift) {
    const double horizon = 0.45;
    const double shore =
        0.66 + 0.03 * std::sin((u * aspect + shift) * 9) + 0.02 * Fractal(u * 10, 0, 3);
    if (v < horizon) {
        Rgb sky = Mix(Rgb{40, 130, 220}, Rgb{170, 215, 245}, v / horizon);
        const double cloud = Smooth(0.58, 0.78, Fractal((u * aspect + shift) * 2.5, v * 5, 19));
        return Mix(sky, Rgb{255, 255, 255}, cloud);
    }
    if (v < shore) {
        const double t = (v - horizon) / (shore - horizon);
        Rgb sea = Mix(Rgb{20, 90, 150}, Rgb{60, 190, 200}, t);
        const double wave = Fractal((u * aspect + shift) * 30, v * 150, 23);
        sea = Scale(sea, 0.85 + wave * 0.3);
        return Mix(sea, Rgb{250, 250, 250}, Smooth(shore - 0.012, shore, v));
    }
    const double grain = Fractal((u * aspect + shift) * 200, v * 200, 29);
    return Scale(Rgb{225, 200, 150}, 0.85 + grain * 0.25);
}

Rgb ForestLake(double u, double v, double aspect, double shift) {
    const double water = 0.62;
    const bool reflected = v > water;
    const double y = reflected ? 2 * water - v : v;
    Rgb color = Mix(Rgb{160, 190, 220}, Rgb{240, 220, 200}, y / water);
    // Fir trees: triangles on a band above the waterline.
    const double x = (u * aspect + shift) * 14;
    const int tree = static_cast<int>(x);
    const double treeHeight = 0.18 + 0.14 * Lattice(tree, 0, 61);
    const double local = std::fabs(x - tree - 0.5);
    const double top = water - treeHeight;
    if (y > top && local < (y - top) / treeHeight * 0.55) {
        color = Scale(Rgb{30, 70, 45}, 0.7 + 0.5 * Fractal(u * 80, y * 80, 67));
    }
    if (reflected) {
        const double ripple = Fractal((u * aspect + shift) * 8, v * 160, 71);
        color = Mix(Scale(color, 0.7), Rgb{60, 90, 110}, 0.35 + ripple * 0.2);
    }
    return color;
}

// A phone screenshot of a weather app: a gradient, cards and bars, no text.
Rgb Screenshot(double u, double v, double aspect, double shift) {
    Rgb color = Mix(Rgb{60, 120, 200}, Rgb{120, 180, 235}, v);
    const double px = u * aspect;
    auto card = [&](double x0, double y0, double x1, double y1) {
        return px > x0 && px < x1 && v > y0 && v < y1;
    };
    const double sun = Smooth(0.09, 0.085, std::hypot(px - aspect * 0.5, v - 0.18));
    color = Mix(color, Rgb{255, 215, 90}, sun);
    if (card(0.05 * aspect, 0.36, 0.95 * aspect, 0.52)) {
        color = Mix(color, Rgb{255, 255, 255}, 0.25);
        for (int hour = 0; hour < 6; ++hour) {
            const double cx = aspect * (0.15 + hour * 0.14);
            if (std::hypot(px - cx, v - 0.44) < 0.025) color = Rgb{255, 230, 120};
        }
    }
    if (card(0.05 * aspect, 0.56, 0.95 * aspect, 0.92)) {
        color = Mix(color, Rgb{255, 255, 255}, 0.22);
        for (int day = 0; day < 7; ++day) {
            const double row = 0.59 + day * 0.047;
            const uint32_t seed = 3 + static_cast<uint32_t>(shift);
            const double lo = 0.35 + 0.1 * Lattice(day, 0, seed);
            const double hi = lo + 0.2 + 0.15 * Lattice(day, 1, seed);
            if (v > row && v < row + 0.012 && px > lo * aspect && px < hi * aspect) {
                color = Mix(Rgb{130, 210, 120}, Rgb{250, 170, 60}, (px / aspect - 0.35) / 0.5);
            }
        }
    }
    return color;
}

Rgb Shade(DemoMedia::Scene scene, double u, double v, double aspect, double shift) {
    switch (scene) {
        case DemoMedia::Scene::Sunset:
            return Sunset(u, v, aspect, shift);
        case DemoMedia::Scene::Mountains:
            return Mountains(u, v, aspect, shift);
        case DemoMedia::Scene::Meadow:
            return Meadow(u, v, aspect, shift);
        case DemoMedia::Scene::CityNight:
            return CityNight(u, v, aspect, shift);
        case DemoMedia::Scene::Beach:
            return Beach(u, v, aspect, shift);
        case DemoMedia::Scene::ForestLake:
            return ForestLake(u, v, aspect, shift);
        case DemoMedia::Scene::Screenshot:
            return Screenshot(u, v, aspect, shift);
    }
    return {0, 0, 0};
}

unsigned char Channel(double value) {
    return static_cast<unsigned char>(std::clamp(value, 0.0, 255.0));
}

void AppendLe(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Times the demo pictures were taken: one afternoon per variant, a minute apart.
std::string TakenAt(int variant) {
    char text[32];  // room for any int, though variants are small
    std::snprintf(text, sizeof(text), "2026:%02d:%02d %02d:%02d:00", 1 + variant % 12,
                  1 + variant % 28, 9 + variant % 10, variant % 60);
    return text;
}

// A camera's file of the upright picture: stored turned as orientation undoes, with the
// EXIF block (and thumbnail) a phone writes.
std::string CameraFile(const wxImage& upright, DemoMedia::Format format, int variant,
                       int orientation) {
    fixture::RgbPicture picture;
    picture.width = upright.GetWidth();
    picture.height = upright.GetHeight();
    picture.rgb.assign(upright.GetData(),
                       upright.GetData() + static_cast<size_t>(picture.width) * picture.height * 3);
    const fixture::RgbPicture stored = fixture::CameraFiles::Stored(picture, orientation);
    const std::string taken = TakenAt(variant);
    switch (format) {
        case DemoMedia::Format::Heic:
            return fixture::CameraFiles::Heic(stored, orientation, 320, taken.c_str());
        case DemoMedia::Format::HeicWithoutThumbnail:
            return fixture::CameraFiles::Heic(stored, orientation, 0, taken.c_str());
        default:
            return fixture::CameraFiles::Jpeg(stored, orientation, 160, true, taken.c_str(), 88);
    }
}

}  // namespace

std::string DemoMedia::Picture(Scene scene, int width, int height, Format format, int variant,
                               int orientation) {
    wxImage image(width, height, false);
    unsigned char* pixels = image.GetData();
    const double aspect = static_cast<double>(width) / height;
    const double shift = variant * 3.7;
    // Rows are independent: a few threads share them, each taking every n-th row.
    const int workers = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
    std::vector<std::thread> threads;
    for (int worker = 0; worker < workers; ++worker) {
        threads.emplace_back([=] {
            for (int y = worker; y < height; y += workers) {
                const double v = (y + 0.5) / height;
                for (int x = 0; x < width; ++x) {
                    const Rgb c = Shade(scene, (x + 0.5) / width, v, aspect, shift);
                    unsigned char* p = pixels + (static_cast<size_t>(y) * width + x) * 3;
                    p[0] = Channel(c.r);
                    p[1] = Channel(c.g);
                    p[2] = Channel(c.b);
                }
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    if (format != Format::Png) return CameraFile(image, format, variant, orientation);
    wxMemoryOutputStream stream;
    if (!image.SaveFile(stream, wxBITMAP_TYPE_PNG)) return std::string();
    std::string bytes(stream.GetLength(), '\0');
    stream.CopyTo(&bytes[0], bytes.size());
    return bytes;
}

std::string DemoMedia::Film() {
    return fixture::CameraFiles::Mov();
}

std::string DemoMedia::VoiceMemo(double seconds, bool melody) {
    const int rate = 22050;
    const int samples = static_cast<int>(seconds * rate);
    std::vector<int16_t> pcm(static_cast<size_t>(samples));
    // A tune in A major for the hummed memo; syllables of a murmuring voice otherwise.
    const double notes[] = {440.0, 493.9, 554.4, 659.3, 554.4, 493.9, 440.0, 370.0};
    for (int i = 0; i < samples; ++i) {
        const double t = static_cast<double>(i) / rate;
        double value = 0;
        if (melody) {
            const double step = 0.45;
            const int note = static_cast<int>(t / step) % 8;
            const double local = std::fmod(t, step);
            const double envelope = Smooth(0.0, 0.04, local) * std::exp(-local * 3.0);
            const double f = notes[note] * (1 + 0.004 * std::sin(2 * kPi * 5 * t));
            for (int h = 1; h <= 4; ++h) value += std::sin(2 * kPi * f * h * t) / (h * h);
            value *= envelope * 0.45;
        } else {
            const double syllable = 0.22;
            const int index = static_cast<int>(t / syllable);
            const double local = std::fmod(t, syllable) / syllable;
            const bool pause = Hash(index, 0, 77) % 5 == 0;
            const double envelope = pause ? 0 : std::sin(kPi * local);
            const double pitch =
                115 + 25 * Lattice(index, 1, 79) + 10 * std::sin(2 * kPi * 0.7 * t);
            const double formant = 500 + 1400 * Lattice(index, 2, 83);
            for (int h = 1; h <= 30; ++h) {
                const double f = pitch * h;
                const double weight =
                    std::exp(-std::pow((f - formant) / 350, 2)) + 0.4 * std::exp(-f / 600);
                value += std::sin(2 * kPi * f * t) * weight / h;
            }
            value *= envelope * 0.5;
        }
        const double fade = Smooth(0, 0.05, t) * Smooth(seconds, seconds - 0.3, t);
        pcm[static_cast<size_t>(i)] =
            static_cast<int16_t>(std::clamp(value * fade, -1.0, 1.0) * 30000);
    }
    const uint32_t dataBytes = static_cast<uint32_t>(pcm.size() * 2);
    std::string wav = "RIFF";
    AppendLe(wav, 36 + dataBytes, 4);
    wav += "WAVEfmt ";
    AppendLe(wav, 16, 4);
    AppendLe(wav, 1, 2);  // PCM
    AppendLe(wav, 1, 2);  // mono
    AppendLe(wav, rate, 4);
    AppendLe(wav, rate * 2, 4);
    AppendLe(wav, 2, 2);
    AppendLe(wav, 16, 2);
    wav += "data";
    AppendLe(wav, dataBytes, 4);
    for (int16_t sample : pcm) AppendLe(wav, static_cast<uint16_t>(sample), 2);
    return wav;
}
