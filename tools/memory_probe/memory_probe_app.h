/*
 * The program's own application object, started on a probe backup, that runs one of the
 * paths where a very long record text costs memory and then ends the program:
 *   load     the backup's lists turned into records (what every other path starts from)
 *   export   load, then Recover of the note and of the conversation into <work>/out
 *   message  load, then the conversation view showing the conversation, painted at its
 *            top and at its bottom
 * It prints the process's peak resident size after each stage; /usr/bin/time -v around
 * the run gives the same peak for the whole run.
 */
#ifndef MEMORY_PROBE_APP_H
#define MEMORY_PROBE_APP_H

#include <string>

#include "shell/main_app.h"

class Device;

class MemoryProbeApp : public MainApp {
  public:
    MemoryProbeApp(std::string work, std::string path);

    bool OnInit() override;
    int OnRun() override;

  private:
    bool Run();
    bool Load(Device* device);
    bool Export(Device* device);
    bool ShowMessage(Device* device);

    std::string work_;
    std::string path_;
    int result_;
};

#endif
