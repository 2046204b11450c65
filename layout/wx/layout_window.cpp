// The building operations and the event handling shared by all layout windows.
#include "layout/wx/layout_window.h"

#include <algorithm>

#include <wx/app.h>
#include <wx/bookctrl.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>
#include <wx/radiobut.h>
#include <wx/settings.h>
#include <wx/statbmp.h>
#include <wx/toplevel.h>

#include "layout/wx/form_view_layout.h"
#include "layout/wx/group_static.h"
#include "layout/wx/layout_controls.h"
#include "layout/wx/layout_events.h"

namespace {

// The Windows dialog frame width and height; the default root margins derive from them.
constexpr int kDialogFrame = 3;
// Tab stops of measured texts are this many average characters apart.
constexpr int kTabColumns = 8;

// A tab becomes one to eight spaces, up to the next stop: "ab", tab, "c" turns into "ab", six
// spaces and "c". The do-while makes a tab that already stands on a stop advance by a full eight.
wxString ExpandTabs(const wxString& text) {
    wxString expanded;
    int column = 0;
    for (const wxUniChar c : text) {
        if (c == '\t') {
            do {
                expanded += ' ';
                ++column;
            } while (column % kTabColumns != 0);
        } else {
            expanded += c;
            ++column;
        }
    }
    return expanded;
}

// Shared by all layout windows of the program; while it is null, messages appear in a message box.
CLayoutWindow::MessageHandler g_messageHandler = nullptr;

}  // namespace

// Receives the owner's events ahead of the window class and passes them on.
class CLayoutWindow::Hooks : public wxEvtHandler {
public:
    // The handlers are bound with the layout as their object, so events reach CLayoutWindow's
    // methods directly, without forwarding functions here.
    explicit Hooks(CLayoutWindow* layout) : layout_(layout) {
        Bind(wxEVT_SIZE, &CLayoutWindow::OnSize, layout_);
        Bind(wxEVT_MOVE, &CLayoutWindow::OnMove, layout_);
        Bind(wxEVT_PAINT, &CLayoutWindow::OnPaint, layout_);
        Bind(QZ_EVT_PROPPAGE_SIZED_SHEET, &CLayoutWindow::OnSheetSized, layout_);
    }

private:
    CLayoutWindow* layout_;
};

void CLayoutWindow::SetMessageHandler(MessageHandler handler) { g_messageHandler = handler; }

// The callback holds this, so the object has to stay at its address for as long as the tree may
// report something.
CLayoutWindow::CLayoutWindow() : tree_([this](const std::string& text) { DeveloperMessage(text); }) {}

// In CDialogLayout and CFormViewLayout the wx base is listed first and therefore destroyed after
// this one, so owner_ is still a window here. The hooks must leave its handler chain before they
// are deleted.
CLayoutWindow::~CLayoutWindow() {
    SaveLayoutState();
    if (owner_ && hooks_) owner_->RemoveEventHandler(hooks_);
    delete hooks_;
}

// Call it once, on a window already created. The hooks belong to this object, and the destructor
// takes them off again.
void CLayoutWindow::AttachLayout(wxWindow* owner) {
    owner_ = owner;
    hooks_ = new Hooks(this);
    owner_->PushEventHandler(hooks_);
    owner_->SetBackgroundColour(LayoutBackground());
}

// May be called before AttachLayout: the colour is kept and applied to the window there. An
// invalid colour brings back the system's face colour.
void CLayoutWindow::SetLayoutBackground(const wxColour& colour) {
    background_ = colour;
    if (owner_) {
        owner_->SetBackgroundColour(LayoutBackground());
        owner_->Refresh();
    }
}

wxColour CLayoutWindow::LayoutBackground() const {
    return background_.IsOk() ? background_ : wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
}

// A store set from outside takes precedence. Otherwise one based on wxConfig is made at the first
// request and kept for the life of this object.
layout::ProfileStore& CLayoutWindow::Profile() {
    if (profile_) return *profile_;
    if (!ownProfile_) ownProfile_ = std::make_unique<layout_wx::WxConfigProfile>();
    return *ownProfile_;
}

