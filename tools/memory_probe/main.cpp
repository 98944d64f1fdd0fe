/*
 * kelvane-memory-probe: peak memory of the program's paths for very long record texts.
 *
 *     kelvane-memory-probe <work folder> prepare <note MiB> <message MiB>
 *     /usr/bin/time -v kelvane-memory-probe <work folder> load|export|message
 *
 * prepare writes a Manifest.db backup under <work>/Library/Application Support/MobileSync/
 * Backup/ with one note and one message of the given sizes (lines of plain words); the
 * other runs start the program on it (HOME points at the work folder) and need a display,
 * e.g. xvfb-run -a -s "-screen 0 1600x1200x24".
 */
#include <wx/app.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "fixture/backup_builder.h"
#include "fixture/notes_fixture.h"
#include "fixture/sms_fixture.h"
#include "memory_probe_app.h"

namespace {

std::string Text(size_t mebibytes) {
    const std::string line = "lorem ipsum dolor sit amet, consectetur adipiscing elit\n";
    std::string text;
    text.reserve(mebibytes * 1024 * 1024 + line.size());
    while (text.size() < mebibytes * 1024 * 1024) text += line;
    return text;
}

bool Prepare(const std::string& work, size_t noteMiB, size_t messageMiB) {
    const std::string folder = work + "/Library/Application Support/MobileSync/Backup/probe";
    fixture::BackupBuilder builder(folder, fixture::ManifestKind::Db);
    fixture::NotesFixture notes;
    notes.AddNote(600000000, 600000000, "A long note", Text(noteMiB).c_str());
    fixture::SmsFixture sms;
    sms.AddMessage(sms.AddChat("+15551234567"), Text(messageMiB).c_str(), 600000000, 1);
    const std::string notesDb = work + "/notes.sqlite";
    const std::string smsDb = work + "/sms.db";
    if (!fixture::MakeDirs(work) || !notes.Write(notesDb) || !sms.Write(smsDb)) return false;
    builder.AddFileFromDisk("HomeDomain", "Library/Notes/notes.sqlite", notesDb)
        .AddFileFromDisk("HomeDomain", "Library/SMS/sms.db", smsDb)
        .SetInfoPlist(fixture::PlistDict().SetString("Device Name", "Probe"));
    return builder.Write();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::string(argv[2]) == "prepare") {
        return Prepare(argv[1], std::strtoul(argv[3], nullptr, 10),
                       std::strtoul(argv[4], nullptr, 10))
                   ? 0
                   : 1;
    }
    if (argc != 3) {
        std::fprintf(stderr,
                     "usage: %s <work> prepare <note MiB> <message MiB> | load | export | "
                     "message\n",
                     argv[0]);
        return 2;
    }
    const std::string work = argv[1];
    setenv("HOME", work.c_str(), 1);
    setenv("XDG_DATA_HOME", (work + "/data").c_str(), 1);
    wxApp::SetInstance(new MemoryProbeApp(work, argv[2]));
    char* programOnly[] = {argv[0], nullptr};
    int count = 1;
    return wxEntry(count, programOnly);
}
