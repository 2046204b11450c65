// How the library talks to the user: message boxes through the platform hook, and the desktop for the terminator.
#pragma once

#include <memory>
#include <string>

#include "platform/dialogs.h"
#include "platform/process.h"

namespace util {

// What a program that loads the library brings to it: a presenter for boxes
// (installed once, before the first box) and the desktop of other programs'
// windows. The shared library sets both at load time; tests set their own.
using UiSetup = void (*)();
using DesktopFactory = std::unique_ptr<platform::Desktop> (*)();
void SetUiSetup(UiSetup setup);
void SetDesktopFactory(DesktopFactory factory);

// Runs the presenter setup once per process. Every export calls it first.
void PrepareUi();
// The desktop for one run of the terminator, or null when there is none.
std::unique_ptr<platform::Desktop> OpenDesktop();

// The calling program's title: its file name without extension.
std::string ApplicationTitle();

platform::BoxAnswer Ask(const std::string& caption, const std::string& text, platform::BoxIcon icon,
                        platform::BoxButtons buttons);
// An OK box with the application's title as caption.
void Tell(const std::string& text, platform::BoxIcon icon);

}  // namespace util
