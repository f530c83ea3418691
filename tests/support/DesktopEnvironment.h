#pragma once

#include "support/TempDir.h"

#include <filesystem>
#include <string>
#include <vector>

// A private desktop for tests that really launch programs: its own XDG folders in a temporary
// folder (the system's shared MIME database is linked in, nothing else of the system is seen),
// .desktop handlers whose program records every start into a file, and a mimeapps.list that
// makes them the defaults for their types.
//
// GLib reads the XDG variables and GIO its desktop-file index once per process, so a test
// program builds its one environment before main (a namespace-scope object) and keeps it for
// the whole run. Scenarios that need other associations run in a fresh process of the same
// test program (RunTestsInFreshProcess).
struct DesktopHandler {
    std::string id;                 // desktop id without ".desktop"
    std::vector<std::string> types; // MIME types or "x-scheme-handler/<scheme>"
    std::string fieldCode = "%f";   // how the target is handed over: %f path, %u URI
};

// One start of a recorder: its process id, working folder and arguments, as exact bytes.
struct RecordedLaunch {
    long pid = 0;
    std::string cwd;
    std::vector<std::string> args;
};

class DesktopEnvironment {
public:
    // Writes the handlers and points the XDG variables of this process at them.
    explicit DesktopEnvironment(const std::vector<DesktopHandler>& handlers);

    const std::filesystem::path& Root() const { return dir_.path(); }

    // Writes an executable "#!" script at path that records its starts under id.
    void WriteRecorder(const std::filesystem::path& path, const std::string& id) const;

    // The starts recorded under id so far, in the order they began (by process id).
    std::vector<RecordedLaunch> Launches(const std::string& id) const;
    // Waits until id has recorded at least count starts, polling for at most five seconds.
    std::vector<RecordedLaunch> WaitForLaunches(const std::string& id, size_t count) const;
    // Every start recorded under any id.
    size_t TotalLaunches() const;
    // Forgets every recorded start.
    void ClearLaunches() const;

private:
    std::filesystem::path RecordFolder(const std::string& id) const;

    TempDir dir_;
};

// The variant of the desktop a fresh process was started for ("" in the normal run).
std::string DesktopVariant();

// Runs the tests that match filter in a fresh process of this test program, with
// DesktopVariant() returning variant there. Returns its exit status (0: they passed).
int RunTestsInFreshProcess(const std::string& filter, const std::string& variant);
