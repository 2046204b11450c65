// The hand-over between the builder and the help viewer Vistrel, which both programs (and the
// viewer's own second start) speak: the viewer's start line, its single-instance names, the
// hand-over of a topic to a running viewer, and the close request at the builder's exit. Built on
// the platform's instance and registry interfaces; the protocol is ours, not the system's.
#pragma once

#include <cstdint>
#include <string>

namespace handover {

// Names both sides rely on.
constexpr char kViewerLockName[] = "VISTREL-5C3E91A2-7D4B-4F08-9E61-2B7A0D4C8F13";
constexpr char kViewerQuestion[] = "HELP_ARE_YOU_ME";
constexpr char kViewerHandOverKey[] = "Software\\Olvenar\\Vistrel2";  // under HKEY_CURRENT_USER
constexpr char kViewerHandOverValue[] = "HelpFile";
// The running viewer reads "HelpFile" and shows that topic (WM_USER + 99).
constexpr std::uint32_t kShowRegistryTopic = 0x463;
// How long each window may take to answer the question.
constexpr unsigned kViewerFindTimeoutMs = 200;
// The hand-over is read into a buffer of 519 bytes with its terminating zero.
constexpr std::size_t kMaxHandOverBytes = 518;

// The viewer's program file under a program folder: "Tools\Vistrel.exe" (posix "Tools/Vistrel").
std::string HelpViewerPath(const std::string& programFolder);

// Starts the viewer with "/titel "title" /chmfile "helpFile" /htmlfile topic /startfile homePage"
// ("-" instead of "/" on posix). A running viewer then takes the topic over and the new process
// ends. False when the program could not be started: the caller shows "Vistrel nicht gefunden?".
[[nodiscard]] bool StartHelpViewer(const std::string& viewerPath, const std::string& title,
                                   const std::string& helpFile, const std::string& topic,
                                   const std::string& homePage);

// The builder's exit: when a viewer runs, brings it to the front and asks it to close.
// True when a viewer was found and told.
bool CloseRunningHelpViewer();

// A second viewer start: when a viewer answers, brings it to the front, stores topic in
// "HelpFile" and sends kShowRegistryTopic. True when a viewer answered.
bool HandTopicToRunningViewer(const std::string& topic);

// The running viewer's side: the topic last handed over ("HelpFile"); false when it cannot be read.
bool ReadHandedOverTopic(std::string* topic);

}  // namespace handover
