// The toolbar's 24 x 24 images, drawn by us: Start, Back, Forward, Print, Search, Contents (normal
// and disabled).
#pragma once

#include <wx/bitmap.h>

constexpr int kToolImageSize = 24;

// The contents button's image (after the five of the buttons in mask order).
constexpr int kContentsImage = 5;

// index 0..4 in button order, or kContentsImage; disabled: the greyed form.
wxBitmap ToolbarImage(int index, bool disabled);
