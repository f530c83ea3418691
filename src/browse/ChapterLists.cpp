/*
 * Turns the chosen chapter into either a plain file list or a two-level outline of its
 * sub-folders. LoadChapter decides which by reading the chapter folder, and for an outline stores
 * one path per entry in SubChapterPaths. LoadSubChapter later uses the selected entry's item data
 * as an index into those paths and lists that folder's files.
 */
#include "browse/ChapterLists.h"

#include "browse/DiscFiles.h"
#include "browse/FileSelection.h"
#include "browse/FolderWarning.h"
#include "browse/Layouts.h"
#include "browse/SectionFolders.h"
#include "forms/frmMainForm.h"
#include "text/PathParts.h"

#include <string>
#include <vector>

std::vector<std::string> SubFolderNames(const FolderLister& lister) {
    std::vector<std::string> names;
    if (lister.Count() == 0)
        return names;
    // The listed folders share one parent, so the position of the last part in the first path fits
    // them all, and that part is the folder's own name.
    const int n = CountPathParts(lister.Path(0).string(), '/');
    names.reserve(static_cast<size_t>(lister.Count()));
    for (int i = 0; i < lister.Count(); ++i)
        names.push_back(GetPathPart(lister.Path(i).string(), '/', n));
    return names;
}

namespace {

// Selects the first file of the file list, then updates the select-all box.
void SelectFirstFile(frmMainForm& f) {
    if (f.flbFileList->Count() > 0)
        f.flbFileList->SetSelected(0, true);
    UpdateSelectAllEnabled(f);
}

} // namespace

void LoadChapter(frmMainForm& f) {
    AppState& s = f.state;
    ClearSelectAll(f);
    const std::string section = GetSectionFolder(s);
    const int selected = f.cmbChapterSelect->SelectedIndex();
    // With nothing selected the chapter is empty, and chapterFolder then names the section folder
    // itself.
    const std::string chapter = selected >= 0 ? f.cmbChapterSelect->Text(selected) : std::string();
    const std::string chapterFolder = section + "/" + chapter;

    // The chapter folder is read once: its sub-folders make the outline, or else its files are
    // listed.
    const auto disc = DiscOf(s);
    const bool readable = f.dirDirList.SetFolder(chapterFolder, disc.get());
    if (!readable || f.dirDirList.Count() == 0) {
        if (!readable)
            WarnUnreadableFolder(f, chapterFolder, f.dirDirList.Error());
        f.cmbSecondDropDown->hide();
        ApplyChapterLayout(f);
        f.flbFileList->SetFiles(chapterFolder, f.dirDirList.TakeFiles());
        SelectFirstFile(f);
        return;
    }

    // The outline: each sub-folder, followed by its own sub-folders indented by five spaces.
    std::vector<std::string> entries;
    // Kept in step with entries: a folder "Labs" holding "Week 1" gives entries "Labs" and "
    // Week 1", with paths ending in "/Labs" and "/Labs/Week 1" at indexes 0 and 1. The indent
    // never enters a path.
    std::vector<std::filesystem::path> paths;
    // The names are copied out before the loop starts, because the body points the same lister at
    // each sub-folder in turn.
    for (const std::string& name : SubFolderNames(f.dirDirList)) {
        const std::string folder = chapterFolder + "/" + name;
        entries.push_back(name);
        paths.emplace_back(folder);
        f.dirDirList.SetFolder(folder, disc.get());
        for (const std::string& sub : SubFolderNames(f.dirDirList)) {
            entries.push_back("     " + sub);
            paths.emplace_back(folder + "/" + sub);
        }
    }
    f.cmbSecondDropDown->Clear();
    // Must be in place before an entry is selected below, since LoadSubChapter looks its folder up
    // here.
    s.SubChapterPaths = std::move(paths);
    for (size_t p = 0; p < entries.size(); ++p) {
        f.cmbSecondDropDown->AddItem(entries[p]);
        f.cmbSecondDropDown->SetItemData(static_cast<int>(p), static_cast<int>(p));
    }
    ApplySubChapterLayout(f);
    f.cmbSecondDropDown->SetSelectedIndex(0);
    f.cmbSecondDropDown->show();
}

void LoadSubChapter(frmMainForm& f) {
    AppState& s = f.state;
    ClearSelectAll(f);
    const int selected = f.cmbSecondDropDown->SelectedIndex();
    const int data = selected >= 0 ? f.cmbSecondDropDown->ItemData(selected) : -1;
    // No selection arrives as -1. With three stored paths, 0 to 2 pass, and any other value
    // empties the file list.
    if (data < 0 || static_cast<size_t>(data) >= s.SubChapterPaths.size()) {
        f.flbFileList->SetFiles(std::filesystem::path(), {});
        UpdateSelectAllEnabled(f);
        return;
    }
    const std::string folder = s.SubChapterPaths[static_cast<size_t>(data)].string();
    const auto disc = DiscOf(s);
    if (!f.flbFileList->SetFolder(folder, disc.get()))
        WarnUnreadableFolder(f, folder, f.flbFileList->Error());
    SelectFirstFile(f);
}
