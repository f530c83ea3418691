#pragma once

#include <string>

class QCoreApplication;

// Ends the program through its event loop when SIGTERM, SIGINT or SIGHUP arrives: the running
// event loops all return, a running copy operation or task is cancelled and waited for (one whose
// read of the disc stalls is left to end by itself, see RunCopyOperation and RunWithProgress),
// and the program's exec() returns 128 plus the signal's number. Returns false with the system's
// reason in error when the signals cannot be caught.
bool EndOnTerminationSignals(QCoreApplication& app, std::string& error);

// Whether a termination signal has been taken, so that the program is ending: nothing new may
// start then.
bool TerminationRequested();
