#include "demo_parts.h"

#include <sys/stat.h>

namespace {

using fixture::BackupBuilder;
using fixture::PlistDict;
using fixture::Seconds2001;
using Scene = DemoMedia::Scene;
using Format = DemoMedia::Format;

}  // namespace

bool DemoParts::Exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// Nanoseconds since 2001, as newer devices store message dates.
int64_t DemoParts::Nanos(int y, int mo, int d, int h, int mi) {
    return Seconds2001(y, mo, d, h, mi, 0) * 1000000000LL;
}

double DemoParts::At(int y, int mo, int d, int h, int mi) {
    return static_cast<double>(Seconds2001(y, mo, d, h, mi, 0));
}

PlistDict DemoParts::Identity(const char* name, const char* product, const char* type,
                              const char* version, const char* build, const char* serial,
                              const char* udid, int64_t date) {
    return PlistDict()
        .SetString("Build Version", build)
        .SetString("Device Name", name)
        .SetString("Display Name", name)
        .SetString("GUID", "7F3C2A91D8B64E05A1C3F7B2E9D04A68")
        .SetDate("Last Backup Date", date)
        .SetString("Product Name", product)
        .SetString("Product Type", type)
        .SetString("Product Version", version)
        .SetString("Serial Number", serial)
        .SetString("Target Identifier", udid)
        .SetString("Target Type", "Device")
        .SetString("Unique Identifier", udid);
}

PlistDict DemoParts::ManifestPlist(const char* name, const char* type, const char* version,
                                   const char* serial, const char* udid, int64_t date) {
    return PlistDict()
        .SetBool("IsEncrypted", false)
        .SetString("Version", "10.0")
        .SetDate("Date", date)
        .SetBool("WasPasscodeSet", true)
        .SetDict("Lockdown", PlistDict()
                                 .SetString("DeviceName", name)
                                 .SetString("ProductType", type)
                                 .SetString("ProductVersion", version)
                                 .SetString("SerialNumber", serial)
                                 .SetString("UniqueDeviceID", udid));
}

bool DemoParts::AddPicture(BackupBuilder& backup, const char* domain, const std::string& path,
                           Scene scene, int width, int height, Format format, int orientation) {
    // Each picture of a scene gets its own variant, so no two pictures look alike.
    static int pictures = 0;
    const std::string bytes =
        DemoMedia::Picture(scene, width, height, format, ++pictures, orientation);
    if (bytes.empty()) {
        std::fprintf(stderr, "could not encode the demo picture %s\n", path.c_str());
        return false;
    }
    backup.AddFile(domain, path, bytes);
    return true;
}

bool DemoParts::AddLibraryPicture(BackupBuilder& backup, const LibraryPicture& picture,
                                  fixture::PhotosFixture& photos) {
    photos.AddAsset(picture.directory, picture.name);
    const bool roll = std::string(picture.directory).find("DCIM") != std::string::npos;
    const std::string path = std::string("Media/") + picture.directory + "/" + picture.name;
    if (picture.width == 0) {
        backup.AddFile(roll ? "CameraRollDomain" : "MediaDomain", path, DemoMedia::Film());
        return true;
    }
    return AddPicture(backup, roll ? "CameraRollDomain" : "MediaDomain", path, picture.scene,
                      picture.width, picture.height, picture.format, picture.orientation);
}
