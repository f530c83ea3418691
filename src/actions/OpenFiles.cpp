#include "actions/OpenFiles.h"

#include "ui/frmMainForm.h"

void OpenSelectedFiles(frmMainForm&) {}
void OpenCustomEntry(frmMainForm&) {}
