// The toolbar's 24 x 24 images, drawn by us: Start, Back, Forward, Print, Search (normal and disabled).
#pragma once

#include <wx/bitmap.h>

constexpr int kToolImageSize = 24;

// index 0..4 in button order; disabled: the greyed form.
wxBitmap ToolbarImage(int index, bool disabled);
