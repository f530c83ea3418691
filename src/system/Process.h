#pragma once

#include <string>

// The user's home folder: $HOME when it is an absolute path, else the password database's entry
// for this user, else "/".
std::string HomeFolder();

// The process's working folder; "/" when it cannot be found.
std::string WorkingFolder();

// Writes `line` to standard error as it stands and ends the process at once with `status`,
// without running exit handlers (for a failure met while the toolkit is half set up).
[[noreturn]] void EndProcessWithLine(const std::string& line, int status);

// Keeps malloc giving blocks of `bytes` or more mappings of their own for the whole run (the C
// library otherwise raises that size to the largest such block freed). Nothing where the C
// library is not glibc.
void KeepLargeBlocksMapped(std::size_t bytes);

// Gives the whole free pages of every malloc arena back to the system. Nothing where the C
// library is not glibc.
void GiveBackFreedMemory();

// The address of `name` among the libraries the process has loaded already (null when none
// has it).
void* LoadedSymbol(const char* name);
