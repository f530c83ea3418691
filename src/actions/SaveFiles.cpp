#include "actions/SaveFiles.h"

#include "ui/frmMainForm.h"

void SaveSelectedFiles(frmMainForm&) {}
