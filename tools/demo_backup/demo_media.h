/*
 * The media files of the demo backups, made from nothing: landscape photographs and
 * screenshots drawn pixel by pixel into a wxImage and saved as JPEG or PNG, and voice
 * recordings synthesised as 16-bit PCM WAV. Pictures are drawn at the sizes phones take
 * them (up to 4032 x 3024); a recording of a few seconds is some hundred kilobytes.
 */
#ifndef DEMO_MEDIA_H
#define DEMO_MEDIA_H

#include <string>

class DemoMedia {
  public:
    enum class Scene { Sunset, Mountains, Meadow, CityNight, Beach, ForestLake, Screenshot };
    enum class Format { Jpeg, Png };

    // The encoded picture; "" when the encoder failed (image handlers must be installed).
    // Pictures of one scene with different variants differ in clouds, light and shapes.
    static std::string Picture(Scene scene, int width, int height, Format format, int variant = 0);

    // A WAV file of `seconds` of sound: `melody` true gives a hummed tune, false a
    // speech-like murmur of syllables.
    static std::string VoiceMemo(double seconds, bool melody);
};

#endif
