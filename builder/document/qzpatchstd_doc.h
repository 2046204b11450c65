// CQzPatchStdDoc: the builder's one document, the project, with its file, the modified flag and the busy state;
// the pages change the project only through it.
#pragma once

#include <functional>
#include <string>
#include <utility>

#include <wx/docview.h>

#include "builder/project/project.h"

// The seven fields the file settings page copies into the project as a whole.
struct FileSettings {
    std::string fileName;
    std::string fixPath;
    std::string regPath;
    std::string installDir;
    std::string oldFileName;
    std::string newFileName;
    std::int32_t installPathType = project::kPathRegistry;
};

// What the document needs from the program that makes it.
struct DocumentContext {
    // Where projects go: the save dialog starts in its "Project" folder.
    std::string workFolder;
    // The window is busy (true) or free again (false) while a project is loaded or saved.
    std::function<void(bool)> setBusy;
};

class CQzPatchStdDoc : public wxDocument {
public:
    explicit CQzPatchStdDoc(DocumentContext context) : context_(std::move(context)) {}

    // --- what the pages read and write ---
    const project::Project& Project() const { return project_; }
    FileSettings GetFileSettings() const;
    void SetFileSettings(const FileSettings& settings);
    void SetPathType(std::int32_t pathType) { project_.installPathType = pathType; }
    void SetPatchName(const std::string& name) { project_.patchName = name; }
    void SetPatchSavePath(const std::string& path) { project_.patchSavePath = path; }
    void SetOwnText(int n, const std::string& text);
    void SetTextSelection(int n, std::int32_t selection);
    void MarkModified() { Modify(true); }

    // The project's file path (UTF-8); empty for an untitled project.
    std::string PathName() const;
    // A relative path of the project (its old or new file) stands beside the project file,
    // as for the console's builds; the file itself keeps it relative.
    std::string Resolved(const std::string& path) const;
    // The project as a build takes it: old and new file resolved.
    project::Project ProjectForBuild() const;

    // While a project is loaded or saved or a build runs: no close, no new project.
    void SetBusy(bool busy);

    // --- the framework's document operations ---
    bool DeleteContents() override;
    bool OnNewDocument() override;
    bool OnOpenDocument(const wxString& filename) override;
    bool OnSaveDocument(const wxString& filename) override;
    // Save without a usable path (none, missing or read-only) goes to the save dialog.
    bool Save() override;
    bool SaveAs() override;
    // The question on close, with the builder's caption.
    bool OnSaveModified() override;

private:
    DocumentContext context_;
    project::Project project_;
};
