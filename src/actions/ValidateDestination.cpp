/*
 * Vets the path from the destination dialog and starts the copy once it passes. The tests stop at
 * the first failure: empty text, kind of drive, forbidden characters, then existence, where a
 * missing folder is created if the user agrees. Creation comes last, so a path refused by an
 * earlier test leaves no new folder behind.
 */
#include "actions/ValidateDestination.h"

#include "actions/CopySelectedFiles.h"
#include "forms/frmMainForm.h"
#include "forms/frmSaveLoc.h"
#include "system/CreateFolderPath.h"
#include "system/DirectoryEntry.h"
#include "system/DisplayText.h"
#include "system/DriveKind.h"

#include <QLineEdit>
#include <QPushButton>

namespace {

void Warn(frmMainForm& f, const std::string& text, MsgIcon icon) {
    f.messages.Show({"Warning", text, icon, MsgButtons::Ok});
}

// Skips the first character and searches the rest for each forbidden character in turn. For
// "/media/a:b" the search covers "media/a:b" and finds the colon; "/" alone leaves an empty
// string, which passes.
bool HasForbiddenCharacter(const std::string& path) {
    // From just past the root "/".
    const std::string rest = path.size() > 1 ? path.substr(1) : std::string();
    for (const char* c = kForbiddenFolderChars; *c; ++c)
        if (rest.find(*c) != std::string::npos)
            return true;
    return false;
}

} // namespace

bool ValidateDestination(frmMainForm& f, frmSaveLoc& dialog, std::string path) {
    const auto backToPath = [&] { dialog.txtPath->setFocus(); };
    if (path.empty()) {
        Warn(f, "Please enter a valid destination location to copy the files.",
             MsgIcon::Information);
        backToPath();
        return false;
    }
    // ReadMountTable is called only when the dialog supplies no mount table of its own.
    const std::string table = dialog.mountTable ? dialog.mountTable() : ReadMountTable();
    const int kind = GetDriveKind(path, table);
    if (kind == kDriveCdRom) {
        Warn(f,
             "You cannot copy files to a CD-ROM drive, please enter a valid drive to copy the "
             "files to.",
             MsgIcon::Information);
        backToPath();
        return false;
    }
    if (kind == kDriveNoRoot) {
        Warn(f, "The drive you have entered does not exist, please enter a valid drive letter.",
             MsgIcon::Information);
        backToPath();
        return false;
    }
    if (HasForbiddenCharacter(path)) {
        Warn(f,
             "Folder names cannot contain the following characters:\r\n"
             "\\ / : * ? \" < > |\r\n\r\nPlease enter a valid folder name.",
             MsgIcon::Exclamation);
        backToPath();
        return false;
    }
    // The destination is the user's: a folder whose name starts with "." counts as a folder.
    if (!UserEntryExists(path)) {
        const MsgAnswer a =
            f.messages.Show({"Question", "Folder does not exist, do you want to create it?",
                             MsgIcon::Question, MsgButtons::YesNo});
        if (a != MsgAnswer::Yes) {
            backToPath();
            return false;
        }
        // A return of 0 counts as failure; any other value lets the copy go ahead.
        if (CreateFolderPath(path) == 0) {
            Warn(f, "Error creating the following directory:\r\n\r\n" + DisplayText(path),
                 MsgIcon::Exclamation);
            return false;
        }
    }
    dialog.txtPath->setEnabled(false);
    dialog.cmdBrowse->setEnabled(false);
    dialog.OKButton->setEnabled(false);
    dialog.CancelButton->setEnabled(false);
    // The true that follows says only that the checks passed and this call returned, not how the
    // copy ended.
    CopySelectedFiles(f, path, &dialog);
    return true;
}
