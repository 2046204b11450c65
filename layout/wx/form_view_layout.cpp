// The scrolling layout view and the box that embeds one.
#include "layout/wx/form_view_layout.h"

namespace {

// Pixels per scroll step.
constexpr int kScrollStep = 10;

}  // namespace

CFormViewLayout::CFormViewLayout(wxWindow* parent, wxWindowID id, const wxString& section, const wxPoint& pos,
                                 const wxSize& size) {
    Create(parent, id, section, pos, size);
}

bool CFormViewLayout::Create(wxWindow* parent, wxWindowID id, const wxString& section, const wxPoint& pos,
                             const wxSize& size) {
    if (!wxScrolledWindow::Create(parent, id, pos, size,
                                  wxHSCROLL | wxVSCROLL | wxTAB_TRAVERSAL | wxCLIP_CHILDREN | wxFULL_REPAINT_ON_RESIZE))
        return false;
    SetScrollRate(kScrollStep, kScrollStep);
    SetSectionName(section);
    AttachLayout(this);
    return true;
}

// Called at the end of RelayoutNow. The scrollable area becomes the tree's minimum, so scroll bars
// appear once the client area is smaller than that.
void CFormViewLayout::OnLayoutDone() {
    const wxSize min = layout_wx::ToWx(Tree().Minimum());
    // A new virtual size can show or hide scroll bars, which changes the client size and starts
    // another layout pass. The comparison ends that circle when the minimum has not changed.
    if (GetVirtualSize() != min) SetVirtualSize(min);
}

CFormViewBox::CFormViewBox(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size) {
    Create(parent, id, pos, size);
}

bool CFormViewBox::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size) {
    if (!wxPanel::Create(parent, id, pos, size, wxTAB_TRAVERSAL | wxCLIP_CHILDREN)) return false;
    Bind(wxEVT_SIZE, &CFormViewBox::OnSize, this);
    return true;
}

// Sizes the view at once instead of waiting for the box's next size event. Null is allowed and
// leaves nothing to size.
void CFormViewBox::SetView(CFormViewLayout* view) {
    view_ = view;
    if (view_) view_->SetSize(GetClientSize());
}

void CFormViewBox::OnSize(wxSizeEvent& event) {
    event.Skip();
    if (view_) view_->SetSize(GetClientSize());
}
