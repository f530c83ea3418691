#pragma once

#include <QApplication>
#include <memory>
#include <string>

// Creates the application object. When the window system cannot be reached (no display server
// where DISPLAY points, an unknown QT_QPA_PLATFORM, a missing platform plugin), Qt stops the
// program with a fatal error, which aborts it with a core dump; here that ends the program with
// one sentence on standard error (WindowSystemFailure) and exit status 1 instead. What Qt says
// while it starts is held back and passed on once the start succeeded.
std::unique_ptr<QApplication> CreateApplication(int& argc, char** argv);

// The sentence for a window system that cannot be reached, from the environment that chose it.
std::string WindowSystemFailure(const char* qpaPlatform, const char* display,
                                const char* waylandDisplay);
