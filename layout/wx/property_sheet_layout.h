// CPropertySheetLayout and CPropertyPageLayout: a tabbed sheet of layout pages.
//
// The sheet is a child window holding a tab control (a wxNotebook); pages are created with
// the sheet's GetTabControl() as parent and handed to AddPage(). After the last page,
// SizeToPages() sizes the sheet to its largest page and tells the parent
// (QZ_EVT_PROPPAGE_SIZED_SHEET), whose layout then takes the sheet's size as its minimum.
//
// A sheet that draws its own tabs is created with a tab strip height: then the pages sit in
// a book without tabs (a wxSimplebook) below a band of that height at the sheet's top, which
// the window class paints and whose clicks it turns into SetActivePage (TabStripRect()).
#pragma once

#include <vector>

#include <wx/bookctrl.h>
#include <wx/panel.h>

#include "layout/wx/layout_window.h"

class CPropertySheetLayout;

class CPropertyPageLayout : public wxPanel, public CLayoutWindow {
public:
    CPropertyPageLayout() = default;
    CPropertyPageLayout(wxWindow* parent, wxWindowID id = wxID_ANY, const wxString& section = {});
    bool Create(wxWindow* parent, wxWindowID id = wxID_ANY, const wxString& section = {});
    // The sheet the page was added to, or null.
    CPropertySheetLayout* GetSheet() const { return sheet_; }

private:
    friend class CPropertySheetLayout;
    CPropertySheetLayout* sheet_ = nullptr;
};

class CPropertySheetLayout : public wxPanel, public CLayoutWindow {
public:
    CPropertySheetLayout();
    CPropertySheetLayout(wxWindow* parent, wxWindowID id = wxID_ANY, const wxString& caption = {},
                         const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                         int tabStripHeight = 0);
    bool Create(wxWindow* parent, wxWindowID id = wxID_ANY, const wxString& caption = {},
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                int tabStripHeight = 0);

    // The book holding the pages: a wxNotebook, or a wxSimplebook with an own tab strip.
    wxBookCtrlBase* GetTabControl() const { return book_; }
    // The band above the pages where an own tab strip is drawn; empty without one.
    wxRect TabStripRect() const;
    // Adds a page; anything but a CPropertyPageLayout is refused with a developer message.
    bool AddPage(wxWindow* page, const wxString& title);
    int GetPageCount() const { return static_cast<int>(pages_.size()); }
    CPropertyPageLayout* GetPage(int index) const;
    int GetActiveIndex() const;
    CPropertyPageLayout* GetActivePage() const { return GetPage(GetActiveIndex()); }
    bool SetActivePage(int index);
    bool SetActivePage(const CPropertyPageLayout* page);
    // Sizes the tab control to the largest page, the sheet around it, and tells the parent.
    void SizeToPages();

private:
    void CheckClassInfo();

    wxBookCtrlBase* book_ = nullptr;
    int tabStripHeight_ = 0;
    std::vector<CPropertyPageLayout*> pages_;
    bool classInfoChecked_ = false;

    wxDECLARE_DYNAMIC_CLASS(CPropertySheetLayout);
};
