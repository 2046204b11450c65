// The program's icon and its About box.
#pragma once

#include <wx/icon.h>
#include <wx/window.h>

wxIcon VistrelIcon();
void ShowAboutBox(wxWindow* parent);
