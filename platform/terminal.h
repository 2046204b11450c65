// Whether a standard stream is a terminal (a console on Windows).
#pragma once

namespace platform {

enum class StandardStream { kInput, kOutput, kError };

// True when the stream goes to or comes from a terminal rather than a file or a pipe.
bool IsTerminal(StandardStream stream);

}  // namespace platform
