#pragma once

class frmSaveLoc;
class frmDirList;

// The handlers of the destination dialog.
void frmSaveLoc_Load(frmSaveLoc& d);
// Checks the typed folder and copies into it; the dialog closes when that went ahead.
void frmSaveLoc_OKButton_Click(frmSaveLoc& d);
// Opens the folder picker over the destination dialog.
void frmSaveLoc_cmdBrowse_Click(frmSaveLoc& d);

// The handlers of the folder picker.
void frmDirList_Load(frmDirList& d);
void frmDirList_drvDriveBox_Change(frmDirList& d);
void frmDirList_dirDirList_Change(frmDirList& d);
// Puts the opened folder into the destination dialog, unless it lies on a CD-ROM.
void frmDirList_OKButton_Click(frmDirList& d);
