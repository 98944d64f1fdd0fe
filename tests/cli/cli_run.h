/*
 * Runs the staged kelvane-cli binary for the tests as a user would from a shell: with
 * DISPLAY unset, a home of the test's choosing, standard input from a text and standard
 * output and error captured (neither is a terminal).
 */
#ifndef KELVANE_CLI_RUN_H
#define KELVANE_CLI_RUN_H

#include <string>
#include <vector>

class CliRun {
  public:
    // home: HOME for the run (XDG_DATA_HOME is home + "/data"); work: a scratch folder.
    CliRun(std::string home, std::string work);

    // Runs kelvane-cli with the arguments; true when it ran at all.
    bool operator()(const std::vector<std::string>& arguments, const std::string& input = "");

    // TZ for the runs; "" leaves the test's own.
    std::string tz;

    int status = -1;
    std::string out;
    std::string err;

  private:
    std::string home_;
    std::string work_;
};

#endif
