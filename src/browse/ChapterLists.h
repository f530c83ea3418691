#pragma once

#include <string>
#include <vector>

class FolderLister;
class frmMainForm;

// The names of the sub-folders that the hidden folder list shows, cut from their paths as the
// chapter lists show them.
std::vector<std::string> SubFolderNames(const FolderLister& lister);

// A chapter was chosen in cmbChapterSelect: its sub-folder outline or its files.
void LoadChapter(frmMainForm& f);
// An entry of cmbSecondDropDown was chosen: the files of the folder behind it.
void LoadSubChapter(frmMainForm& f);
