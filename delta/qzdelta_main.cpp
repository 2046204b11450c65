// qzdelta: makes a delta between two files and applies one, from the command line.
#include <cstdio>
#include <string>
#include <vector>

#include "delta/delta.h"
#include "platform/file.h"
#include "platform/fileops.h"
#include "platform/startup.h"
#include "platform/terminal.h"

namespace {

// Turns a command line into one delta job. main answers a help request or passes the mode and
// three paths to Run, which hands the job a TerminalBar only when stderr is a terminal. The job's
// result code travels back through Run unchanged and becomes the exit code, so those codes have to
// agree with the list in this text.
const char kUsage[] =
    "Aufruf:\n"
    "  qzdelta create ALT NEU DELTA   Delta erstellen, das NEU aus ALT wiederherstellt\n"
    "  qzdelta apply ALT DELTA AUS    Delta auf ALT anwenden und das Ergebnis nach AUS schreiben\n"
    "  qzdelta --help                 Diese Hilfe\n"
    "\n"
    "Exit-Code: 0 Erfolg, 1 falscher Aufruf, 2 Eingabe nicht lesbar, 4 Erstellen fehlgeschlagen,\n"
    "5 Anwenden fehlgeschlagen (falsches Delta oder falsche alte Datei), 10 Ausgabe nicht erstellbar.\n"
    "Die Ausgabe wird erst nach Erfolg an ihren Platz gestellt; eine vorhandene Datei bleibt sonst unberührt.\n";

// A text bar on stderr, redrawn when its position moves a visible step.
class TerminalBar : public delta::ProgressBar {
public:
    void SetRange(std::int32_t low, std::int32_t high) override {
        low_ = low;
        // Keeps high_ above low_, because SetPosition divides by their difference: a range of 0 to
        // 0 becomes 0 to 1.
        high_ = high > low ? high : low + 1;
    }
    void SetPosition(std::int32_t position) override {
        if (position < low_) position = low_;
        if (position > high_) position = high_;
        // Rounds down, so 100 appears only at high_ itself. In the range 0 to 65535, position
        // 32768 gives 50 percent and 25 marks, while 65534 still gives 99.
        const int percent = static_cast<int>((static_cast<std::int64_t>(position - low_) * 100) / (high_ - low_));
        if (percent == shown_) return;
        shown_ = percent;
        char line[80];
        const int filled = percent / 2;
        // The precision cuts the marks to filled and the width pads them to 50 columns, so each
        // line has the same length and fully covers the one before it after the carriage return. 7
        // percent gives 3 marks and 47 blanks.
        std::snprintf(line, sizeof line, "\r[%-50.*s] %3d%%", filled, "##################################################",
                      percent);
        std::fputs(line, stderr);
        std::fflush(stderr);
    }
    // Ends the bar's line so that an error message starts on its own. shown_ is still -1 when
    // nothing was drawn, and then no newline is written.
    void Finish() {
        if (shown_ >= 0) std::fputs("\n", stderr);
    }

private:
    std::int32_t low_ = 0;
    std::int32_t high_ = 65535;
    int shown_ = -1;
};

const char* ResultText(delta::DeltaResult result) {
    switch (result) {
    case delta::kDeltaOk: return "fertig";
    case delta::kDeltaInputUnreadable: return "eine Eingabedatei fehlt, ist nicht lesbar oder größer als 4 GiB - 1";
    case delta::kDeltaCreateFailed: return "das Delta konnte nicht erstellt werden";
    case delta::kDeltaApplyFailed:
        return "das Delta passt nicht zur alten Datei oder ist beschädigt";
    case delta::kDeltaOutputNotCreatable: return "die Ausgabedatei konnte nicht erstellt werden";
    default: return "unbekannter Fehler";
    }
}

bool IsHelp(const std::string& a) {
    return a == "--help" || a == "-h" || (platform::IsSwitchArgument(a) && a.size() > 1 &&
                                          (platform::FoldSwitchValue(a.substr(1)) == "help" || a.substr(1) == "?"));
}

// Runs the job into a work file beside the output and puts it in place only on
// success, so a failed run never leaves a half-written file under the user's name.
int Run(int mode, const std::string& first, const std::string& second, const std::string& output) {
    platform::ReplacementFile work;
    TerminalBar terminalBar;
    delta::ProgressBar* bar = platform::IsTerminal(platform::StandardStream::kError) ? &terminalBar : nullptr;
    // When Begin fails the job is not started, and the failure counts as an output that cannot be
    // created.
    delta::DeltaResult result = work.Begin(output) == platform::kOk
                                    ? delta::RunDeltaJob(mode, bar, first, second, work.ContentPath())
                                    : delta::kDeltaOutputNotCreatable;
    terminalBar.Finish();
    if (result == delta::kDeltaOk && work.Commit() != platform::kOk) result = delta::kDeltaOutputNotCreatable;
    if (result != delta::kDeltaOk) {
        std::fprintf(stderr, "qzdelta: %s (Ergebnis %d)\n", ResultText(result), static_cast<int>(result));
    }
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    platform::UseUserMessageLanguage();
    platform::UseUtf8Console();
    const std::vector<std::string> args = platform::CommandLineArguments(argc, argv);
    // Tested before the argument count, so a help switch in first place wins whatever follows it.
    if (!args.empty() && IsHelp(args[0])) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (args.size() == 4 && (args[0] == "create" || args[0] == "apply")) {
        const int mode = args[0] == "create" ? delta::kModeCreate : delta::kModeApply;
        // The paths go on by position: old, new, delta for create and old, delta, output for
        // apply.
        return Run(mode, args[1], args[2], args[3]);
    }
    std::fputs(kUsage, stderr);
    return delta::kDeltaBadMode;
}