void CLayoutWindow::ShowDeveloperMessage(const wxString& text, wxWindow* parent) {
    if (g_messageHandler) {
        g_messageHandler(text);
        return;
    }
    wxMessageBox(text, wxTheApp ? wxTheApp->GetAppDisplayName() : wxString(), wxOK, parent);
}

void CLayoutWindow::DeveloperMessage(const std::string& text) const {
    ShowDeveloperMessage(wxString::FromUTF8(text), owner_);
}

// Measures in the system's default GUI font, not in the control's own, with tabs expanded first.
// Without an owner the width is 0.
int CLayoutWindow::MeasureText(const wxString& text) const {
    if (!owner_) return 0;
    const wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    int width = 0;
    int height = 0;
    owner_->GetTextExtent(ExpandTabs(text), &width, &height, nullptr, nullptr, &font);
    return width;
}

layout::Item* CLayoutWindow::BeginGroup(layout::Orientation orientation, const layout::Margins* margins,
                                        const wxString& name) {
    // The tree keeps names as UTF-8; FindItem converts in the same way, so names with non-ASCII
    // characters are found again.
    return tree_.BeginGroup(orientation, margins, name.ToStdString(wxConvUTF8));
}

layout::Item* CLayoutWindow::BeginHideableGroup(layout::Orientation orientation, bool visible,
                                                const layout::Margins* margins, bool deriveWeights) {
    return tree_.BeginHideableGroup(orientation, visible, margins, deriveWeights);
}

// Derives the item's sizing from the flags, the kind of control and its present size, resizes the
// control to match, and hands it to the tree. Returns null without a window or when the tree is
// not being built.
layout::Item* CLayoutWindow::AddWindow(wxWindow* window, int sizingFlags, double weight, std::uint32_t itemBits) {
    if (!window || !tree_.Building()) return nullptr;
    layout::ControlTraits traits;
    traits.comboBox = dynamic_cast<wxComboBox*>(window) || dynamic_cast<wxChoice*>(window);
    traits.iconStatic = dynamic_cast<wxStaticBitmap*>(window) != nullptr;
    traits.checkOrRadio = dynamic_cast<wxCheckBox*>(window) || dynamic_cast<wxRadioButton*>(window);
    // The low byte of the flags selects the sizing mode; higher bits must not disturb the
    // comparison.
    const bool toText = (sizingFlags & 0xFF) == layout::kSizeToText;
    if (toText) {
        const wxControl* control = dynamic_cast<wxControl*>(window);
        // GetLabelText leaves out the mnemonic marker, which takes no room on screen: "&Save" is
        // measured as "Save".
        traits.textWidth = MeasureText(control ? control->GetLabelText() : window->GetLabel());
    }
    const wxSize current = window->GetSize();
    layout::Sizing sizing = layout::ApplySizingFlags(sizingFlags, traits, layout_wx::FromWx(current));
    // Where the platform draws a control wider than its text plus the usual margins (a larger
    // check box, say), the control keeps the width it needs.
    if (toText) sizing.size.width = std::max(sizing.size.width, window->GetBestSize().x);
    if (layout_wx::ToWx(sizing.size) != current) window->SetSize(layout_wx::ToWx(sizing.size));
    // The caller's bits are added to those ApplySizingFlags produced and cannot clear them.
    sizing.itemBits |= itemBits;
    const layout::ItemKind kind =
        dynamic_cast<CFormViewBox*>(window) ? layout::ItemKind::FormView : layout::ItemKind::Window;
    return tree_.AddWindow(std::make_unique<layout_wx::WxItemWindow>(window, this), kind, sizing, weight);
}

layout::Item* CLayoutWindow::AddControl(int id, int sizingFlags, double weight, std::uint32_t itemBits) {
    if (!owner_) return nullptr;
    // An id not found below the owner gives a null window, for which AddWindow returns null.
    return AddWindow(wxWindow::FindWindowById(id, owner_), sizingFlags, weight, itemBits);
}

