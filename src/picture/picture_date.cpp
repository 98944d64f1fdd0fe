#include "picture/picture_date.h"

#include <libexif/exif-data.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>

#include "picture/heif_thumbnail_decoder.h"
#include "picture/picture_format.h"

namespace {

struct ExifDataUnref {
    void operator()(ExifData* data) const { exif_data_unref(data); }
};

// The text of an ASCII tag of the EXIF sub-IFD; "" when absent.
std::string Tag(ExifData* data, ExifTag tag) {
    ExifEntry* entry = exif_content_get_entry(data->ifd[EXIF_IFD_EXIF], tag);
    if (entry == nullptr || entry->format != EXIF_FORMAT_ASCII || entry->data == nullptr)
        return std::string();
    const char* text = reinterpret_cast<const char*>(entry->data);
    return std::string(text, strnlen(text, entry->size));
}

// "+hh:mm" or "-hh:mm" as seconds east of UTC; false for anything else.
bool Offset(const std::string& text, long* seconds) {
    int hours = 0;
    int minutes = 0;
    char sign = 0;
    if (text.size() != 6 || std::sscanf(text.c_str(), "%c%2d:%2d", &sign, &hours, &minutes) != 3 ||
        (sign != '+' && sign != '-') || hours > 14 || minutes > 59) {
        return false;
    }
    *seconds = (sign == '-' ? -1 : 1) * (hours * 3600L + minutes * 60L);
    return true;
}

// "YYYY:MM:DD HH:MM:SS" at offset (or in local time when offset is not one) as seconds.
int64_t Seconds(const std::string& when, const std::string& offset) {
    struct tm parts = {};
    if (std::sscanf(when.c_str(), "%4d:%2d:%2d %2d:%2d:%2d", &parts.tm_year, &parts.tm_mon,
                    &parts.tm_mday, &parts.tm_hour, &parts.tm_min, &parts.tm_sec) != 6 ||
        parts.tm_year < 1970 || parts.tm_mon < 1 || parts.tm_mon > 12 || parts.tm_mday < 1 ||
        parts.tm_mday > 31 || parts.tm_hour > 23 || parts.tm_min > 59 || parts.tm_sec > 60) {
        return 0;
    }
    parts.tm_year -= 1900;
    parts.tm_mon -= 1;
    long east = 0;
    time_t seconds;
    if (Offset(offset, &east)) {
        seconds = timegm(&parts) - east;
    } else {
        parts.tm_isdst = -1;
        seconds = mktime(&parts);
    }
    return seconds > 0 ? static_cast<int64_t>(seconds) : 0;
}

}  // namespace

int64_t PictureDate::FromExif(const std::string& block) {
    if (block.empty()) return 0;
    std::unique_ptr<ExifData, ExifDataUnref> data(exif_data_new());
    if (!data) return 0;
    exif_data_unset_option(data.get(), EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    exif_data_load_data(data.get(), reinterpret_cast<const unsigned char*>(block.data()),
                        static_cast<unsigned int>(block.size()));
    const int64_t taken = Seconds(Tag(data.get(), EXIF_TAG_DATE_TIME_ORIGINAL),
                                  Tag(data.get(), EXIF_TAG_OFFSET_TIME_ORIGINAL));
    if (taken != 0) return taken;
    return Seconds(Tag(data.get(), EXIF_TAG_DATE_TIME_DIGITIZED),
                   Tag(data.get(), EXIF_TAG_OFFSET_TIME_DIGITIZED));
}

int64_t PictureDate::Taken(const std::string& path) {
    const std::string head = PictureFormat::ReadHead(path);
    switch (PictureFormat::Detect(head, wxString())) {
        case PictureFormat::kJpeg:
            return FromExif(head);
        case PictureFormat::kHeif: {
            const std::string tiff = HeifThumbnailDecoder::Exif(path);
            return tiff.empty() ? 0 : FromExif(std::string("Exif\0\0", 6) + tiff);
        }
        default:
            return 0;
    }
}
