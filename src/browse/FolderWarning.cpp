/*
 * Builds the warning for a folder that cannot be read and shows it through the form's message
 * service.
 */
#include "browse/FolderWarning.h"

#include "forms/frmMainForm.h"

#include <QString>

std::string UnreadableFolderText(const std::string& folder, const std::string& reason) {
    // Folder names are bytes; show them decoded, with replacement characters where needed.
    const std::string shown =
        QString::fromUtf8(folder.data(), static_cast<qsizetype>(folder.size())).toStdString();
    std::string text = "The folder \"" + shown + "\" cannot be opened";
    // Without a reason the parentheses go as well, and the text ends in "cannot be opened."
    if (!reason.empty())
        text += " (" + reason + ")";
    text += ".";
    return text;
}

void WarnUnreadableFolder(frmMainForm& f, const std::string& folder, const std::string& reason) {
    f.messages.Show(
        {"Warning", UnreadableFolderText(folder, reason), MsgIcon::Exclamation, MsgButtons::Ok});
}
