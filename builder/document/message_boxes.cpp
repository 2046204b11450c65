// The window program's message boxes.
#include "builder/document/message_boxes.h"

#include <wx/app.h>
#include <wx/msgdlg.h>

#include "builder/pipeline/messages.h"

namespace document {

namespace {

// Button set, icon and topmost flag are separate bits, so the style is collected by or-ing one
// choice from each.
long StyleOf(const platform::BoxRequest& request) {
    long style = 0;
    switch (request.buttons) {
    case platform::BoxButtons::Ok: style |= wxOK; break;
    case platform::BoxButtons::OkCancel: style |= wxOK | wxCANCEL; break;
    case platform::BoxButtons::YesNo: style |= wxYES_NO; break;
    case platform::BoxButtons::YesNoCancel: style |= wxYES_NO | wxCANCEL; break;
    // wx has no Retry/Cancel set, so the OK/Cancel pair is borrowed. ShowWxBox gives it new labels
    // and translates the answer back; the three places must agree.
    case platform::BoxButtons::RetryCancel: style |= wxOK | wxCANCEL; break;
    // Borrowed in the same way: Yes stands for Abort, No for Retry, Cancel for Ignore.
    case platform::BoxButtons::AbortRetryIgnore: style |= wxYES_NO | wxCANCEL; break;
    }
    switch (request.icon) {
    case platform::BoxIcon::None: style |= wxICON_NONE; break;
    case platform::BoxIcon::Information: style |= wxICON_INFORMATION; break;
    case platform::BoxIcon::Warning: style |= wxICON_WARNING; break;
    case platform::BoxIcon::Error: style |= wxICON_ERROR; break;
    case platform::BoxIcon::Question: style |= wxICON_QUESTION; break;
    }
    if (request.topmost) style |= wxSTAY_ON_TOP;
    return style;
}

// Runs as the platform's box handler, so its signature is fixed by the hook; the user pointer is
// not needed. Text and caption arrive as UTF-8.
platform::BoxAnswer ShowWxBox(const platform::BoxRequest& request, void*) {
    wxWindow* parent = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    wxMessageDialog dialog(parent, wxString::FromUTF8(request.text), wxString::FromUTF8(request.caption),
                           StyleOf(request));
    // Retry / Cancel and Abort / Retry / Ignore keep their own wording on the buttons.
    if (request.buttons == platform::BoxButtons::RetryCancel)
        dialog.SetOKCancelLabels(wxString::FromUTF8("&Wiederholen"), wxString::FromUTF8("Abbrechen"));
    else if (request.buttons == platform::BoxButtons::AbortRetryIgnore)
        dialog.SetYesNoCancelLabels(wxString::FromUTF8("&Abbrechen"), wxString::FromUTF8("&Wiederholen"),
                                    wxString::FromUTF8("&Ignorieren"));
    else
        dialog.SetYesNoCancelLabels(wxString::FromUTF8("&Ja"), wxString::FromUTF8("&Nein"),
                                    wxString::FromUTF8("Abbrechen"));
    const int answer = dialog.ShowModal();
    // The borrowed button sets are translated first, because their ids mean something else there:
    // wxID_YES from an Abort/Retry/Ignore box is Abort, not Yes. The remaining sets go on to the
    // plain mapping below.
    switch (request.buttons) {
    case platform::BoxButtons::RetryCancel:
        return answer == wxID_OK ? platform::BoxAnswer::Retry : platform::BoxAnswer::Cancel;
    case platform::BoxButtons::AbortRetryIgnore:
        // Whatever is neither Yes nor No comes back as Ignore, since that button sits on the
        // Cancel id.
        return answer == wxID_YES ? platform::BoxAnswer::Abort
               : answer == wxID_NO ? platform::BoxAnswer::Retry
                                   : platform::BoxAnswer::Ignore;
    default: break;
    }
    switch (answer) {
    case wxID_OK: return platform::BoxAnswer::Ok;
    case wxID_YES: return platform::BoxAnswer::Yes;
    case wxID_NO: return platform::BoxAnswer::No;
    // Ids without a case of their own count as Cancel, so a caller never takes an unexpected
    // result for consent.
    default: return platform::BoxAnswer::Cancel;
    }
}

}  // namespace

// The handler keeps no state between calls, so it is registered with a null user pointer.
void InstallWxMessageBoxes() { platform::SetMessageBoxHandler(ShowWxBox, nullptr); }

// Goes through the platform's hook instead of opening a wx dialog itself, so whichever handler is
// installed shows the box.
platform::BoxAnswer BuilderMessage(const std::string& text, platform::BoxIcon icon, platform::BoxButtons buttons) {
    return platform::ShowMessageBox(pipeline::BuilderBox(text, icon, buttons));
}

// The request is put together here and not by BuilderBox, since caption and topmost flag differ.
// With a single OK button the answer carries nothing and is dropped.
void ApplicationMessage(const std::string& text) {
    (void)platform::ShowMessageBox(platform::BoxRequest(pipeline::kApplicationTitle, text, platform::BoxIcon::None,
                                                        platform::BoxButtons::Ok, /*topmost=*/false));
}

}  // namespace document
