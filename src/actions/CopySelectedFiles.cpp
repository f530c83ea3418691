#include "actions/CopySelectedFiles.h"

#include "browse/DiscFiles.h"
#include "copy/CopyEngine.h"
#include "copy/qt/ShellCopy.h"
#include "disc/DiscFileOpener.h"
#include "forms/frmMainForm.h"

std::string SelectedFilesList(const FileListControl& list) {
    const std::string& folder = list.Folder().native();
    std::string sources;
    for (int i = 0; i < list.Count(); ++i) {
        if (!list.IsSelected(i))
            continue;
        sources += folder;
        sources += '/';
        sources += list.Name(i);
        sources += '\0';
    }
    sources += '\0';
    return sources;
}

void CopySelectedFiles(frmMainForm& f, const std::string& destination, QWidget* owner) {
    std::string dest = destination;
    dest.append(2, '\0');
    // A source that leads off the disc through a symbolic link fails as a missing file, in the
    // copy's error window, and is never read. Files of a folder disc are opened relative to
    // their folder, checked once; others are checked right before they are opened.
    CopyOperationHooks hooks;
    hooks.readInDiscOrder = true; // one seek a file at most, on a CD as on a hard disk
    if (auto opener = DiscOf(f.state)->NewFileOpener()) {
        hooks.openFile = [opener](const std::string& source) { return opener->Open(source); };
        hooks.statFile = [opener](const std::string& source, struct stat& st) {
            return opener->Stat(source, st);
        };
    } else
        hooks.sourceAllowed = [disc = DiscOf(f.state)](const std::string& source) {
            return disc->StaysOnDisc(source);
        };
    hooks.openSource = [disc = DiscOf(f.state)](const std::string& source, CopySourceData& data,
                                                int& err) {
        return disc->OpenCopySource(source, data, err);
    };
    ShellCopyFile(SelectedFilesList(*f.flbFileList), dest, owner, f.messages, hooks);
}
