// The icon (a blue book with a question mark, drawn by us) and the About box.
#include "viewer/ui/about_box.h"

#include <memory>

#include <wx/button.h>
#include <wx/dcmemory.h>
#include <wx/dialog.h>
#include <wx/graphics.h>
#include <wx/image.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

namespace {

// Draws on a 32-unit grid scaled by s, so size 64 doubles every coordinate. Without a graphics
// context the bitmap comes back fully transparent.
wxBitmap IconBitmap(int size) {
    wxImage image(size, size);
    // A new alpha channel starts opaque, so the loop clears it; otherwise the area around the book
    // would be a solid square.
    image.InitAlpha();
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) image.SetAlpha(x, y, 0);
    wxBitmap bitmap(image, 32);
    wxMemoryDC dc(bitmap);
    std::unique_ptr<wxGraphicsContext> g(wxGraphicsContext::Create(dc));
    if (!g) return bitmap;
    const double s = size / 32.0;
    g->SetPen(wxPen(wxColour(10, 30, 90), 1));
    g->SetBrush(wxBrush(wxColour(40, 90, 190)));
    g->DrawRoundedRectangle(4 * s, 2 * s, 24 * s, 28 * s, 3 * s);
    g->SetBrush(wxBrush(wxColour(250, 250, 240)));
    g->DrawRectangle(7 * s, 24 * s, 21 * s, 4 * s);
    g->SetFont(wxFont(wxFontInfo(16 * s).Bold()), *wxWHITE);
    double w = 0, h = 0;
    g->GetTextExtent("?", &w, &h);
    // Centred by the measured text size, then nudged: at size 32 a text 10 wide starts at (32 -
    // 10) / 2 + 1 = 12.
    g->DrawText("?", (32 * s - w) / 2 + 1, (24 * s - h) / 2 + 2 * s);
    return bitmap;
}

}  // namespace

wxIcon VistrelIcon() {
    wxIcon icon;
    icon.CopyFromBitmap(IconBitmap(32));
    return icon;
}

void ShowAboutBox(wxWindow* parent) {
    // The dialog lives on the stack and owns its child controls, so they go with it once ShowModal
    // returns.
    wxDialog box(parent, 100, wxString::FromUTF8("Info über Vistrel"));
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticBitmap(&box, wxID_ANY, IconBitmap(32)), 0, wxALL, 10);
    row->Add(new wxStaticText(&box, wxID_ANY, wxString::FromUTF8("Vistrel, der Hilfe-Betrachter von QzPatch")), 0,
             wxALIGN_CENTER_VERTICAL | wxRIGHT, 10);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(row);
    column->Add(new wxButton(&box, wxID_OK, "OK"), 0, wxALIGN_RIGHT | wxALL, 10);
    // Passes column, and the row inside it, to the dialog, which deletes them.
    box.SetSizerAndFit(column);
    box.ShowModal();
}
