// The view's window and its sheet.
#include "builder/app/main_form.h"

#include "builder/pages/main_sheet.h"

CMainForm::CMainForm(wxWindow* parent, const pages::PageContext& context)
    : CFormViewLayout(parent, 101, {}, wxDefaultPosition, wxSize(550, 400)) {
    sheet_ = new CMainSheet(this, context);
    const layout::Margins none{0, 0, 0, 0};
    BeginGroup(layout::Orientation::Column, &none);
      AddWindow(sheet_);
    EndGroup(&none);
    sheet_->SizeToPages();
}
