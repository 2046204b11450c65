// CSidePane: the tab strip, the contents tree filled as folders open, the filtered keyword list.
#include "viewer/ui/side_pane.h"

#include <wx/choicdlg.h>
#include <wx/panel.h>

#include "viewer/chm/help_file.h"
#include "viewer/chm/system_records.h"

namespace {

// Fills a tab strip, a contents tree and a keyword list from a help file and reports the user's
// picks through the functions in owner_. Load finds out which tabs the file supports and starts
// parsing in the background; EnsureLoaded collects the result when it is first needed and fills
// the controls. Tree items and list rows carry numbers that index data_, where the topic to show
// is looked up. ShowingTopic works the other way round and selects the tree item of a topic
// already on display, with syncing_ keeping that selection from navigating again.
const char kContentsTab[] = "Inhalt";
const char kIndexTab[] = "Index";
const char kSearchTab[] = "Suchen";
const char kContentsLabel[] = "Inhaltsverzeichnis:";
const char kIndexLabel[] = "Stichwort eingeben:";
const char kChooseTopic[] = "Thema auswählen:";
const char kChooseCaption[] = "Gefundene Themen";

// A tree item's contents node.
class NodeData : public wxTreeItemData {
public:
    // node is an index into data_.contents.Nodes(). The tree control owns this object and deletes
    // it with its item.
    explicit NodeData(int node) : node_(node) {}
    int Node() const { return node_; }

private:
    int node_;
};

}  // namespace

// A virtual list stores no texts: the control asks OnGetItemText for the rows it draws, so a long
// index costs no more than its row numbers.
CKeywordList::CKeywordList(wxWindow* parent, int id)
    : wxListCtrl(parent, id, wxDefaultPosition, wxSize(120, 80),
                 wxLC_REPORT | wxLC_VIRTUAL | wxLC_SINGLE_SEL | wxLC_NO_HEADER | wxBORDER_SUNKEN) {
    AppendColumn("Stichwort", wxLIST_FORMAT_LEFT, 400);
}

// index is borrowed and has to live until the next Show. rows holds entry numbers of that index,
// in display order.
void CKeywordList::Show(const viewer::KeywordIndex* index, std::vector<int> rows) {
    index_ = index;
    rows_ = std::move(rows);
    SetItemCount(static_cast<long>(rows_.size()));
    // The same count can stand for other rows, such as five matches replaced by five different
    // ones, so a repaint is requested explicitly.
    Refresh();
}

// Turns a visible row into an entry number. With rows_ {4, 9}, row 1 gives 9, while rows 2 and -1
// give -1; callers can therefore pass on the -1 that GetNextItem returns for no selection.
int CKeywordList::EntryAt(long row) const {
    return row >= 0 && row < Rows() ? rows_[static_cast<std::size_t>(row)] : -1;
}

wxString CKeywordList::OnGetItemText(long item, long) const {
    const int entry = EntryAt(item);
    // A cleared list has a null index, and its rows read as empty text.
    if (!index_ || entry < 0) return {};
    const viewer::IndexEntry& e = index_->Entries()[static_cast<std::size_t>(entry)];
    // Sub-keywords stand indented under their keyword.
    return wxString(' ', static_cast<std::size_t>(4 * e.depth)) + wxString::FromUTF8(e.keyword);
}

