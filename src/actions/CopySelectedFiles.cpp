#include "actions/CopySelectedFiles.h"

#include "browse/DiscFiles.h"
#include "copy/CopyEngine.h"
#include "copy/qt/ShellCopy.h"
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
    // Each source is checked right before it is opened: one that has become a symbolic link off
    // the disc fails as a missing file, in the copy's error window, and is never read.
    CopyOperationHooks hooks;
    hooks.sourceAllowed = [disc = DiscOf(f.state)](const std::string& source) {
        return disc->StaysOnDisc(source);
    };
    hooks.openSource = [disc = DiscOf(f.state)](const std::string& source, CopySourceData& data,
                                                int& err) {
        return disc->OpenCopySource(source, data, err);
    };
    ShellCopyFile(SelectedFilesList(*f.flbFileList), dest, owner, f.messages, hooks);
}
