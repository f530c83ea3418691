#include "actions/HelpAndLinks.h"

#include "ui/frmMainForm.h"

void OpenLink(frmMainForm&, const std::string&) {}
void ShowHelp(frmMainForm&) {}
