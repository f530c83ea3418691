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
