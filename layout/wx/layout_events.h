// The notifications layout windows exchange, as wx events.
//
// Each stands for one registered window message of the original component:
//   QZ_EVT_PROPPAGE_SIZED_SHEET   "WM_PROPPAGE_SIZED_SHEET"  sheet -> its parent; event object = the sheet
//   QZ_EVT_VISIBLEGROUP_RESIZED   "WM_VISIBLEGROUP_RESIZED"  layout window -> its parent after ShowGroup;
//                                                             event object = the window
//   QZ_EVT_GET_LINE_BKGCOLOR      "WM_GET_LINE_BKGCOLOR_"    frame -> its owner; int 1, client data = the
//                                                             CGroupStatic; the owner answers with
//                                                             SetExtraLong(0x00BBGGRR), 0 or less = none
//   QZ_EVT_VIEW_SCROLL_PARAM      "WM_VIEW_SCROLL_PARAM"     defined for completeness; nothing sends it
#pragma once

#include <wx/event.h>

wxDECLARE_EVENT(QZ_EVT_PROPPAGE_SIZED_SHEET, wxCommandEvent);
wxDECLARE_EVENT(QZ_EVT_VISIBLEGROUP_RESIZED, wxCommandEvent);
wxDECLARE_EVENT(QZ_EVT_GET_LINE_BKGCOLOR, wxCommandEvent);
wxDECLARE_EVENT(QZ_EVT_VIEW_SCROLL_PARAM, wxCommandEvent);
