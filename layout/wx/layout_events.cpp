// Definitions of the layout notifications.
#include "layout/wx/layout_events.h"

// Gives the four event types declared in the header their single definitions, as wxCommandEvent
// types.
wxDEFINE_EVENT(QZ_EVT_PROPPAGE_SIZED_SHEET, wxCommandEvent);
wxDEFINE_EVENT(QZ_EVT_VISIBLEGROUP_RESIZED, wxCommandEvent);
wxDEFINE_EVENT(QZ_EVT_GET_LINE_BKGCOLOR, wxCommandEvent);
wxDEFINE_EVENT(QZ_EVT_VIEW_SCROLL_PARAM, wxCommandEvent);
