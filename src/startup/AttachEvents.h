#pragma once

class frmMainForm;
class frmSaveLoc;
class frmDirList;
class frmChooseDisc;

// The one place where the windows' events meet the procedures that handle them.
void AttachMainFormEvents(frmMainForm& f);
void AttachSaveLocEvents(frmSaveLoc& d);
void AttachDirListEvents(frmDirList& d);
void AttachChooseDiscEvents(frmChooseDisc& d);
