// Message boxes and the folder browser, with a process-wide hook so front ends and tests can take them over.
#pragma once

#include <string>
#include <utility>

namespace platform {

enum class BoxIcon { None, Information, Warning, Error, Question };
enum class BoxButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };
// The values of the Windows button ids (IDOK ...), which callers may store.
enum class BoxAnswer { Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

struct BoxRequest {
    BoxRequest() = default;
    // A task-modal box without owner.
    BoxRequest(std::string caption_, std::string text_, BoxIcon icon_, BoxButtons buttons_, bool topmost_)
        : caption(std::move(caption_)), text(std::move(text_)), icon(icon_), buttons(buttons_), topmost(topmost_) {}

    std::string caption;  // UTF-8
    std::string text;     // UTF-8, '\n' for line breaks
    BoxIcon icon = BoxIcon::None;
    BoxButtons buttons = BoxButtons::Ok;
    bool topmost = false;
    bool taskModal = true;
    void* owner = nullptr;  // native owner window, or none
};

// Takes over every box of the process; returns the answer. A handler of nullptr
// gives the boxes back to the system backend.
using BoxHandler = BoxAnswer (*)(const BoxRequest& request, void* context);
void SetMessageBoxHandler(BoxHandler handler, void* context);

// Shows the box through the installed handler, else through the system: a real
// box on Windows; on posix "Caption: text" on stderr, questions answered from the
// terminal when there is one, otherwise with No (or Cancel when there is no No).
BoxAnswer ShowMessageBox(const BoxRequest& request);

// The system's folder browser with start preselected; false when the user cancels.
// A chosen item without a file-system path gives true and an empty *chosen.
// On posix a prompt on stderr answered on stdin (EOF, an empty line or a stdin
// that is no terminal cancels).
bool BrowseForFolder(const std::string& start, std::string* chosen);

}  // namespace platform
