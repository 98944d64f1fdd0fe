/*
 * What the demo backups share: the identity property lists of a backup, dates in the
 * forms devices store them, pictures added under a device path, and a scratch folder in
 * which device databases are written before they are added to a backup by path.
 */
#ifndef DEMO_PARTS_H
#define DEMO_PARTS_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "demo_media.h"
#include "fixture/backup_builder.h"
#include "fixture/photos_fixture.h"

class DemoParts {
  public:
    // Device databases are written into a scratch folder that lives until the backup is.
    class Scratch {
      public:
        // Writes db into the scratch folder and adds it to backup as domain/path; false
        // (with a message on stderr) when it cannot be written.
        template <typename Builder>
        bool Add(fixture::BackupBuilder& backup, const char* domain, const char* path,
                 const Builder& db) {
            const std::string file = dir_.Path(std::to_string(count_++) + ".db");
            if (!db.Write(file)) {
                std::fprintf(stderr, "could not write the demo database %s\n", path);
                return false;
            }
            backup.AddFileFromDisk(domain, path, file);
            return true;
        }

      private:
        fixture::TempDir dir_;
        int count_ = 0;
    };

    // Seconds since 2001 of a UTC time, as a real number, and nanoseconds since 2001, as
    // newer devices store message dates.
    static double At(int y, int mo, int d, int h, int mi);
    static int64_t Nanos(int y, int mo, int d, int h, int mi);

    static fixture::PlistDict Identity(const char* name, const char* product, const char* type,
                                       const char* version, const char* build, const char* serial,
                                       const char* udid, int64_t date);
    static fixture::PlistDict ManifestPlist(const char* name, const char* type, const char* version,
                                            const char* serial, const char* udid, int64_t date);

    // Draws a picture and adds it to backup as domain/path; false when it cannot be encoded.
    static bool AddPicture(fixture::BackupBuilder& backup, const char* domain,
                           const std::string& path, DemoMedia::Scene scene, int width, int height,
                           DemoMedia::Format format, int orientation = 1);

    // A picture of the photo library: its device folder under Media/ and its file name;
    // a film when its size is 0 x 0. orientation is the EXIF value it is stored with.
    struct LibraryPicture {
        const char* directory;
        const char* name;
        DemoMedia::Scene scene;
        int width, height;
        DemoMedia::Format format;
        int orientation = 1;
    };

    // Lists each picture in photos and adds its file: in the camera-roll domain when its
    // folder is a DCIM one, in the media domain otherwise. False when one cannot be encoded.
    template <size_t N>
    static bool AddLibrary(fixture::BackupBuilder& backup, const LibraryPicture (&pictures)[N],
                           fixture::PhotosFixture& photos) {
        for (const LibraryPicture& picture : pictures) {
            if (!AddLibraryPicture(backup, picture, photos)) return false;
        }
        return true;
    }

    static bool Exists(const std::string& path);

  private:
    static bool AddLibraryPicture(fixture::BackupBuilder& backup, const LibraryPicture& picture,
                                  fixture::PhotosFixture& photos);
};

#endif
