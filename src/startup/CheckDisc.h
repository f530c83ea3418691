#pragma once

#include "startup/CheckFindings.h"

#include <filesystem>
#include <string>
#include <vector>

// What a check of a disc gives: its findings and the exit status (0 no error, 1 at least one
// error, 2 the disc cannot be read at all; the sentence then says why).
struct DiscCheck {
    std::vector<Finding> findings;
    int status = 0;
    std::string sentence;
};

// Reads the disc `argument` (a disc folder or root, its launcher or .ini, or a disc image) the
// way the launcher `executable` would, through the launcher's own code paths, without a window
// and without writing anything, and lists everything that would go wrong:
// 1. what start-up would report (the configuration file, each setting, in start-up's order and
//    words), then every picture start-up cannot load, with the reason;
// 2. for every placed section: a folder that cannot be read or is empty (the window's texts),
//    each chapter and sub-chapter entry that would be listed empty, files and folders that the
//    lists never show, and the number of files the section lists;
// 3. the custom entries: a file that is missing or leads off the disc (the window's text when
//    it is opened), a button value that is neither "open" nor "install";
// 4. the help file (when the Help button shows), the viewer installers (when the sections list
//    files they are offered for) and the book's web address;
// 5. and 6. every entry of the disc, as CheckFolderDiscFiles and CheckImageDiscFiles tell.
DiscCheck CheckDisc(const std::filesystem::path& executable, const std::filesystem::path& argument);

// Whether the command line asks for a check ("--check" among the arguments).
bool IsCheckCommand(int argc, char** argv);

// `QV_Resources --check [--json] DISC`: runs the check and prints the findings on standard
// output, one line each and a line of counts, or with --json as one JSON document; a disc that
// cannot be read at all, or a wrong command line, gives one sentence on standard error (and with
// --json also an array with that sentence as its one error, WHERE the disc argument).
// Returns the exit status.
int RunCheckCommand(int argc, char** argv);
