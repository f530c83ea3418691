#include "browse/FolderWarning.h"

#include "forms/frmMainForm.h"

#include <QString>

void WarnUnreadableFolder(frmMainForm& f, const std::string& folder, const std::string& reason) {
    // Folder names are bytes; show them decoded, with replacement characters where needed.
    const std::string shown =
        QString::fromUtf8(folder.data(), static_cast<qsizetype>(folder.size())).toStdString();
    std::string text = "The folder \"" + shown + "\" cannot be opened";
    if (!reason.empty())
        text += " (" + reason + ")";
    text += ".";
    f.messages.Show({"Warning", text, MsgIcon::Exclamation, MsgButtons::Ok});
}
