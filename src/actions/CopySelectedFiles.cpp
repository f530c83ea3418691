#include "actions/CopySelectedFiles.h"

#include "forms/frmMainForm.h"
#include "platform/qt/ShellCopy.h"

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
    ShellCopyFile(SelectedFilesList(*f.flbFileList), dest, owner, f.messages);
}
