// CLayoutWindow: the layout part of every layout window class (dialog, page, sheet, form view).
//
// A window class derives from its wx base and from CLayoutWindow, calls AttachLayout(this) in
// its constructor, creates its controls, and then describes its items once:
//
//     BeginGroup(layout::Orientation::Column);
//       BeginGroup(layout::Orientation::Row);
//         AddControl(ID_LABEL, layout::kSizeToText);
//         AddControl(ID_NAME, layout::kSizeFixedHeight);
//       EndGroup();
//       AddLine();
//       AddControl(ID_LIST);
//     EndGroup();  // the outermost group: minimum size, first layout, placement restore
//
// From then on every size change of the window lays the items out again.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <wx/colour.h>
#include <wx/event.h>
#include <wx/string.h>
#include <wx/window.h>

#include "layout/layout_tree.h"
#include "layout/window_rules.h"
#include "layout/wx/wx_adapters.h"

class CGroupStatic;
class CSizeGrip;

// Frame types of BeginFramedGroup.
constexpr int kFrameGroupBox = 5;
constexpr int kFrameTabControl = 8;

class CLayoutWindow : public layout_wx::ClientOrigin {
public:
    CLayoutWindow();
    ~CLayoutWindow() override;
    CLayoutWindow(const CLayoutWindow&) = delete;
    CLayoutWindow& operator=(const CLayoutWindow&) = delete;

    // Developer messages ("Group is empty!", "Statusbar creation failed") go to a message box
    // with an OK button, or to the handler set here (null: message boxes again).
    using MessageHandler = void (*)(const wxString& text);
    static void SetMessageHandler(MessageHandler handler);
    static void ShowDeveloperMessage(const wxString& text, wxWindow* parent);

    // --- settings, before the outermost EndGroup ---
    // The profile section of the placement and the splitters (empty: nothing is kept).
    void SetSectionName(const wxString& section) { section_ = section; }
    const wxString& SectionName() const { return section_; }
    void SetWindowFlags(std::uint32_t flags) { flags_ = flags; }
    std::uint32_t WindowFlags() const { return flags_; }
    void SetSizeGrip(bool wanted) { gripWanted_ = wanted; }
    // The profile to use instead of the application's wxConfig; not owned.
    void SetProfile(layout::ProfileStore* profile) { profile_ = profile; }
    void SetLayoutBackground(const wxColour& colour);
    wxColour LayoutBackground() const;
    // A maximum tracking size larger than the fixed directions allow (-1: none).
    void SetMaxTrackSize(const wxSize& size) { maxTrack_ = size; }
    // This window is the program's main window (for the placement's show state).
    void SetMainWindow(bool main) { mainWindow_ = main; }

    // --- building ---
    layout::Item* BeginGroup(layout::Orientation orientation, const layout::Margins* margins = nullptr,
                             const wxString& name = {});
    layout::Item* BeginHideableGroup(layout::Orientation orientation, bool visible,
                                     const layout::Margins* margins = nullptr, bool deriveWeights = true);
    layout::Item* AddWindow(wxWindow* window, int sizingFlags = layout::kSizeStretch, double weight = 0,
                            std::uint32_t itemBits = 0);
    layout::Item* AddControl(int id, int sizingFlags = layout::kSizeStretch, double weight = 0,
                             std::uint32_t itemBits = 0);
    layout::Item* AddSpace(int length, double weight = 0);
    layout::Item* AddSplitter(int startShare, int flag, const wxString& name);
    layout::Item* BeginFramedGroup(int frameId, layout::Orientation orientation, int onFrameId = 0,
                                   int frameType = kFrameGroupBox, std::uint32_t itemFlags = 0,
                                   const wxColour& lineColour = wxNullColour);
    layout::Item* AddLine(std::uint32_t itemFlags = 0, const wxString& caption = {},
                          const wxColour& lineColour = wxNullColour);
    layout::Item* AddFixedSpace(int width, int height, int sizingFlags = layout::kSizeFixed);
    layout::Item* AddSpaceOfControl(int id, int sizingFlags = layout::kSizeFixed);
    // Closes the current group; the outermost one finishes the layout.
    void EndGroup(const layout::Margins* margins = nullptr);

    layout::Item* FindItem(const wxWindow* window) const;
    layout::Item* FindItem(const wxString& name) const;
    // Shows or hides a hideable group, then lays out again and, with adjustSize, resizes the
    // window by mode (only a top-level window changes size).
    void ShowGroup(layout::Item* group, bool show, bool adjustSize = true,
                   layout::ShowGroupMode mode = layout::ShowGroupMode::EnlargeOnly);

    // Lays the items out for the current client size.
    void RelayoutNow();
    // Recomputes the minimum size after items changed and applies the tracking limits.
    void UpdateMinimum();
    layout::LayoutTree& Tree() { return tree_; }
    const layout::LayoutTree& Tree() const { return tree_; }
    // The minimum window size (frame included for top-level windows).
    wxSize MinimumWindowSize() const { return minWindow_; }
    wxWindow* LayoutOwner() const { return owner_; }
    // The text width as the layout measures it: default GUI font, single line, tabs expanded.
    int MeasureText(const wxString& text) const;
    // Writes placement and splitter shares now (also done when the window goes).
    void SaveLayoutState();

protected:
    // Called by the window class's constructor with itself.
    void AttachLayout(wxWindow* owner);
    // Called after every layout pass.
    virtual void OnLayoutDone() {}
    // The size the layout distributes.
    virtual wxSize LayoutClientSize() const;

private:
    class Hooks;
    void FinishLayout();
    void ApplyTrackingLimits();
    layout::ProfileStore& Profile();
    wxRect NormalRect() const;
    void OnSize(wxSizeEvent& event);
    void OnMove(wxMoveEvent& event);
    void OnPaint(wxPaintEvent& event);
    void OnSheetSized(wxCommandEvent& event);
    void DeveloperMessage(const std::string& text) const;

    wxWindow* owner_ = nullptr;
    Hooks* hooks_ = nullptr;
    layout::LayoutTree tree_;
    std::vector<CGroupStatic*> decorations_;  // owned by the tree's items
    wxString section_;
    std::uint32_t flags_ = 0;
    bool gripWanted_ = false;
    bool mainWindow_ = false;
    CSizeGrip* grip_ = nullptr;
    layout::ProfileStore* profile_ = nullptr;
    std::unique_ptr<layout::ProfileStore> ownProfile_;
    wxColour background_;
    wxSize maxTrack_ = wxDefaultSize;
    wxSize minWindow_;
    wxRect normalRect_;
    bool saved_ = false;
};
