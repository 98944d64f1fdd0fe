/*
 * One-shot background job: a detached thread that runs one plain function on one untyped
 * argument and then deletes itself. Every slow job of the program (content load, thumbnail
 * load, export, update check) runs this way; results go back to the GUI thread only as
 * queued events.
 */
#ifndef KELVANE_TASK_THREAD_H
#define KELVANE_TASK_THREAD_H

#include <wx/thread.h>

#include <atomic>

class TaskThread : public wxThread {
  public:
    typedef void (*Task)(void* data);

    TaskThread();
    // Stores the four values; calls setup(data) at once on the constructing thread when
    // setup is not null. data is not owned.
    TaskThread(void* data, Task run, Task setup, Task teardown);
    // Runs teardown(data) when it is not null; for a started task this happens on the
    // worker thread just before it ends.
    ~TaskThread() override;

    void RegistRunTask(Task run) { run_ = run; }
    void RegistSetupTask(Task setup) { setup_ = setup; }
    void RegistTeardownTask(Task teardown) { teardown_ = teardown; }

    // Creates and starts the thread; after this call the object belongs to itself and the
    // caller must not touch it. Returns what Run() returned. Must be called on a heap object.
    //
    // When no thread can be created or started the job still must not be lost: run
    // functions free their argument and send the finish events that screens wait for, so
    // the job runs at once on the calling thread instead, the object deletes itself and the
    // native error is returned (and written to the system log).
    wxThreadError Execute();

    // Makes a task of run and teardown (no setup) on data and executes it.
    static void Start(void* data, Task run, Task teardown);

    // Shutdown. RequestStop asks every task running now to stop at its next item; tasks
    // started later are not affected. A run function that works through items asks
    // StopRequested between two of them and, when it is true, returns without producing
    // more (it still frees what it owns). RunningCount is the number of tasks executed
    // and not yet destroyed, so a window can wait for zero before it goes.
    static void RequestStop();
    static bool StopRequested();
    static int RunningCount();

  protected:
    ExitCode Entry() override;

  private:
    void* data_;
    Task run_;
    Task setup_;
    Task teardown_;
    // The stop generation this task started in; a later RequestStop concerns it.
    unsigned generation_;
    bool counted_;

    static std::atomic<unsigned> stopGeneration_;
    static std::atomic<int> running_;
};

#endif
