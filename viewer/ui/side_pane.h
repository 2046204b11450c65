// CSidePane: the tabs of the window's side pane, "Inhalt", "Index" and "Suchen", and the
// contents tree and keyword list behind the first two. The search controls are the window's own;
// the window lays all of them out and shows the group of the tab chosen.
#pragma once

#include <functional>
#include <future>
#include <string>
#include <vector>

#include <wx/listctrl.h>
#include <wx/notebook.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>
#include <wx/button.h>

#include "viewer/search/sitemap.h"

// Control ids of the side pane (beside the search controls 1022..1026).
enum : int {
    IDC_SIDE_TABS = 1030,
    IDC_CONTENTS_LABEL = 1031,
    IDC_CONTENTS_TREE = 1032,
    IDC_CLOSE_CONTENTS = 1033,
    IDC_INDEX_LABEL = 1034,
    IDC_INDEX_FILTER = 1035,
    IDC_INDEX_LIST = 1036,
    IDC_CLOSE_INDEX = 1037,
};

enum class SideTab { Contents, Index, Search };

// The keyword list, drawn row by row from the filtered keywords (a large index has tens of
// thousands).
class CKeywordList : public wxListCtrl {
public:
    CKeywordList(wxWindow* parent, int id);
    void Show(const viewer::KeywordIndex* index, std::vector<int> rows);
    // The keyword entry of a row, or -1.
    int EntryAt(long row) const;
    long Rows() const { return static_cast<long>(rows_.size()); }

private:
    wxString OnGetItemText(long item, long column) const override;

    const viewer::KeywordIndex* index_ = nullptr;
    std::vector<int> rows_;
};

class CSidePane : public wxEvtHandler {
public:
    struct Owner {
        std::function<void(const std::string& topic)> showTopic;  // SitemapTopic: an object or an address
        std::function<void(SideTab)> tabChosen;                    // the window shows that tab's controls
        std::function<void()> close;
    };
    // The contents and the index are read from the help file in the background from now on;
    // the file's "/#SYSTEM" says at once whether it has them.
    CSidePane(wxWindow* parent, const std::string& helpFilePath, Owner owner);
    ~CSidePane() override;

    // Another help file: its tabs, its contents and index (the tree and the list start empty).
    void Load(const std::string& helpFilePath);

    bool HasContents() const { return hasContents_; }
    bool HasIndex() const { return hasIndex_; }
    // The tab strip: shown only when there is more than the search.
    wxNotebook* Tabs() const { return tabs_; }
    // How wide the strip must be for its tabs to stand side by side.
    int TabsWidth() const;
    wxTreeCtrl* Tree() const { return tree_; }
    wxTextCtrl* Filter() const { return filter_; }
    CKeywordList* Keywords() const { return keywords_; }

    // Brings the tab forward (a tab the file lacks falls back to the search); fills the tree and
    // the list the first time.
    void Select(SideTab tab);
    SideTab Current() const { return current_; }
    // The topic shown now (its object path): its contents entry is selected, its folders opened.
    void ShowingTopic(const std::string& object);
    // Opens the keyword in the list's row: its topic, or the one the reader picks of several.
    void OpenKeyword(long row);

    // Which of a keyword's topics to show: the index in titles, or -1. A choice box unless
    // replaced (the tests).
    std::function<int(const wxString& keyword, const std::vector<wxString>& titles)> chooseTopic;

private:
    struct Loaded {
        viewer::ContentsTree contents;
        viewer::KeywordIndex index;
    };
    void EnsureLoaded();
    void AddChildren(const wxTreeItemId& item, int node);
    void OnTreeExpanding(wxTreeEvent& event);
    void OnTreeSelected(wxTreeEvent& event);
    void OnFilter(wxCommandEvent& event);
    void OnFilterEnter(wxCommandEvent& event);
    void OnTabChanged(wxBookCtrlEvent& event);
    void OnKeywordActivated(wxListEvent& event);
    void OnKeywordClicked(wxMouseEvent& event);
    void OnClose(wxCommandEvent& event);
    static SideTab TabOfPage(const wxNotebook* tabs, int page);

    Owner owner_;
    bool hasContents_ = false;
    bool hasIndex_ = false;
    std::future<Loaded> loading_;
    Loaded data_;
    bool loaded_ = false;
    SideTab current_ = SideTab::Search;
    bool syncing_ = false;
    bool rebuilding_ = false;  // the tabs are being made anew  // a selection made by ShowingTopic, not by the reader
    wxNotebook* tabs_ = nullptr;
    wxTreeCtrl* tree_ = nullptr;
    wxTextCtrl* filter_ = nullptr;
    CKeywordList* keywords_ = nullptr;
    std::vector<wxTreeItemId> items_;  // the tree item of each contents node, once added
    std::vector<bool> filled_;         // a node's children are in the tree
};
