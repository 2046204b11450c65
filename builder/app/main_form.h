// CMainForm: the view's window, the empty dialog 101 with the main sheet filling it.
#pragma once

#include "builder/pages/page_context.h"
#include "layout/wx/form_view_layout.h"

class CMainSheet;

// Made once by the main window; every project's view uses it.
class CMainForm : public CFormViewLayout {
public:
    CMainForm(wxWindow* parent, const pages::PageContext& context);
    CMainSheet* Sheet() const { return sheet_; }

private:
    CMainSheet* sheet_ = nullptr;
};
