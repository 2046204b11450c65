// The layout sheet and its pages.
#include "layout/wx/property_sheet_layout.h"

#include <algorithm>
#include <typeinfo>

#include <wx/notebook.h>
#include <wx/simplebook.h>

#include "layout/wx/accessible_overlay.h"
#include "layout/wx/layout_events.h"

wxIMPLEMENT_DYNAMIC_CLASS(CPropertySheetLayout, wxPanel);

namespace {

const layout::Margins kNoMargins{0, 0, 0, 0};

}  // namespace

CPropertyPageLayout::CPropertyPageLayout(wxWindow* parent, wxWindowID id, const wxString& section) {
    Create(parent, id, section);
}

// The layout is attached only once the panel exists; a failed creation returns before that.
bool CPropertyPageLayout::Create(wxWindow* parent, wxWindowID id, const wxString& section) {
    if (!wxPanel::Create(parent, id, wxDefaultPosition, wxDefaultSize,
                         wxTAB_TRAVERSAL | wxCLIP_CHILDREN | wxFULL_REPAINT_ON_RESIZE))
        return false;
    SetSectionName(section);
    AttachLayout(this);
    return true;
}

CPropertySheetLayout::CPropertySheetLayout() = default;

CPropertySheetLayout::CPropertySheetLayout(wxWindow* parent, wxWindowID id, const wxString& caption,
                                           const wxPoint& pos, const wxSize& size, int tabStripHeight) {
    Create(parent, id, caption, pos, size, tabStripHeight);
}

bool CPropertySheetLayout::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                                  const wxSize& size, int tabStripHeight) {
    if (!wxPanel::Create(parent, id, pos, size, wxTAB_TRAVERSAL | wxCLIP_CHILDREN | wxFULL_REPAINT_ON_RESIZE))
        return false;
    SetLabel(caption);
    AttachLayout(this);
    // A negative height counts as 0 and so gives a notebook with its own tabs.
    tabStripHeight_ = std::max(0, tabStripHeight);
    if (tabStripHeight_ > 0)
        book_ = new wxSimplebook(this, wxID_ANY);
    else
        book_ = new wxNotebook(this, wxID_ANY);
    // Assistive programs read the tabs under the sheet's caption.
    layout_wx::NameControl(book_, caption);
    // Only the top margin differs from zero: a strip height of 30 starts the book at y 30, while 0
    // lets it fill the sheet.
    layout::Margins margins = kNoMargins;
    margins.top = tabStripHeight_;
    BeginGroup(layout::Orientation::Column, &margins);
    AddWindow(book_);
    EndGroup(&margins);
    return true;
}

wxRect CPropertySheetLayout::TabStripRect() const {
    if (tabStripHeight_ == 0) return {};
    return {0, 0, GetClientSize().x, tabStripHeight_};
}

// Called from AddPage() because during construction typeid would still name the base class. The
// flag is set first, so the message appears at most once per sheet.
void CPropertySheetLayout::CheckClassInfo() {
    if (classInfoChecked_) return;
    classInfoChecked_ = true;
    // A class derived from the sheet that does not declare its own class information
    // reports the sheet's.
    if (typeid(*this) != typeid(CPropertySheetLayout) && GetClassInfo() == wxCLASSINFO(CPropertySheetLayout)) {
        ShowDeveloperMessage("Fehler!\nIMPLEMENT_DYNAMIC(CMyPropertySheet, CPropertySheetLayout)\nvergessen????",
                             this);
    }
}

// A null page fails the cast and is refused too. The page is recorded only after the book accepts
// it, which keeps the indexes of pages_ and the book equal. The first page added becomes the
// selected one.
bool CPropertySheetLayout::AddPage(wxWindow* page, const wxString& title) {
    CheckClassInfo();
    auto* layoutPage = dynamic_cast<CPropertyPageLayout*>(page);
    if (!layoutPage || !book_) {
        ShowDeveloperMessage("AddPage() failed.\nIs this page a CPropertyPageLayout?\n"
                             "IMPLEMENT_DYNCREATE(CMyPropertyPage1, CPropertyPage)\nand not CPropertyPageLayout?",
                             this);
        return false;
    }
    if (page->GetParent() != book_) page->Reparent(book_);
    if (!book_->AddPage(page, title, pages_.empty())) return false;
    layoutPage->sheet_ = this;
    pages_.push_back(layoutPage);
    return true;
}

// An index of -1, as GetActiveIndex() returns without a book, gives null.
CPropertyPageLayout* CPropertySheetLayout::GetPage(int index) const {
    return index >= 0 && index < GetPageCount() ? pages_[static_cast<std::size_t>(index)] : nullptr;
}

int CPropertySheetLayout::GetActiveIndex() const { return book_ ? book_->GetSelection() : -1; }

// A valid page implies a book, so book_ needs no test of its own. ChangeSelection() sends no
// page-changing events, unlike SetSelection().
bool CPropertySheetLayout::SetActivePage(int index) {
    if (!GetPage(index)) return false;
    book_->ChangeSelection(static_cast<std::size_t>(index));
    if (tabStripHeight_ > 0) RefreshRect(TabStripRect());  // the own tabs show the new page
    return true;
}

// A null page or one of another sheet is not found and gives false.
bool CPropertySheetLayout::SetActivePage(const CPropertyPageLayout* page) {
    const auto at = std::find(pages_.begin(), pages_.end(), page);
    return at != pages_.end() && SetActivePage(static_cast<int>(at - pages_.begin()));
}

// Width and height are maximised separately: pages of 300x200 and 250x400 give 300x400.
void CPropertySheetLayout::SizeToPages() {
    if (!book_) return;
    wxSize largest(0, 0);
    for (const CPropertyPageLayout* page : pages_) {
        const wxSize min = page->GetMinSize();
        largest.x = std::max(largest.x, min.x);
        largest.y = std::max(largest.y, min.y);
    }
    // CalcSizeFromPage() adds the room the book needs around a page. The item's minimum must be
    // set before UpdateMinimum(), which derives the sheet's minimum from it.
    if (layout::Item* item = CLayoutWindow::FindItem(book_)) item->minSize = layout_wx::FromWx(book_->CalcSizeFromPage(largest));
    UpdateMinimum();
    const wxSize current = GetSize();
    const wxSize min = MinimumWindowSize();
    // The sheet only grows: at 500x300 with a minimum of 400x350 it becomes 500x350.
    SetSize(std::max(current.x, min.x), std::max(current.y, min.y));
    // An unchanged size need not raise a size event, so the new minimum is laid out explicitly.
    RelayoutNow();
    // Sent last, so that the parent finds the final size. ProcessEvent() runs its handler before
    // this method returns.
    if (wxWindow* parent = GetParent()) {
        wxCommandEvent sized(QZ_EVT_PROPPAGE_SIZED_SHEET, GetId());
        sized.SetEventObject(this);
        parent->GetEventHandler()->ProcessEvent(sized);
    }
}