// The controls become children of parent, which destroys them; the pane keeps pointers just to
// those it works with later.
CSidePane::CSidePane(wxWindow* parent, const std::string& helpFilePath, Owner owner) : owner_(std::move(owner)) {
    // The strip alone: its pages stay empty, the controls of each tab are the window's layout.
    tabs_ = new wxNotebook(parent, IDC_SIDE_TABS);
    // Every handler is a member: the bindings go with the pane, before the window's controls.
    tabs_->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, &CSidePane::OnTabChanged, this);

    new wxStaticText(parent, IDC_CONTENTS_LABEL, wxString::FromUTF8(kContentsLabel));
    new wxButton(parent, IDC_CLOSE_CONTENTS, "X", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    tree_ = new wxTreeCtrl(parent, IDC_CONTENTS_TREE, wxDefaultPosition, wxSize(120, 80),
                           wxTR_HIDE_ROOT | wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_SINGLE | wxBORDER_SUNKEN);
    tree_->Bind(wxEVT_TREE_ITEM_EXPANDING, &CSidePane::OnTreeExpanding, this);
    tree_->Bind(wxEVT_TREE_SEL_CHANGED, &CSidePane::OnTreeSelected, this);
    // Activation shares the selection handler, so a double click or Enter on the item already
    // selected shows its topic again.
    tree_->Bind(wxEVT_TREE_ITEM_ACTIVATED, &CSidePane::OnTreeSelected, this);

    new wxStaticText(parent, IDC_INDEX_LABEL, wxString::FromUTF8(kIndexLabel));
    new wxButton(parent, IDC_CLOSE_INDEX, "X", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    filter_ = new wxTextCtrl(parent, IDC_INDEX_FILTER, wxEmptyString, wxDefaultPosition, wxSize(80, -1),
                             wxTE_PROCESS_ENTER);
    filter_->Bind(wxEVT_TEXT, &CSidePane::OnFilter, this);
    filter_->Bind(wxEVT_TEXT_ENTER, &CSidePane::OnFilterEnter, this);
    keywords_ = new CKeywordList(parent, IDC_INDEX_LIST);
    keywords_->Bind(wxEVT_LIST_ITEM_ACTIVATED, &CSidePane::OnKeywordActivated, this);
    // A click on a row that is already selected changes no selection, so the mouse button itself
    // is watched.
    keywords_->Bind(wxEVT_LEFT_UP, &CSidePane::OnKeywordClicked, this);
    // Button events travel up to the parent window, where these two ids are caught.
    for (const int id : {IDC_CLOSE_CONTENTS, IDC_CLOSE_INDEX}) parent->Bind(wxEVT_BUTTON, &CSidePane::OnClose, this, id);

    // Comes after the controls are made, because Load clears the tree, list and filter and
    // rebuilds the tabs.
    Load(helpFilePath);

    // The default chooser is a modal dialog; it returns the position in titles, or -1 when
    // cancelled.
    chooseTopic = [parent](const wxString& keyword, const std::vector<wxString>& titles) {
        wxArrayString choices;
        for (const wxString& t : titles) choices.Add(t);
        wxSingleChoiceDialog dialog(parent, wxString::FromUTF8(kChooseTopic) + "\n" + keyword,
                                    wxString::FromUTF8(kChooseCaption), choices);
        return dialog.ShowModal() == wxID_OK ? dialog.GetSelection() : -1;
    };
}

void CSidePane::Load(const std::string& helpFilePath) {
    // A reading still running for the previous file is waited for, and its result is dropped.
    if (loading_.valid()) loading_.wait();
    loading_ = {};
    data_ = {};
    loaded_ = false;
    items_.clear();
    filled_.clear();
    tree_->DeleteAllItems();
    keywords_->Show(nullptr, {});
    // ChangeValue sends no text event. With SetValue, OnFilter would run EnsureLoaded here, set
    // loaded_ before the new reading has begun, and the tree and list would stay empty.
    filter_->ChangeValue(wxEmptyString);
    current_ = SideTab::Search;

    viewer::HelpFile file;
    viewer::SystemRecords records;
    // These records are read at once because the tabs depend on them. A file that does not open
    // leaves them empty, and the Suchen tab stands alone.
    if (file.Open(helpFilePath)) records = viewer::ReadSystemRecords(file);
    hasContents_ = !records.contents.empty();
    hasIndex_ = !records.index.empty();
    if (hasContents_ || hasIndex_) {
        // The thread works on copies of the path and records and opens a reader of its own, so it
        // shares no member with the window's thread.
        loading_ = std::async(std::launch::async, [helpFilePath, records] {
            Loaded loaded;
            viewer::HelpFile reader;
            std::string page;
            if (!reader.Open(helpFilePath)) return loaded;
            if (!records.contents.empty() && reader.ReadObject(records.contents, &page))
                loaded.contents = viewer::ContentsTree::Parse(page, records.contents);
            if (!records.index.empty() && reader.ReadObject(records.index, &page))
                loaded.index = viewer::KeywordIndex::Parse(page, records.index);
            return loaded;
        });
    }
    // Removing and adding pages can send page events; the flag keeps OnTabChanged from taking them
    // for the user's choice.
    rebuilding_ = true;
    tabs_->DeleteAllPages();
    if (hasContents_) tabs_->AddPage(new wxPanel(tabs_, wxID_ANY, wxDefaultPosition, wxSize(0, 0)), kContentsTab);
    if (hasIndex_) tabs_->AddPage(new wxPanel(tabs_, wxID_ANY, wxDefaultPosition, wxSize(0, 0)), kIndexTab);
    tabs_->AddPage(new wxPanel(tabs_, wxID_ANY, wxDefaultPosition, wxSize(0, 0)), kSearchTab);
    // Suchen is added last, so it is page 2 with both other tabs and page 0 with neither. This
    // matches current_ as set above.
    tabs_->ChangeSelection(tabs_->GetPageCount() - 1);
    rebuilding_ = false;
    tabs_->SetSize(tabs_->GetBestSize());
}

CSidePane::~CSidePane() {
    // The reading in the background ends before the pane goes.
    if (loading_.valid()) loading_.wait();
}

void CSidePane::OnTabChanged(wxBookCtrlEvent& event) {
    event.Skip();
    if (rebuilding_) return;
    const SideTab tab = TabOfPage(tabs_, event.GetSelection());
    // Choosing the tab that is already current is not reported to the owner again.
    if (tab == current_) return;
    // The tab's controls are filled before the owner hears of the choice.
    Select(tab);
    if (owner_.tabChosen) owner_.tabChosen(tab);
}

void CSidePane::OnFilterEnter(wxCommandEvent&) {
    const long row = keywords_->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    // Without a selection Enter opens the first row; in an empty list row 0 has no entry and
    // nothing happens.
    OpenKeyword(row >= 0 ? row : 0);
}

void CSidePane::OnKeywordActivated(wxListEvent& event) { OpenKeyword(event.GetIndex()); }

void CSidePane::OnKeywordClicked(wxMouseEvent& event) {
    event.Skip();
    // Deferred until the list has handled the click itself, so the selection read is the new one.
    // Without a selection the row is -1, which OpenKeyword ignores.
    CallAfter([this] { OpenKeyword(keywords_->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)); });
}

