// A script of window actions for the viewer's own window tests (QZ_VISTREL_TEST=<file>):
// one command a line, run one after the other, results on stdout as "word values" lines.
#pragma once

#include <string>
#include <vector>

#include <wx/timer.h>

class CHelpWindowDlg;

class CTestDriver : public wxEvtHandler {
public:
    CTestDriver(CHelpWindowDlg* window, const std::string& scriptPath, std::string shotFolder);

private:
    void Next();
    void Step(int delayMs = 50) { timer_.StartOnce(delayMs); }
    void Report();
    void Shot(const std::string& name);
    void Compare(const std::vector<std::string>& terms);

    CHelpWindowDlg* window_;
    std::vector<std::string> lines_;
    std::size_t at_ = 0;
    std::string shots_;
    wxTimer timer_;
    std::string waitUrl_;
    int waitedMs_ = 0;
};
