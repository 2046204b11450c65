// The main sheet and its own tab strip.
#include "builder/pages/main_sheet.h"

#include <wx/control.h>
#include <wx/dcbuffer.h>
#include <wx/settings.h>

#include "builder/pages/create_page.h"
#include "builder/pages/file_settings_page.h"
#include "builder/pages/texts_page.h"
#include "layout/wx/accessible_overlay.h"

namespace {

// The strip's height and the room around a label.
constexpr int kStripHeight = 24;
constexpr int kLabelPadding = 24;

// Lightens each colour channel separately by the same amount.
wxColour Lightened(const wxColour& colour, int amount) {
    return wxColour(pages::Lighten(colour.Red(), amount), pages::Lighten(colour.Green(), amount),
                    pages::Lighten(colour.Blue(), amount));
}

}  // namespace

wxIMPLEMENT_DYNAMIC_CLASS(CMainSheet, CPropertySheetLayout);

class CMainSheet::TabsAccess : public layout_wx::AccessibleOverlay {
public:
    explicit TabsAccess(CMainSheet* sheet)
        : AccessibleOverlay(sheet, platform::AccessibleRole::PageTabList), sheet_(sheet) {}
    std::string Name() const override { return sheet_->GetLabel().utf8_string(); }
    int Count() const override { return sheet_->GetPageCount(); }
    platform::AccessibleEntry Entry(int index) const override {
        platform::AccessibleEntry entry;
        entry.name = sheet_->GetTabControl()->GetPageText(static_cast<std::size_t>(index)).utf8_string();
        entry.selected = index == sheet_->GetActiveIndex();
        const pages::TabRow row = sheet_->Tabs();
        entry.x = row.Left(index);
        entry.width = row.width;
        entry.height = row.height;
        return entry;
    }
    void Select(int index) override { sheet_->ActivatePage(index); }

private:
    CMainSheet* sheet_;
};

CMainSheet::CMainSheet() = default;
CMainSheet::~CMainSheet() = default;

CMainSheet::CMainSheet(wxWindow* parent, const pages::PageContext& context)
    : CPropertySheetLayout(parent, wxID_ANY, wxString::FromUTF8("Eigenschaftsblatt"), wxPoint(0, 0),
                           wxSize(100, 100), kStripHeight) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    filePage_ = new CProjektEinstellungen(GetTabControl());
    textsPage_ = new CSonstiges(GetTabControl(), context.places);
    createPage_ = new CPatchErstellen(GetTabControl(), context);
    AddPage(filePage_, wxString::FromUTF8("Datei-Einstellung"));
    AddPage(textsPage_, wxString::FromUTF8("Sonstiges"));
    AddPage(createPage_, wxString::FromUTF8("Erstellen"));
    SetActivePage(0);
    Bind(wxEVT_PAINT, &CMainSheet::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, &CMainSheet::OnLeftDown, this);
    Bind(wxEVT_CHAR_HOOK, &CMainSheet::OnCharHook, this);
    tabsAccess_ = std::make_unique<TabsAccess>(this);
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        tabsAccess_->Place(TabStripRect());
        event.Skip();
    });
}

void CMainSheet::SetDocument(CQzPatchStdDoc* document) {
    filePage_->SetDocument(document);
    textsPage_->SetDocument(document);
    createPage_->SetDocument(document);
}

void CMainSheet::ActivatePage(int index) {
    if (GetActiveIndex() != index) SetActivePage(index);
    Refresh();
    if (tabsAccess_) tabsAccess_->Changed();
}

void CMainSheet::StepPage(int step) {
    const int count = GetPageCount();
    if (count <= 0) return;
    const int index = ((GetActiveIndex() + step) % count + count) % count;
    ActivatePage(index);
    if (CPropertyPageLayout* page = GetPage(index)) page->SetFocus();
}

void CMainSheet::OnCharHook(wxKeyEvent& event) {
    const int key = event.GetKeyCode();
    if (event.GetModifiers() == wxMOD_CONTROL && (key == WXK_TAB || key == WXK_PAGEDOWN)) {
        StepPage(1);
        return;
    }
    if ((event.GetModifiers() == (wxMOD_CONTROL | wxMOD_SHIFT) && key == WXK_TAB) ||
        (event.GetModifiers() == wxMOD_CONTROL && key == WXK_PAGEUP)) {
        StepPage(-1);
        return;
    }
    event.Skip();
}

