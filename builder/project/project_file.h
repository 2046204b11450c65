// The project file: a 36-line XML text in code page 1252 that the builder writes byte for byte and reads with pugixml.
#pragma once

#include <functional>
#include <string>

#include "builder/project/project.h"
#include "platform/dialogs.h"

namespace project {

// Shows a message of the project file operations (the caller's message box:
// caption "QzPatcher Standard", OK button). Text is UTF-8.
using MessageFn = std::function<void(const std::string& text, platform::BoxIcon icon)>;

// The extension of project files.
inline constexpr const char* kProjectExtension = ".QzPatchStd";

// The whole file as it goes to disk: CP1252 bytes, CR LF line ends.
std::string ComposeProjectFile(const Project& project);

// Writes the project to path; an existing file is replaced only once the new
// text stands complete beside it, and a read-only one not at all. On failure shows
// path + "\nDatei ließ sich nicht speichern!" and leaves an existing file untouched.
[[nodiscard]] bool SaveProjectFile(const std::string& path, const Project& project, const MessageFn& message);

// Resets the project and reads it from path. Missing elements keep their reset
// values. False (after the message) when nothing exists at path or the text is
// no XML document; a well-formed document with another root loads as a reset project.
[[nodiscard]] bool LoadProjectFile(const std::string& path, Project* project, const MessageFn& message);

// Reads a project file text (CP1252 bytes) into an already reset project; false
// when the text holds no well-formed document.
[[nodiscard]] bool ParseProjectText(const std::string& bytes, Project* project);

// The path with ".QzPatchStd" appended unless it already contains that text
// anywhere (compared without regard to case), as the save dialog does.
std::string WithProjectExtension(const std::string& path);

}  // namespace project