void CSidePane::OnClose(wxCommandEvent&) {
    if (owner_.close) owner_.close();
}

// An estimate from the texts: tabs with texts 40, 35 and 50 pixels wide give 16 + 76 + 71 + 86 =
// 249.
int CSidePane::TabsWidth() const {
    // Each tab: its text and the theme's padding around it (about 36 pixels in the common themes).
    int width = 16;
    for (std::size_t page = 0; page < tabs_->GetPageCount(); ++page)
        width += tabs_->GetTextExtent(tabs_->GetPageText(page)).x + 36;
    return width;
}

// Goes by the tab's text, because page numbers shift with the tabs present: without a contents,
// page 0 is Index. No page (-1) or another text counts as Search.
SideTab CSidePane::TabOfPage(const wxNotebook* tabs, int page) {
    const wxString text = page >= 0 ? tabs->GetPageText(static_cast<std::size_t>(page)) : wxString();
    if (text == kContentsTab) return SideTab::Contents;
    if (text == kIndexTab) return SideTab::Index;
    return SideTab::Search;
}

void CSidePane::EnsureLoaded() {
    if (loaded_) return;
    loaded_ = true;
    // get() blocks until the parsing is done and can be called once per reading; loaded_ above
    // keeps later calls away from it.
    if (loading_.valid()) data_ = loading_.get();
    const auto& nodes = data_.contents.Nodes();
    // Both vectors are indexed by node number. An invalid id in items_ marks a node that has no
    // tree item yet; filled_ tells whether its children were added.
    items_.assign(nodes.size(), wxTreeItemId());
    filled_.assign(nodes.size(), false);
    // The tree's own root is hidden by wxTR_HIDE_ROOT, so the file's top nodes appear as the first
    // level.
    const wxTreeItemId root = tree_->AddRoot("");
    for (const int node : data_.contents.Roots()) {
        items_[static_cast<std::size_t>(node)] = tree_->AppendItem(root, wxString::FromUTF8(nodes[static_cast<std::size_t>(node)].title), -1, -1, new NodeData(node));
        // Gives a folder its expand button while it has no child items; opening it sends the event
        // that adds them.
        tree_->SetItemHasChildren(items_[static_cast<std::size_t>(node)], !nodes[static_cast<std::size_t>(node)].children.empty());
    }
    keywords_->Show(&data_.index, data_.index.Filter(""));
}

// Adds one level of items below a node. filled_ makes this happen once, or reopening a folder
// would append its children again.
void CSidePane::AddChildren(const wxTreeItemId& item, int node) {
    const auto& nodes = data_.contents.Nodes();
    if (node < 0 || filled_[static_cast<std::size_t>(node)]) return;
    filled_[static_cast<std::size_t>(node)] = true;
    for (const int child : nodes[static_cast<std::size_t>(node)].children) {
        const auto c = static_cast<std::size_t>(child);
        items_[c] = tree_->AppendItem(item, wxString::FromUTF8(nodes[c].title), -1, -1, new NodeData(child));
        tree_->SetItemHasChildren(items_[c], !nodes[c].children.empty());
    }
}