// Computed afresh for each paint and each click, so what is drawn and what is hit share the same
// geometry. All tabs get the width of the widest label: labels of 90, 55 and 50 pixels give 90 +
// 24 = 114 for each.
pages::TabRow CMainSheet::Tabs() const {
    pages::TabRow row;
    const wxRect band = TabStripRect();
    row.first = band.x + 2;
    row.height = band.height;
    row.count = GetPageCount();
    int widest = 0;
    for (int i = 0; i < row.count; ++i) {
        const int width = GetTextExtent(GetTabControl()->GetPageText(static_cast<std::size_t>(i))).x;
        if (width > widest) widest = width;
    }
    row.width = widest + kLabelPadding;
    return row;
}

void CMainSheet::OnLeftDown(wxMouseEvent& event) {
    const wxRect band = TabStripRect();
    // The height is passed relative to the strip's top; a negative index means that no tab was
    // hit.
    const int index = Tabs().IndexAt(event.GetX(), event.GetY() - band.y);
    if (index >= 0) ActivatePage(index);
    event.Skip();
}

void CMainSheet::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    const wxColour text = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT);
    const wxColour dark = IsEnabled() ? wxSystemSettings::GetColour(wxSYS_COLOUR_3DDKSHADOW)
                                      : wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT);
    const wxColour light = wxSystemSettings::GetColour(wxSYS_COLOUR_3DHIGHLIGHT);
    const wxColour shadow = wxSystemSettings::GetColour(wxSYS_COLOUR_3DSHADOW);
    // Below the tabs: the button face; the band behind them lighter.
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(face));
    // Painted first, because the band, the tabs and the lines are laid over it.
    dc.DrawRectangle(GetClientRect());
    const wxRect band = TabStripRect();
    dc.SetBrush(wxBrush(Lightened(face, pages::kBandLighten)));
    dc.DrawRectangle(band);
    const pages::TabRow row = Tabs();
    dc.SetFont(GetFont());
    for (int i = 0; i < row.count; ++i) {
        const bool selected = i == GetActiveIndex();
        // In a band 24 high the selected tab spans the full height, while the others start 2
        // pixels lower and are 22 high, so all end on the same line. One pixel less in width
        // leaves a gap between neighbours.
        const wxRect tab(row.Left(i), band.y + (selected ? 0 : 2), row.width - 1, band.height - (selected ? 0 : 2));
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(selected ? face : Lightened(face, pages::kTabLighten)));
        // The selected tab is filled one pixel further down, joining it to the page face below.
        dc.DrawRectangle(tab.x, tab.y, tab.width, tab.height + (selected ? 1 : 0));
        // Edges: one highlight line left and on top, one shadow line on the right.
        dc.SetPen(wxPen(light));
        dc.DrawLine(tab.GetLeft(), tab.GetBottom(), tab.GetLeft(), tab.GetTop());
        dc.DrawLine(tab.GetLeft(), tab.GetTop(), tab.GetRight(), tab.GetTop());
        dc.SetPen(wxPen(shadow));
        // DrawLine leaves out its end point, so the extra 1 takes the shadow down to the tab's
        // last pixel row.
        dc.DrawLine(tab.GetRight(), tab.GetTop(), tab.GetRight(), tab.GetBottom() + 1);
        // Labels: single line, centred, shortened with an ellipsis.
        const wxString label = wxControl::Ellipsize(GetTabControl()->GetPageText(static_cast<std::size_t>(i)), dc, wxELLIPSIZE_END,
                                                    tab.width - 8);
        dc.SetTextForeground(selected ? text : dark);
        const wxSize extent = dc.GetTextExtent(label);
        // Centred in both directions: a label 61 wide in a tab 113 wide starts (113 - 61) / 2 = 26
        // pixels from its left edge.
        dc.DrawText(label, tab.x + (tab.width - extent.x) / 2, tab.y + (tab.height - extent.y) / 2);
    }
    // The line under the unselected tabs, broken where the selected one opens into its page.
    dc.SetPen(wxPen(light));
    const int active = GetActiveIndex();
    const int bottom = band.GetBottom();
    // With no active page the index is -1 and the gap falls at the first tab, which keeps Left()
    // from getting a negative index.
    dc.DrawLine(band.x, bottom, row.Left(active < 0 ? 0 : active), bottom);
    // Resumes where the active tab's drawn width ends; the extra 1 again makes up for the end
    // point DrawLine omits.
    dc.DrawLine(row.Left(active < 0 ? 0 : active) + row.width - 1, bottom, band.GetRight() + 1, bottom);
}
