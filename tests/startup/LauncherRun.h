#pragma once

#include <string>
#include <vector>

// How a run of the built launcher ended, and what it wrote.
struct ChildRun {
    int status = 0; // as waitpid gives it
    std::string out;
    std::string err;
};

// Runs the built launcher in a child process with exactly the environment given, standard
// input closed, and returns how it ended and what it wrote on standard output and standard
// error. A child that runs longer than twenty seconds is killed (and fails the test).
ChildRun RunLauncher(const std::vector<std::string>& env, const std::vector<std::string>& args);
