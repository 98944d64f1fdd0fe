#include "picture/exif_orientation.h"

#include <libexif/exif-data.h>

#include <memory>

namespace {

struct ExifDataUnref {
    void operator()(ExifData* data) const { exif_data_unref(data); }
};

}  // namespace

int ExifOrientation::Read(const unsigned char* exif, size_t size) {
    if (exif == nullptr || size == 0) return 1;
    std::unique_ptr<ExifData, ExifDataUnref> data(exif_data_new());
    if (!data) return 1;
    // Only the tags are wanted: no maker notes, and nothing "fixed" on the way in.
    exif_data_unset_option(data.get(), EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    exif_data_set_option(data.get(), EXIF_DATA_OPTION_IGNORE_UNKNOWN_TAGS);
    exif_data_load_data(data.get(), exif, static_cast<unsigned int>(size));
    return Read(data.get());
}

int ExifOrientation::Read(ExifData* data) {
    if (data == nullptr) return 1;
    ExifEntry* entry = exif_content_get_entry(data->ifd[EXIF_IFD_0], EXIF_TAG_ORIENTATION);
    if (entry == nullptr || entry->format != EXIF_FORMAT_SHORT || entry->components < 1 ||
        entry->size < 2) {
        return 1;
    }
    const int value = exif_get_short(entry->data, exif_data_get_byte_order(data));
    return value >= 1 && value <= 8 ? value : 1;
}

wxImage ExifOrientation::Apply(const wxImage& stored, int orientation) {
    switch (orientation) {
        case 2:
            return stored.Mirror(true);
        case 3:
            return stored.Rotate180();
        case 4:
            return stored.Mirror(false);
        case 5:  // transposed: turned a quarter clockwise, then mirrored left to right
            return stored.Rotate90(true).Mirror(true);
        case 6:
            return stored.Rotate90(true);
        case 7:  // transversed: turned a quarter clockwise, then mirrored top to bottom
            return stored.Rotate90(true).Mirror(false);
        case 8:
            return stored.Rotate90(false);
        default:
            return stored;
    }
}
