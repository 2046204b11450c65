// Message boxes and the shell's folder browser through the wide Win32 API.
#include "platform/dialogs.h"

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include <string>

#include "platform/win32/wide.h"

namespace platform {

BoxAnswer ShowSystemMessageBox(const BoxRequest& request);

namespace {

UINT IconFlag(BoxIcon icon) {
    switch (icon) {
    case BoxIcon::None: return 0;
    case BoxIcon::Information: return MB_ICONINFORMATION;
    case BoxIcon::Warning: return MB_ICONWARNING;
    case BoxIcon::Error: return MB_ICONERROR;
    case BoxIcon::Question: return MB_ICONQUESTION;
    }
    return 0;
}

UINT ButtonFlag(BoxButtons buttons) {
    switch (buttons) {
    case BoxButtons::Ok: return MB_OK;
    case BoxButtons::OkCancel: return MB_OKCANCEL;
    case BoxButtons::YesNo: return MB_YESNO;
    case BoxButtons::YesNoCancel: return MB_YESNOCANCEL;
    case BoxButtons::RetryCancel: return MB_RETRYCANCEL;
    case BoxButtons::AbortRetryIgnore: return MB_ABORTRETRYIGNORE;
    }
    return MB_OK;
}

// The answer of a box nobody saw: No where there is one, else the last button (as a console gives it).
BoxAnswer UnseenAnswer(BoxButtons buttons) {
    switch (buttons) {
    case BoxButtons::Ok: return BoxAnswer::Ok;
    case BoxButtons::YesNo:
    case BoxButtons::YesNoCancel: return BoxAnswer::No;
    case BoxButtons::OkCancel:
    case BoxButtons::RetryCancel: return BoxAnswer::Cancel;
    case BoxButtons::AbortRetryIgnore: return BoxAnswer::Abort;
    }
    return BoxAnswer::Cancel;
}

// "Caption: text" on the standard error stream when the program has one.
void WriteToStandardError(const BoxRequest& request) {
    const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    if (err == nullptr || err == INVALID_HANDLE_VALUE) return;
    const std::string line = request.caption + ": " + request.text + "\r\n";
    DWORD written = 0;
    WriteFile(err, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}

// Preselects the start folder once the browser is up.
int CALLBACK BrowseCallback(HWND window, UINT message, LPARAM, LPARAM data) {
    if (message == BFFM_INITIALIZED && data) SendMessageW(window, BFFM_SETSELECTIONW, TRUE, data);
    return 0;
}

}  // namespace

BoxAnswer ShowSystemMessageBox(const BoxRequest& request) {
    // Windows wants CR LF inside a box text to break a line; a lone LF works as well.
    UINT flags = IconFlag(request.icon) | ButtonFlag(request.buttons);
    if (request.taskModal) flags |= MB_TASKMODAL;
    if (request.topmost) flags |= MB_TOPMOST;
    const int answer = MessageBoxW(static_cast<HWND>(request.owner), Widen(request.text).c_str(),
                                   Widen(request.caption).c_str(), flags);
    if (answer <= 0) {
        // No box could appear (a session without a desktop, such as Wine without a display): the text
        // goes where a console sees it, and the question takes its safe answer.
        WriteToStandardError(request);
        return UnseenAnswer(request.buttons);
    }
    return static_cast<BoxAnswer>(answer);
}

bool BrowseForFolder(const std::string& start, std::string* chosen) {
    // The new-style browser needs COM on this thread.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const std::wstring startWide = Widen(start);
    BROWSEINFOW info = {};
    info.hwndOwner = nullptr;
    info.lpszTitle = nullptr;
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE | BIF_NONEWFOLDERBUTTON;
    info.lpfn = BrowseCallback;
    info.lParam = startWide.empty() ? 0 : reinterpret_cast<LPARAM>(startWide.c_str());
    PIDLIST_ABSOLUTE item = SHBrowseForFolderW(&info);
    bool ok = false;
    if (item) {
        wchar_t path[MAX_PATH + 1] = {};
        // An item without a file-system path comes back as an empty choice.
        *chosen = SHGetPathFromIDListW(item, path) ? Narrow(path) : std::string();
        CoTaskMemFree(item);
        ok = true;
    }
    if (SUCCEEDED(com)) CoUninitialize();
    return ok;
}

}  // namespace platform
