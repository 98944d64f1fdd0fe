/*
 * The media files of the demo backups, made from nothing: landscape photographs and
 * screenshots drawn pixel by pixel and saved the way phones save them (camera JPEGs with
 * an EXIF block, a 160 x 120 EXIF thumbnail and an orientation, stored turned as the
 * sensor saw them; HEIC pictures with or without a thumbnail image; PNG screenshots), a
 * film stand-in, and voice recordings synthesised as 16-bit PCM WAV. Pictures are drawn
 * at the sizes phones take them (up to 4032 x 3024); a recording of a few seconds is some
 * hundred kilobytes.
 */
#ifndef DEMO_MEDIA_H
#define DEMO_MEDIA_H

#include <string>

class DemoMedia {
  public:
    enum class Scene { Sunset, Mountains, Meadow, CityNight, Beach, ForestLake, Screenshot };
    enum class Format { Jpeg, Png, Heic, HeicWithoutThumbnail };

    // The encoded picture, width x height as it shows upright; "" when the encoder failed
    // (image handlers must be installed). Pictures of one scene with different variants
    // differ in clouds, light and shapes. JPEG and HEIC pictures are stored turned the way
    // orientation (the EXIF value, 1 to 8) undoes.
    static std::string Picture(Scene scene, int width, int height, Format format, int variant = 0,
                               int orientation = 1);
    // A few seconds of a phone film as far as a picture grid looks: a QuickTime stand-in.
    static std::string Film();

    // A WAV file of `seconds` of sound: `melody` true gives a hummed tune, false a
    // speech-like murmur of syllables.
    static std::string VoiceMemo(double seconds, bool melody);
};

#endif
