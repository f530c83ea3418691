#pragma once

class frmMainForm;

// A chapter was chosen in cmbChapterSelect: its sub-folder outline or its files.
void LoadChapter(frmMainForm& f);
// An entry of cmbSecondDropDown was chosen: the files of the folder behind it.
void LoadSubChapter(frmMainForm& f);