layout::Item* CLayoutWindow::AddSpace(int length, double weight) { return tree_.AddSpace(length, weight); }

layout::Item* CLayoutWindow::AddSplitter(int startShare, int flag, const wxString& name) {
    if (!owner_ || !tree_.Building()) return nullptr;
    // The bar is a child of owner_, so wx deletes it along with its parent. Its direction comes
    // from the group being built at this moment.
    auto* bar = new CLayoutSplitter(owner_, layout_wx::HighestFreeControlId(owner_), this, tree_.CurrentOrientation());
    layout::Item* item = tree_.AddSplitter(std::make_unique<layout_wx::WxItemWindow>(bar, this), startShare, flag,
                                           name.ToStdString(wxConvUTF8));
    // Connects the bar to its item, which did not exist when the bar was constructed.
    bar->SetItem(item);
    return item;
}

// Works in two ways. For a tab control the group takes the existing window as its frame; otherwise
// the group box is hidden and a CGroupStatic draws the frame and caption in its place.
layout::Item* CLayoutWindow::BeginFramedGroup(int frameId, layout::Orientation orientation, int onFrameId,
                                              int frameType, std::uint32_t itemFlags, const wxColour& lineColour) {
    if (!owner_ || !tree_.Building()) return nullptr;
    wxWindow* frame = wxWindow::FindWindowById(frameId, owner_);
    // Zero means that no control sits on the frame.
    wxWindow* onFrame = onFrameId ? wxWindow::FindWindowById(onFrameId, owner_) : nullptr;
    layout::Item* group = nullptr;
    if (frameType == kFrameTabControl) {
        // The group lies in the tab control's display area.
        layout::Margins display{4, 4, 4, 4};
        // The borders are found from a trial page. If 100 x 100 needs 108 x 130, the extra is 8 x
        // 30: 4 at the left, right and bottom, and the remaining 26 at the top for the tabs. Other
        // windows keep 4 on all sides.
        if (auto* book = dynamic_cast<wxBookCtrlBase*>(frame)) {
            const wxSize page(100, 100);
            const wxSize extra = book->CalcSizeFromPage(page) - page;
            display = {extra.x / 2, extra.y - extra.x / 2, extra.x - extra.x / 2, extra.x / 2};
        }
        std::unique_ptr<layout::ItemWindow> window;
        if (frame) window = std::make_unique<layout_wx::WxItemWindow>(frame, this);
        group = tree_.BeginFramedGroup(std::move(window), orientation, layout::TabGroupMargins(display), {});
    } else {
        wxString caption;
        if (frame) {
            const wxControl* box = dynamic_cast<wxControl*>(frame);
            // The caption has to be read before the label is cleared, since both the drawn frame
            // and the margins below depend on it.
            caption = box ? box->GetLabelText() : frame->GetLabel();
            frame->SetLabel(wxString());
            frame->Hide();
        }
        const layout::Margins margins = layout::FramedGroupMargins(owner_->GetCharHeight(), !caption.empty(),
                                                                   onFrame ? onFrame->GetSize().y : 0);
        auto decoration = std::make_unique<CGroupStatic>(owner_, CGroupStatic::Shape::Frame, caption, lineColour, frame,
                                                         onFrame, layout::Size{}, this);
        // The tree takes ownership of the frame, while decorations_ holds a plain pointer for
        // OnPaint. It has to be taken before the move, which leaves the unique_ptr empty.
        decorations_.push_back(decoration.get());
        group = tree_.BeginFramedGroup(std::move(decoration), orientation, margins, caption.ToStdString(wxConvUTF8));
    }
    if (group) group->bits |= itemFlags;
    return group;
}

