/*
 * The options file option.cfg next to the executable: the web addresses the Help,
 * Support and Home commands open and the address of the published update description.
 * Read once at start-up into the global kOption; only read afterwards. The update check
 * that downloads the description lives here too (see update_check.h for its pieces).
 */
#ifndef KELVANE_DOMAIN_OPTION_H
#define KELVANE_DOMAIN_OPTION_H

#include <wx/string.h>
#include <wx/xml/xml.h>

class WXDLLIMPEXP_FWD_BASE wxEvtHandler;

class DomainOption {
  public:
    // How a check reaches its worker thread: starts run(data) in the background and
    // teardown(data) once it is done. The program installs the thread class's starter at
    // start-up, so these options need not know the bridge's threads.
    typedef void (*Job)(void* data);
    typedef void (*BackgroundStarter)(void* data, Job run, Job teardown);
    // Installs the starter of every later check; without one a check runs on the calling
    // thread.
    static void SetBackgroundStarter(BackgroundStarter starter);
    // Asked by a running check while it downloads: true ends the download at once and the
    // check then answers nothing (the program is closing). Without one a check runs on.
    typedef bool (*StopQuery)();
    static void SetStopQuery(StopQuery query);

    // True when url can name a service of this build: an http or https address whose host
    // is not one of the names reserved for examples and tests (".example", ".invalid",
    // ".test", ".localhost", "example.com/.net/.org"), which the shipped option.cfg uses
    // as placeholders.
    static bool IsServiceAddress(const wxString& url);

    // Default limits of one update download, in seconds.
    static constexpr long kConnectTimeout = 15;
    static constexpr long kTransferTimeout = 60;

    explicit DomainOption(const wxString& path);
    DomainOption(const DomainOption& other) = default;
    DomainOption& operator=(const DomainOption& other) = delete;
    virtual ~DomainOption();

    void SetFilePath(const wxString& path);
    // True when the file exists, parses as UTF-8 XML and has a root element.
    bool CheckIntegrity();
    // Reads the seven entries by position (the child nodes of the root's first child).
    // Entries after a missing one stay empty. True only when all seven were found.
    bool Init();

    const wxString& GetHelpUrl() const { return helpUrl_; }
    const wxString& GetSupportUrl() const { return supportUrl_; }
    // Entry 5 with "-update.xml" appended; empty when entry 5 is missing.
    const wxString& GetUpdateUrl() const { return updateUrl_; }
    const wxString& GetHomeUrl() const { return homeUrl_; }

    // Starts one update check on its own worker thread and returns at once. The worker
    // works on a copy of this object, so the check survives this object's deletion. The
    // answer arrives as a wxEVT_CHECK_FOR_UPDATE command event (see update_check.h).
    void StartCheckVersionNoForUpdate();
    // Downloads the update description and queues the answer. Blocks for at most the
    // transfer limit; runs on the worker thread.
    void DoCheckUpdate();

    // Limits for later checks (tests use short ones). Non-positive values keep the
    // defaults.
    void SetUpdateLimits(long connectSeconds, long transferSeconds);
    // Where answers go; null (the default) means the application object, which hands
    // them to its top-level window. The handler must outlive every running check.
    void SetAnswerTarget(wxEvtHandler* target) { answerTarget_ = target; }

  private:
    void ClearEntries();

    wxString filePath_;
    wxXmlDocument document_;
    wxString helpUrl_;
    wxString entry2_;
    wxString supportUrl_;
    wxString entry4_;
    wxString updateUrl_;
    wxString homeUrl_;
    wxString entry7_;
    long connectTimeout_;
    long transferTimeout_;
    wxEvtHandler* answerTarget_;
};

// The program's options, created by start-up and deleted by MainApp::OnExit.
extern DomainOption* kOption;

#endif
