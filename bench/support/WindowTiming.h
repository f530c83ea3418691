#pragma once

#include "Stats.h"

#include <chrono>
#include <string>
#include <vector>

class frmMainForm;

// Helpers shared by the window benchmarks.
using BenchClock = std::chrono::steady_clock;

double Seconds(BenchClock::time_point a, BenchClock::time_point b);

// Points at the window's first section button, clicks it and lets the window work until the
// file list has been painted. The window must be shown.
void OpenUntilPainted(frmMainForm& form);

// Runs `self` with `args` in a fresh process, collects what it prints on standard output into
// `out` (when given) and returns the wall time from the start to its end; -1 when it cannot
// start.
double RunChild(const char* self, const std::vector<std::string>& args, std::string* out);
