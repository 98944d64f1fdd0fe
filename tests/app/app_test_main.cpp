// Entry of the program's window-less tests. wxWidgets' base services (strings, files,
// XML, streams, image handlers, the zip file system) need an initialised library, so the
// tests run inside a wxInitializer scope; no display is opened here.

#include <gtest/gtest.h>
#include <wx/filesys.h>
#include <wx/fs_arc.h>
#include <wx/image.h>
#include <wx/init.h>

#include <cstdio>

#include "bridge/task_thread.h"
#include "common/domain_option.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    wxInitializer initializer(argc, argv);
    if (!initializer.IsOk()) {
        std::fprintf(stderr, "wxWidgets could not be initialised\n");
        return 1;
    }
    wxFileSystem::AddHandler(new wxArchiveFSHandler);
    wxInitAllImageHandlers();
    // As the program does at start-up: update checks run on the bridge's task threads.
    DomainOption::SetBackgroundStarter(TaskThread::Start);
    return RUN_ALL_TESTS();
}

// Under the sanitizer build: the HEVC encoder behind the fixtures' HEIC writer keeps
// buffers of every encoder it opened after libheif released it; not a leak of ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libx265.so\n";
}
