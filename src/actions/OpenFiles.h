#pragma once

class frmMainForm;

// Opens every selected file of the file list with the desktop's program for it; a slide deck
// or PDF that cannot open leads to the viewer-installer question.
void OpenSelectedFiles(frmMainForm& f);
// Opens the file of the selected custom entry.
void OpenCustomEntry(frmMainForm& f);
