#pragma once

#include "Stats.h"

#include <chrono>
#include <string>
#include <vector>

class frmMainForm;

// Helpers shared by the window benchmarks.
using BenchClock = std::chrono::steady_clock;

double Seconds(BenchClock::time_point a, BenchClock::time_point b);

// Sets the offscreen platform when no display is set, so that a window benchmark runs anywhere.
void UseOffscreenWithoutDisplay();

// The platform the toolkit uses in this process and its children: "offscreen", "xcb (X display
// :99)", ... as the environment says.
std::string PlatformName();

// Clicks the window's first section button and lets the window work until the file list has
// been painted. The window must be shown. Returns false, having said why on standard error, when
// the list is not painted within timeoutSeconds, or when the hover's overlay shows over another
// button (the pointer is not on the first section's button, so the click would not open it).
bool OpenUntilPainted(frmMainForm& form, double timeoutSeconds = 30);

// Moves the pointer onto the first section's button, as the platform hands a move to the
// toolkit, and lets the hover's overlay be painted: where the user's pointer is before a click.
void PointAtFirstSection(frmMainForm& form);

// Clicks the overlay on the first section's button as the platform hands a click to the
// toolkit, so that the toolkit also does what it does for a pointer inside the window (it asks
// the window system where the pointer is whenever a control is shown). Without the pointer on
// the button (a window never shown), the click's procedure is run directly.
void ClickFirstSection(frmMainForm& form);

// The same open, outside OpenUntilPainted: a profiler that collects that function sees only the
// opens that follow this warm-up.
bool WarmUpOpen(frmMainForm& form, double timeoutSeconds = 30);
