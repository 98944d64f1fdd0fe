// One-shot worker threads: callbacks run where and when the program relies on them, and a
// started task deletes itself (its teardown is the last thing it does).

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>
#include <wx/thread.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "bridge/task_thread.h"
#include "fixture/wait_until.h"

namespace {

struct Probe {
    std::atomic<int> setups{0};
    std::atomic<int> runs{0};
    std::atomic<int> teardowns{0};
    std::atomic<bool> setupOnMain{false};
    std::atomic<bool> runOnMain{true};
    std::atomic<bool> runBeforeTeardown{false};
};

void ProbeSetup(void* data) {
    Probe* probe = static_cast<Probe*>(data);
    probe->setupOnMain = wxThread::IsMain();
    ++probe->setups;
}

void ProbeRun(void* data) {
    Probe* probe = static_cast<Probe*>(data);
    probe->runOnMain = wxThread::IsMain();
    ++probe->runs;
}

void ProbeTeardown(void* data) {
    Probe* probe = static_cast<Probe*>(data);
    probe->runBeforeTeardown = probe->runs.load() == 1;
    ++probe->teardowns;
}

// Waits (bounded) until the task has torn itself down.
bool WaitForTeardown(const Probe& probe) {
    return fixture::WaitUntil([&] { return probe.teardowns.load() != 0; },
                              std::chrono::seconds(10));
}

}  // namespace

TEST(TaskThread, RunsOnItsOwnThreadThenTearsDownOnce) {
    Probe probe;
    TaskThread* task = new TaskThread(&probe, ProbeRun, ProbeSetup, ProbeTeardown);
    EXPECT_EQ(probe.setups.load(), 1);
    EXPECT_TRUE(probe.setupOnMain.load());
    EXPECT_EQ(probe.runs.load(), 0);

    EXPECT_EQ(task->Execute(), wxTHREAD_NO_ERROR);
    ASSERT_TRUE(WaitForTeardown(probe));
    EXPECT_EQ(probe.runs.load(), 1);
    EXPECT_FALSE(probe.runOnMain.load());
    EXPECT_TRUE(probe.runBeforeTeardown.load());
    EXPECT_EQ(probe.setups.load(), 1);
    EXPECT_EQ(probe.teardowns.load(), 1);
}

TEST(TaskThread, NullRunStillStartsAndDestroysItself) {
    Probe probe;
    TaskThread* task = new TaskThread(&probe, nullptr, nullptr, ProbeTeardown);
    EXPECT_EQ(task->Execute(), wxTHREAD_NO_ERROR);
    ASSERT_TRUE(WaitForTeardown(probe));
    EXPECT_EQ(probe.runs.load(), 0);
}

TEST(TaskThread, SettersBuildTheSameTaskStepByStep) {
    Probe probe;
    TaskThread* task = new TaskThread(&probe, nullptr, nullptr, nullptr);
    task->RegistSetupTask(ProbeSetup);  // too late to run: setup belongs to construction
    task->RegistRunTask(ProbeRun);
    task->RegistTeardownTask(ProbeTeardown);
    EXPECT_EQ(task->Execute(), wxTHREAD_NO_ERROR);
    ASSERT_TRUE(WaitForTeardown(probe));
    EXPECT_EQ(probe.setups.load(), 0);
    EXPECT_EQ(probe.runs.load(), 1);
}

#if !defined(__SANITIZE_ADDRESS__)
// In a child process: leaves almost no address space, so no thread stack can be mapped,
// then runs a task and exits with 0 when the job ran on this thread and was torn down.
[[noreturn]] void ExecuteWithoutRoomForAThread() {
    long pages = 0;
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm == nullptr || std::fscanf(statm, "%ld", &pages) != 1) std::_Exit(2);
    std::fclose(statm);
    const rlim_t room = static_cast<rlim_t>(pages) * sysconf(_SC_PAGESIZE) + (2 << 20);
    struct rlimit limit;
    limit.rlim_cur = room;
    limit.rlim_max = room;
    if (setrlimit(RLIMIT_AS, &limit) != 0) std::_Exit(3);
    static Probe probe;
    TaskThread* task = new TaskThread(&probe, ProbeRun, nullptr, ProbeTeardown);
    const wxThreadError result = task->Execute();
    const bool ranInline = result != wxTHREAD_NO_ERROR && probe.runs.load() == 1 &&
                           probe.runOnMain.load() && probe.teardowns.load() == 1 &&
                           probe.runBeforeTeardown.load();
    std::_Exit(ranInline ? 0 : 1);
}

// When no thread can be had the job must still happen (run functions free their argument
// and send the events screens wait for): it runs on the calling thread instead.
// The child is a fresh run of this binary: a child forked from this process would find the
// stacks of earlier tests' threads cached by the C library and start its thread after all.
TEST(TaskThreadDeathTest, WithoutAThreadTheJobRunsOnTheCallingThread) {
    const std::string style = ::testing::FLAGS_gtest_death_test_style;
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_EXIT(ExecuteWithoutRoomForAThread(), ::testing::ExitedWithCode(0), "");
    ::testing::FLAGS_gtest_death_test_style = style;
}
#endif
