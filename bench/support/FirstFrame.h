#pragma once

#include <string>
#include <vector>

// Starts program with args in a fresh process, with the first-frame probe loaded into it
// (bench/firstframe/Probe.cpp, which ends the program once its first window is painted), and
// returns the wall time from just before the process is created until that frame; -1 when the
// program ends or hangs (timeoutSeconds) without painting a window. What the program prints
// is dropped.
double TimeToFirstFrame(const std::string& program, const std::vector<std::string>& args,
                        int timeoutSeconds = 30);
