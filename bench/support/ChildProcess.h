#pragma once

#include "WindowTiming.h"

#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

// How a benchmark's child process is set up between fork and exec.
struct ChildSetup {
    int stdoutFd = -1;        // where its standard output goes; -1: /dev/null
    bool quietErrors = false; // its standard error goes to /dev/null too
    int closeFd = -1;         // closed in the child (the parent's end of a pipe)
    std::vector<std::pair<std::string, std::string>> env; // set in the child only
};

// Starts program (a path, no PATH search) with args in a fresh process set up as `setup` says.
// `started` is set just before the process is created, so that a caller's timing covers its
// whole start. Returns the child's id, or -1 when it cannot be created.
pid_t StartChild(const std::string& program, const std::vector<std::string>& args,
                 const ChildSetup& setup, BenchClock::time_point& started);

// Runs program with args in a fresh process, collects what it prints on standard output into
// `out` (when given) and returns the wall time from the start to its end; -1 when it cannot
// start.
double RunChild(const std::string& program, const std::vector<std::string>& args, std::string* out);
