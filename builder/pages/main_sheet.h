// CMainSheet: the main window's sheet of three pages under an own tab strip.
#pragma once

#include <memory>

#include "builder/pages/page_context.h"
#include "builder/pages/tab_strip.h"
#include "layout/wx/property_sheet_layout.h"

class CQzPatchStdDoc;
class CProjektEinstellungen;
class CSonstiges;
class CPatchErstellen;

class CMainSheet : public CPropertySheetLayout {
public:
    CMainSheet();
    // The pages get what they need from the program through context.
    CMainSheet(wxWindow* parent, const pages::PageContext& context);
    ~CMainSheet() override;

    CProjektEinstellungen* FilePage() const { return filePage_; }
    CSonstiges* TextsPage() const { return textsPage_; }
    CPatchErstellen* CreatePage() const { return createPage_; }

    // Gives every page the current document and refreshes the two project pages from it.
    void SetDocument(CQzPatchStdDoc* document);
    // Activates a page as the commands do (clicks on the tabs do it too).
    void ActivatePage(int index);
    // Ctrl+Tab and Ctrl+PgDn go to the next page, Ctrl+Shift+Tab and Ctrl+PgUp to the one before,
    // round the three; the keyboard focus moves into the page.
    void StepPage(int step);

    // Where the tabs lie inside the strip.
    pages::TabRow Tabs() const;

private:
    void OnPaint(wxPaintEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnCharHook(wxKeyEvent& event);

    CProjektEinstellungen* filePage_ = nullptr;
    CSonstiges* textsPage_ = nullptr;
    CPatchErstellen* createPage_ = nullptr;
    // The tabs for assistive programs: a page tab list over the strip.
    class TabsAccess;
    std::unique_ptr<TabsAccess> tabsAccess_;

    wxDECLARE_DYNAMIC_CLASS(CMainSheet);
};
