// CMainSheet: the main window's sheet of three pages under an own tab strip.
#pragma once

#include "builder/pages/page_context.h"
#include "builder/pages/tab_strip.h"
#include "layout/wx/property_sheet_layout.h"

class CQzPatchStdDoc;
class CProjektEinstellungen;
class CSonstiges;
class CPatchErstellen;

class CMainSheet : public CPropertySheetLayout {
public:
    CMainSheet() = default;
    // The pages get what they need from the program through context.
    CMainSheet(wxWindow* parent, const pages::PageContext& context);

    CProjektEinstellungen* FilePage() const { return filePage_; }
    CSonstiges* TextsPage() const { return textsPage_; }
    CPatchErstellen* CreatePage() const { return createPage_; }

    // Gives every page the current document and refreshes the two project pages from it.
    void SetDocument(CQzPatchStdDoc* document);
    // Activates a page as the commands do (clicks on the tabs do it too).
    void ActivatePage(int index);

    // Where the tabs lie inside the strip.
    pages::TabRow Tabs() const;

private:
    void OnPaint(wxPaintEvent& event);
    void OnLeftDown(wxMouseEvent& event);

    CProjektEinstellungen* filePage_ = nullptr;
    CSonstiges* textsPage_ = nullptr;
    CPatchErstellen* createPage_ = nullptr;

    wxDECLARE_DYNAMIC_CLASS(CMainSheet);
};
