// A script of window actions for the viewer's own window tests, run by the test variant of the
// viewer (vistrel_test_app.cpp): one command a line, run one after the other, results on stdout
// as "word values" lines. The "wait-..." commands poll for a state of the window with a deadline;
// one that gives up says "timeout <command>: saw <what it saw>" and the script goes on.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include <wx/image.h>
#include <wx/timer.h>

class CHelpWindowDlg;

class CTestDriver : public wxEvtHandler {
public:
    CTestDriver(CHelpWindowDlg* window, const std::string& scriptPath, std::string shotFolder);

private:
    void Next();
    void Step(int delayMs = kPaceMs) { timer_.StartOnce(delayMs); }
    // Polls until() every kPaceMs; after the deadline reports what seen() says and goes on.
    void WaitFor(const std::string& command, std::function<bool()> until, std::function<std::string()> seen);
    void Run(const std::string& word, const std::string& rest);
    void Report();
    void Shot(const std::string& name);
    void Compare(const std::vector<std::string>& terms);
    // The screen as it is now, within area.
    static wxImage Screen(const wxRect& area);

    // The pause between two commands and between two looks of a wait.
    static constexpr int kPaceMs = 50;
    // How long a wait looks before it gives up: a loaded machine may take many seconds to paint.
    static constexpr std::chrono::seconds kWaitDeadline{40};

    CHelpWindowDlg* window_;
    std::vector<std::string> lines_;
    std::size_t at_ = 0;
    std::string shots_;
    wxTimer timer_;
    std::string waitCommand_;
    std::function<bool()> until_;
    std::function<std::string()> seen_;
    std::chrono::steady_clock::time_point deadline_;
};