layout::Item* CLayoutWindow::AddLine(std::uint32_t itemFlags, const wxString& caption, const wxColour& lineColour) {
    if (!owner_ || !tree_.Building()) return nullptr;
    // A separator runs across the direction of its group: items stacked in a Column are parted by
    // a horizontal line, those in a Row by a vertical one.
    const bool horizontal = tree_.CurrentOrientation() == layout::Orientation::Column;
    const layout::Size size = horizontal
                                  ? layout::Size{10, layout::HorizontalLineHeight(owner_->GetCharHeight(), !caption.empty())}
                                  : layout::Size{layout::kVerticalLineWidth, 10};
    auto line = std::make_unique<CGroupStatic>(
        owner_, horizontal ? CGroupStatic::Shape::HorizontalLine : CGroupStatic::Shape::VerticalLine, caption,
        lineColour, nullptr, nullptr, size, this);
    decorations_.push_back(line.get());
    return tree_.AddLine(std::move(line), itemFlags);
}

layout::Item* CLayoutWindow::AddFixedSpace(int width, int height, int sizingFlags) {
    return tree_.AddFixedSpace({width, height}, sizingFlags);
}

layout::Item* CLayoutWindow::AddSpaceOfControl(int id, int sizingFlags) {
    const wxWindow* control = owner_ ? wxWindow::FindWindowById(id, owner_) : nullptr;
    // The size is read once, so later changes of the control do not alter the space. A control not
    // found gives a space of 0 x 0.
    const wxSize size = control ? control->GetSize() : wxSize(0, 0);
    return tree_.AddFixedSpace({size.x, size.y}, sizingFlags);
}

void CLayoutWindow::EndGroup(const layout::Margins* margins) {
    // A true result starts FinishLayout, so limits, stored placement and the first layout pass are
    // all dealt with inside this call.
    if (tree_.EndGroup(margins)) FinishLayout();
}

layout::Item* CLayoutWindow::FindItem(const wxWindow* window) const { return tree_.FindItem(window); }

layout::Item* CLayoutWindow::FindItem(const wxString& name) const {
    return tree_.FindItem(name.ToStdString(wxConvUTF8));
}

wxSize CLayoutWindow::LayoutClientSize() const { return owner_->GetClientSize(); }

// The order matters: the grip's height goes into the tree's margins, the finished tree gives the
// minimum, the minimum gives the limits and first size, and only then is a stored placement
// applied over them.
void CLayoutWindow::FinishLayout() {
    if (!owner_) return;
    const bool topLevel = owner_->IsTopLevel();
    // A child window never counts as resizable here and so gets no grip.
    const bool resizable = topLevel && owner_->HasFlag(wxRESIZE_BORDER);
    if (topLevel) flags_ = layout::EffectiveWindowFlags(flags_, resizable);

    int gripExtra = 0;
    if (topLevel && layout::WantsSizeGrip(gripWanted_, flags_, resizable)) {
        grip_ = new CSizeGrip;
        if (grip_->Create(owner_)) {
            // wx draws with the platform's theme, so the themed rule applies.
            gripExtra = layout::GripExtraBottom(grip_->GetSize().y, owner_->HasFlag(wxFRAME_TOOL_WINDOW), true);
        } else {
            // After a failed Create the grip is no child window that wx would delete. The pointer
            // is cleared because later steps test it, and the layout goes on without a grip.
            delete grip_;
            grip_ = nullptr;
            DeveloperMessage("Statusbar creation failed");
        }
    }

    layout::LayoutTree::FinishParams params;
    params.rootMargins = layout::DefaultRootMargins(kDialogFrame, kDialogFrame);
    params.gripExtraBottom = gripExtra;
    params.profile = &Profile();
    params.section = section_.ToStdString(wxConvUTF8);
    params.client = layout_wx::FromWx(LayoutClientSize());
    params.repaintWhileMoving = (flags_ & layout::kWindowRepaintWhileMoving) != 0;
    tree_.Finish(params);

    // The tree counts in client pixels, while the limits and SetSize apply to the whole window
    // including borders and title bar.
    minWindow_ = owner_->ClientToWindowSize(layout_wx::ToWx(tree_.Minimum()));
    ApplyTrackingLimits();
    if (topLevel) {
        // Twice, the first time one pixel wider, so that the window surely gets a size change.
        owner_->SetSize(minWindow_.x + 1, minWindow_.y);
        owner_->SetSize(minWindow_);
        // Gives NormalRect a starting value, which is also the rectangle handed to
        // RestorePlacement below.
        normalRect_ = owner_->GetRect();
        if (!section_.empty() && (flags_ & (layout::kWindowRestorePosition | layout::kWindowRestoreSize))) {
            auto* window = static_cast<wxTopLevelWindow*>(owner_);
            layout::PlacementContext context;
            context.windowFlags = flags_;
            context.mainWindow = mainWindow_;
            context.minimisedNow = window->IsIconized();
            context.maximisedNow = window->IsMaximized();
            context.minimumSize = layout_wx::FromWx(minWindow_);
            const layout::RestoredPlacement restored =
                layout::RestorePlacement(Profile(), params.section, layout_wx::GetPlacement(window, normalRect_),
                                         layout_wx::CurrentMonitors(), context);
            layout_wx::ApplyPlacement(window, restored);
            // The placement may have moved or resized the window, so the rectangle is read again.
            normalRect_ = owner_->GetRect();
        }
    }
    if (grip_) grip_->Reposition();
    // The code above does not resize a child window, so it depends on this call for its first
    // layout.
    RelayoutNow();
}

