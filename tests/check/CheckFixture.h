#pragma once

#include "startup/CheckDisc.h"
#include "support/TempDir.h"
#include "support/TestDisc.h"

#include <filesystem>
#include <string>
#include <vector>

// The launcher's own path for checks run in the test program: its name decides the .ini it
// looks for first.
std::filesystem::path CheckLauncherPath();

// A small good disc: one section "Manual" with one file, the help file, the sample disc's
// pictures. `extra` lines go into its [INIT] section (and may open further sections).
std::string GoodIni(const std::string& extra = "", int ninth = -1);
void MakeGoodDisc(const TestDisc& disc);

// The findings that are not notes.
std::vector<Finding> Problems(const std::vector<Finding>& findings);

// What the built launcher did when run with `args` in a child process whose environment is
// exactly `env`: exit status (-1 when it did not exit), standard output and standard error.
struct LauncherRun {
    int status = -1;
    std::string out;
    std::string err;
};
LauncherRun RunLauncher(const std::vector<std::string>& args, const std::vector<std::string>& env);
