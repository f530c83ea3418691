#pragma once

#include <QApplication>
#include <memory>
#include <string>

// Creates the application object. When the window system cannot be reached (no display server
// where DISPLAY points, an unknown QT_QPA_PLATFORM, a missing platform plugin), Qt stops the
// program with a fatal error, which aborts it with a core dump; here that ends the program with
// one sentence on standard error (WindowSystemFailure) and exit status 1 instead. What Qt says
// while it starts is held back and passed on once the start succeeded.
// The application's name and its desktop entry are set (SetApplicationIdentity), and the
// toolkit's threads limited (LimitToolkitThreads).
std::unique_ptr<QApplication> CreateApplication(int& argc, char** argv);

// The toolkit splits some painting (a gradient over many rows, such as the groove of a long
// list's scroll bar) and some picture conversions over a pool of threads, as many as there
// are cores, each with its own stack and malloc arena. Nothing the window paints is large enough to
// gain from more than one: the pool is limited to one thread, which does the parts one after
// another while the window's thread waits, as it waits for all of them otherwise. The program's own
// threads (copying, start-up) are not in the pool.
void LimitToolkitThreads();

// The id of the launcher's desktop entry (its file name without ".desktop").
inline constexpr const char* kDesktopEntryId = "com.quorvane.Resources";

// Ties the windows to the desktop entry: its id (the Wayland app id, and what docks look up),
// and the application name that X11 gives as the window class, which the entry's
// StartupWMClass names. Docks and task bars then group the window under the entry's icon.
void SetApplicationIdentity();

// The sentence for a window system that cannot be reached, from the environment that chose it.
std::string WindowSystemFailure(const char* qpaPlatform, const char* display,
                                const char* waylandDisplay);