void CLayoutWindow::ApplyTrackingLimits() {
    // wx counts a frame's menu bar outside the client area, so the window size computed from
    // the client size already holds it: no menu height to add here.
    const layout::TrackingLimits limits = layout::ComputeTrackingLimits(layout_wx::FromWx(minWindow_), flags_, 0);
    wxSize max(limits.max.width, limits.max.height);
    // maxTrack_ fills in only an axis the computed limits leave open: a maximum of -1 x 400 with
    // maxTrack_ 800 x 600 becomes 800 x 400.
    if (maxTrack_.x > 0 && max.x < 0) max.x = maxTrack_.x;
    if (maxTrack_.y > 0 && max.y < 0) max.y = maxTrack_.y;
    if (owner_->IsTopLevel())
        owner_->SetSizeHints(layout_wx::ToWx(limits.min), max);
    else
        owner_->SetMinSize(layout_wx::ToWx(limits.min));
}

// Renews the minimum and the tracking limits without placing any items; follow it with
// RelayoutNow, as OnSheetSized does.
void CLayoutWindow::UpdateMinimum() {
    if (!tree_.Finished()) return;
    tree_.ComputeMinimum();
    minWindow_ = owner_->ClientToWindowSize(layout_wx::ToWx(tree_.Minimum()));
    ApplyTrackingLimits();
}

// Does nothing until the tree is finished, so calls made during building are harmless to make
// early.
void CLayoutWindow::RelayoutNow() {
    if (!owner_ || !tree_.Finished()) return;
    tree_.Layout(layout_wx::FromWx(LayoutClientSize()), (flags_ & layout::kWindowRepaintWhileMoving) != 0);
    if (grip_) grip_->Reposition();
    // No erasing is requested, because OnPaint clears the background itself.
    owner_->Refresh(false);
    // Runs last, when the items are placed. CFormViewLayout sets its scroll area here, which may
    // lead back into this method through a size event.
    OnLayoutDone();
}

void CLayoutWindow::ShowGroup(layout::Item* group, bool show, bool adjustSize, layout::ShowGroupMode mode) {
    if (!owner_ || !group || !tree_.Finished()) return;
    // Freeze hides the steps in between. It needs the matching Thaw below, so no return may be put
    // between the two.
    owner_->Freeze();
    tree_.ShowGroup(group, show);
    // Without adjustSize the old limits and window size stay, and the items share out the space
    // there is.
    if (adjustSize) {
        minWindow_ = owner_->ClientToWindowSize(layout_wx::ToWx(tree_.Minimum()));
        ApplyTrackingLimits();
        if (owner_->IsTopLevel()) {
            const wxSize current = owner_->GetSize();
            const wxSize wanted =
                layout_wx::ToWx(layout::SizeAfterShowGroup(mode, layout_wx::FromWx(current), layout_wx::FromWx(minWindow_)));
            if (wanted != current) owner_->SetSize(wanted);
        }
    }
    // Needed even after SetSize: the size may be unchanged, or the window a child, and then no
    // size event would bring a layout pass.
    RelayoutNow();
    owner_->Thaw();
    if (wxWindow* parent = owner_->GetParent()) {
        wxCommandEvent resized(QZ_EVT_VISIBLEGROUP_RESIZED, owner_->GetId());
        resized.SetEventObject(owner_);
        // ProcessEvent is synchronous: the parent's handler has run by the time ShowGroup returns,
        // and it sees the new layout.
        parent->GetEventHandler()->ProcessEvent(resized);
    }
    owner_->Refresh();
}

