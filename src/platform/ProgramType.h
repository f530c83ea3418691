#pragma once

#include <string>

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
