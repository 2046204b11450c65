// Toolbar images drawn with a graphics context on a transparent 24 x 24 bitmap.
#include "viewer/ui/toolbar_images.h"

#include <memory>

#include <wx/dcmemory.h>
#include <wx/graphics.h>
#include <wx/image.h>

namespace {

// Draws one toolbar picture per call, in coordinates of a 24 x 24 square. ToolbarImage prepares a
// transparent bitmap, chooses the normal or grey colours, sets the pen and brush and then picks a
// helper by index. The house, the arrows and the printer's body rely on that brush, while the
// other shapes set their own, so the order of drawing and brush changes matters.
void DrawHouse(wxGraphicsContext* g) {
    wxGraphicsPath roof = g->CreatePath();
    roof.MoveToPoint(3, 12);
    roof.AddLineToPoint(12, 3);
    roof.AddLineToPoint(21, 12);
    roof.CloseSubpath();
    g->FillPath(roof);
    g->DrawRectangle(6, 12, 12, 9);
}

void DrawArrow(wxGraphicsContext* g, bool left) {
    wxGraphicsPath p = g->CreatePath();
    // Both arrows share one set of points, mirrored by x = o + s * value: the tip at 3 stays at 3
    // for left and becomes 24 - 3 = 21 for right.
    const double s = left ? 1 : -1, o = left ? 0 : 24;
    p.MoveToPoint(o + s * 3, 12);
    p.AddLineToPoint(o + s * 12, 4);
    p.AddLineToPoint(o + s * 12, 9);
    p.AddLineToPoint(o + s * 21, 9);
    p.AddLineToPoint(o + s * 21, 15);
    p.AddLineToPoint(o + s * 12, 15);
    p.AddLineToPoint(o + s * 12, 20);
    p.CloseSubpath();
    g->FillPath(p);
}

void DrawPrinter(wxGraphicsContext* g, const wxColour& paper) {
    // The body must come first: it uses the caller's brush, and the lower sheet is then painted
    // over its bottom edge.
    g->DrawRectangle(3, 9, 18, 9);
    g->SetBrush(wxBrush(paper));
    g->DrawRectangle(7, 3, 10, 6);
    g->DrawRectangle(7, 15, 10, 6);
}

void DrawLens(wxGraphicsContext* g, const wxColour& glass, const wxColour& handleColour) {
    g->SetBrush(wxBrush(glass));
    g->DrawEllipse(3, 3, 12, 12);
    wxGraphicsPath handle = g->CreatePath();
    // The circle has its centre at 9, 9 and radius 6, so its rim passes close to 13, 13, where the
    // handle begins.
    handle.MoveToPoint(13, 13);
    handle.AddLineToPoint(21, 21);
    g->SetPen(wxPen(handleColour, 3));
    g->StrokePath(handle);
}

// A page of the contents: a sheet with a title bar and three lines.
void DrawContents(wxGraphicsContext* g, const wxColour& paper, const wxColour& ink) {
    g->SetBrush(wxBrush(paper));
    g->DrawRectangle(4, 3, 16, 18);
    g->SetBrush(wxBrush(ink));
    g->DrawRectangle(4, 3, 16, 4);
    // The lines lie at y 10, 13.5 and 17 and are 10, 7 and 10 wide.
    for (int line = 0; line < 3; ++line) g->DrawRectangle(7, 10 + line * 3.5, 10 - (line % 2) * 3, 1.5);
}

}  // namespace

wxBitmap ToolbarImage(int index, bool disabled) {
    wxImage image(kToolImageSize, kToolImageSize);
    image.InitAlpha();
    for (int y = 0; y < kToolImageSize; ++y)
        for (int x = 0; x < kToolImageSize; ++x) image.SetAlpha(x, y, 0);
    wxBitmap bitmap(image, 32);
    {
        // The inner block ends the graphics context and then the DC before the bitmap is returned,
        // so the drawing is complete and the bitmap no longer selected.
        wxMemoryDC dc(bitmap);
        std::unique_ptr<wxGraphicsContext> g(wxGraphicsContext::Create(dc));
        if (!g) return bitmap;
        g->SetAntialiasMode(wxANTIALIAS_DEFAULT);
        const wxColour ink = disabled ? wxColour(150, 150, 150) : wxColour(30, 60, 140);
        const wxColour light = disabled ? wxColour(220, 220, 220) : wxColour(255, 255, 255);
        const wxColour glass = disabled ? wxColour(225, 225, 225) : wxColour(190, 220, 250);
        g->SetPen(wxPen(disabled ? wxColour(120, 120, 120) : wxColour(10, 20, 60), 1));
        g->SetBrush(wxBrush(ink));
        switch (index) {
            case 0: DrawHouse(g.get()); break;
            case 1: DrawArrow(g.get(), true); break;
            case 2: DrawArrow(g.get(), false); break;
            case 3: DrawPrinter(g.get(), light); break;
            case 4:
                g->SetPen(wxPen(disabled ? wxColour(120, 120, 120) : wxColour(10, 20, 60), 2));
                DrawLens(g.get(), glass, ink);
                break;
            case kContentsImage: DrawContents(g.get(), light, ink); break;
            // An unknown index leaves the bitmap fully transparent.
            default: break;
        }
    }
    return bitmap;
}
