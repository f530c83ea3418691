#pragma once

class frmMainForm;

// Clears a ticked select-all box (which deselects every file).
void ClearSelectAll(frmMainForm& f);
// The select-all box changed: select or deselect every file.
void ApplySelectAll(frmMainForm& f);
// The select-all box is enabled exactly when the file list has files.
void UpdateSelectAllEnabled(frmMainForm& f);
// The file selection changed: the Open/Install button follows it.
void UpdateOpenInstallForFiles(frmMainForm& f);
// A custom entry was selected: the Open/Install button follows its button value.
void UpdateOpenInstallForEntry(frmMainForm& f);
// Returns the Open/Install button to its shown, Open state.
void ResetOpenInstallButton(frmMainForm& f);
