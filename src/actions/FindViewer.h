#pragma once

#include <functional>
#include <string>

class frmMainForm;

// Whether the disc's viewer installer `installer` (a bare name in the disc folder) is on the
// disc, stays on the disc, and the desktop has a program that starts it.
bool InstallerCanStart(frmMainForm& f, const std::string& installer);

// After the user asked for a viewer for the file `name` and the disc's installer cannot be
// started: asks the desktop's software centre for a program for the file's type, without
// blocking the window. When it reports success, openAgain runs once (it opens the file again);
// a cancel in the software centre, and an error that the software centre has shown on its own
// page, end quietly; a desktop without a software centre, or one that went away or failed
// without answering, gets the launcher's own box for a missing viewer. While a request runs,
// another one is not started.
void FindViewer(frmMainForm& f, const std::string& name,
                std::function<void(frmMainForm&)> openAgain);

// Whether a request of FindViewer is running for this window.
bool ViewerRequestRunning(const frmMainForm& f);
