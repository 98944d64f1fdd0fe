#include "cli_run.h"

#include <sys/wait.h>

#include <cstdlib>
#include <utility>

#include "fixture/backup_builder.h"

namespace {

std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

}  // namespace

CliRun::CliRun(std::string home, std::string work)
    : home_(std::move(home)), work_(std::move(work)) {}

bool CliRun::operator()(const std::vector<std::string>& arguments, const std::string& input) {
    const std::string in = work_ + "/stdin";
    const std::string outFile = work_ + "/stdout";
    const std::string errFile = work_ + "/stderr";
    if (!fixture::WriteFile(in, input)) return false;
    std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY HOME=" + Quoted(home_) +
                          " XDG_DATA_HOME=" + Quoted(home_ + "/data") + " " +
                          (tz.empty() ? std::string() : "TZ=" + Quoted(tz) + " ") +
                          Quoted(std::string(KELVANE_STAGE_DIR) + "/kelvane-cli");
    for (const std::string& argument : arguments) command += " " + Quoted(argument);
    command += " < " + Quoted(in) + " > " + Quoted(outFile) + " 2> " + Quoted(errFile);
    const int result = std::system(command.c_str());
    out = fixture::ReadFile(outFile);
    err = fixture::ReadFile(errFile);
    status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
    return status >= 0;
}