// GetRect on a maximised or minimised window does not give the size to go back to, so the last
// rectangle recorded in the normal state is used if there is one.
wxRect CLayoutWindow::NormalRect() const {
    const auto* window = dynamic_cast<const wxTopLevelWindow*>(owner_);
    if (window && (window->IsMaximized() || window->IsIconized()) && !normalRect_.IsEmpty()) return normalRect_;
    return owner_->GetRect();
}

void CLayoutWindow::SaveLayoutState() {
    if (saved_ || !owner_ || !tree_.Finished()) return;
    // Set before the section is tested: the first call with a finished tree counts, and later
    // ones, such as the destructor's, do nothing.
    saved_ = true;
    if (section_.empty()) return;
    const std::string section = section_.ToStdString(wxConvUTF8);
    layout::ProfileStore& profile = Profile();
    tree_.SaveSplitters(profile, section);
    // Splitters are saved for child windows too, a placement only for top-level ones.
    if (const auto* window = dynamic_cast<const wxTopLevelWindow*>(owner_))
        layout::SavePlacement(profile, section, layout_wx::GetPlacement(window, NormalRect()));
    // Flushes only when no outside store was set. Get(false) returns null rather than creating a
    // configuration object just for this.
    if (!profile_ && wxConfigBase::Get(false)) wxConfigBase::Get(false)->Flush();
}

void CLayoutWindow::OnSize(wxSizeEvent& event) {
    event.Skip();
    // Size events also arrive while the window is being built, before there is anything to lay
    // out.
    if (!tree_.Finished()) return;
    const auto* window = dynamic_cast<const wxTopLevelWindow*>(owner_);
    // Recorded only in the normal state, so that maximising does not overwrite the rectangle
    // NormalRect has to return.
    if (window && !window->IsMaximized() && !window->IsIconized()) normalRect_ = owner_->GetRect();
    RelayoutNow();
}

// A move leaves the client size as it was, so the normal rectangle is updated but no layout pass
// is needed.
void CLayoutWindow::OnMove(wxMoveEvent& event) {
    event.Skip();
    const auto* window = dynamic_cast<const wxTopLevelWindow*>(owner_);
    if (window && !window->IsMaximized() && !window->IsIconized()) normalRect_ = owner_->GetRect();
}

void CLayoutWindow::OnPaint(wxPaintEvent& event) {
    event.Skip();
    wxPaintDC dc(owner_);
    const wxColour background = LayoutBackground();
    dc.SetBackground(wxBrush(background));
    // The background has to come first, since frames and lines are drawn on it. They follow in the
    // order they were added.
    dc.Clear();
    for (const CGroupStatic* decoration : decorations_)
        if (decoration->IsShown()) decoration->Paint(dc, background);
}

void CLayoutWindow::OnSheetSized(wxCommandEvent& event) {
    auto* sheet = dynamic_cast<wxWindow*>(event.GetEventObject());
    layout::Item* item = sheet ? tree_.FindItem(sheet) : nullptr;
    if (!item || !tree_.Finished()) {
        // A sheet that is not an item of this tree, or one reporting before the tree is finished,
        // is left to other handlers.
        event.Skip();
        return;
    }
    // The sheet's present size becomes its item's minimum. The tree's minimum and the limits
    // follow from that, and the layout pass comes last so that it works with the new values.
    item->minSize = layout_wx::FromWx(sheet->GetSize());
    UpdateMinimum();
    RelayoutNow();
}
