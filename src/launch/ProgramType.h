#pragma once

#include <string>
#include <string_view>

// Whether the file at path is started as a program rather than handed to the application of
// its type. All three must hold:
// - its name says program: the type the shared MIME database registers for the name alone
//   (no content read) is an executable, a shell script, a Perl, Python or Ruby script or an
//   AppImage; or the name has no extension and the database registers no type for it;
// - it is a regular file (after following links) that we may execute;
// - its content is an ELF image or starts with "#!".
// For a symbolic link the link's own name decides the first point and its target the others.
// Web scripts (JavaScript), libraries and Windows programs (".exe") are not programs here.
bool StartsAsProgram(const std::string& path);

// The same rule for a file that is not a file of the file system (a file inside a disc image),
// from what is known of it: its name, its permission bits (any execute bit counts) and its first
// bytes (four are enough).
bool StartsAsProgram(const std::string& name, unsigned mode, std::string_view firstBytes);