void CSidePane::OnTreeExpanding(wxTreeEvent& event) {
    const auto* data = dynamic_cast<NodeData*>(tree_->GetItemData(event.GetItem()));
    if (data) AddChildren(event.GetItem(), data->Node());
}

void CSidePane::OnTreeSelected(wxTreeEvent& event) {
    // Set while ShowingTopic selects an item for a page already on display.
    if (syncing_) return;
    const auto* data = dynamic_cast<NodeData*>(tree_->GetItemData(event.GetItem()));
    if (!data) return;
    const viewer::ContentsNode& node = data_.contents.Nodes()[static_cast<std::size_t>(data->Node())];
    if (node.topic.empty()) {
        // A folder without a page opens or closes.
        if (event.GetEventType() == wxEVT_TREE_ITEM_ACTIVATED) tree_->Toggle(event.GetItem());
        return;
    }
    if (owner_.showTopic) owner_.showTopic(node.topic);
}

void CSidePane::OnFilter(wxCommandEvent&) {
    // Typing may come before the index has been collected, so the filter waits for it here.
    EnsureLoaded();
    keywords_->Show(&data_.index, data_.index.Filter(filter_->GetValue().utf8_string()));
    // The first keyword that fits stands selected, for Enter.
    if (keywords_->Rows() > 0) {
        keywords_->SetItemState(0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
        keywords_->EnsureVisible(0);
    }
}

void CSidePane::Select(SideTab tab) {
    // A tab the file does not have falls back to Search, which exists for any file.
    if ((tab == SideTab::Contents && !hasContents_) || (tab == SideTab::Index && !hasIndex_)) tab = SideTab::Search;
    // Search needs nothing from data_, so choosing it does not wait for the parsing.
    if (tab != SideTab::Search) EnsureLoaded();
    // ChangeSelection below sends no page event, so a call from code does not reach
    // owner_.tabChosen.
    current_ = tab;
    for (std::size_t page = 0; page < tabs_->GetPageCount(); ++page)
        if (TabOfPage(tabs_, static_cast<int>(page)) == tab && tabs_->GetSelection() != static_cast<int>(page))
            tabs_->ChangeSelection(page);
    if (tab == SideTab::Index) filter_->SetFocus();
    else if (tab == SideTab::Contents) tree_->SetFocus();
}

void CSidePane::ShowingTopic(const std::string& object) {
    // Until the contents has been collected the tree is left alone; showing a page does not wait
    // for the parsing.
    if (!loaded_ || !hasContents_) return;
    const int found = data_.contents.FindTopic(object);
    if (found < 0) return;
    // Its folders from the top down, each filled and opened.
    std::vector<int> path;
    // Climbs by parent to a top node. If node 7 lies in 3 and 3 in 0, path is {7, 3, 0} and is
    // walked backwards as 0, 3, 7.
    for (int n = found; n >= 0; n = data_.contents.Nodes()[static_cast<std::size_t>(n)].parent) path.push_back(n);
    syncing_ = true;
    for (auto it = path.rbegin(); it != path.rend(); ++it) {
        const wxTreeItemId item = items_[static_cast<std::size_t>(*it)];
        if (!item.IsOk()) break;
        if (*it != found) {
            // The item of the next node on the path exists once its parent's children are added,
            // hence the order from the top. Expand then finds the node filled already.
            AddChildren(item, *it);
            tree_->Expand(item);
        } else {
            // Selecting sends the same event as a user's click, which syncing_ makes
            // OnTreeSelected ignore.
            tree_->SelectItem(item);
            tree_->EnsureVisible(item);
        }
    }
    syncing_ = false;
}

void CSidePane::OpenKeyword(long row) {
    EnsureLoaded();
    const int entry = keywords_->EntryAt(row);
    if (entry < 0) return;
    const viewer::IndexEntry& e = data_.index.Entries()[static_cast<std::size_t>(entry)];
    // A keyword without topics, such as a mere heading over sub-keywords, opens nothing.
    if (e.topics.empty()) return;
    int chosen = 0;
    if (e.topics.size() > 1) {
        std::vector<wxString> titles;
        for (const viewer::IndexTopic& t : e.topics) titles.push_back(wxString::FromUTF8(t.title));
        chosen = chooseTopic ? chooseTopic(wxString::FromUTF8(e.keyword), titles) : -1;
        // A cancelled choice ends here, and so does a number beyond the list, before it is used as
        // an index.
        if (chosen < 0 || static_cast<std::size_t>(chosen) >= e.topics.size()) return;
    }
    if (owner_.showTopic) owner_.showTopic(e.topics[static_cast<std::size_t>(chosen)].topic);
}
