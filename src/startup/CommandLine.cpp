/*
 * Turns the program's arguments into one CommandLine value and builds the texts of --help and
 * --version. ParseCommandLine reads from left to right and returns at the first argument that
 * settles the outcome: a request for help or the version, an unknown option or a second disc.
 * Nothing is printed here and the disc is not looked at; the caller acts on the mode it gets back.
 */
#include "startup/CommandLine.h"

#ifndef QV_VERSION
#error "QV_VERSION must come from the build (the version of the project)"
#endif

namespace {

// Starts from a fresh CommandLine, so a disc read before the mistake is not handed on with the
// error.
CommandLine Invalid(std::string sentence) {
    CommandLine c;
    c.mode = CommandLine::Mode::Invalid;
    c.error = std::move(sentence);
    return c;
}

} // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
    CommandLine c;
    bool options = true;
    for (const std::string& arg : args) {
        // Only the first "--" is the marker: after it this test fails, so in "-- --" the second
        // one becomes DISC.
        if (options && arg == "--") {
            options = false;
            continue;
        }
        // The length test lets a lone "-" through as DISC and keeps arg[0] from being read on an
        // empty argument.
        if (options && arg.size() > 1 && arg[0] == '-') {
            // The options. A new option is recognised here and described in UsageText().
            if (arg == "--help" || arg == "-h") {
                // Returns at once, so "a.iso --help b.iso" gives Help, while "a.iso b.iso --help"
                // has already ended as Invalid.
                c.mode = CommandLine::Mode::Help;
                return c;
            }
            if (arg == "--version" || arg == "-V") {
                c.mode = CommandLine::Mode::Version;
                return c;
            }
            return Invalid("QV_Resources does not know the option \"" + arg +
                           "\" (QV_Resources --help lists what it takes).");
        }
        // Tests whether a disc was given, not what its path holds: an empty first argument counts
        // too.
        if (c.disc)
            return Invalid("QV_Resources takes one disc, and was given more than one (" +
                           c.disc->string() + " and " + arg + ").");
        c.disc = std::filesystem::path(arg);
    }
    return c;
}

std::string UsageText() {
    return "Usage: QV_Resources [DISC]\n"
           "       QV_Resources --check [--json] DISC\n"
           "       QV_Resources --help | --version\n"
           "\n"
           "Shows a textbook's resource disc in one window, opens its files with the\n"
           "desktop's programs and copies them to the computer.\n"
           "\n"
           "DISC is one of:\n"
           "  a disc folder         the root folder of a mounted disc, or a copy of one\n"
           "  a disc image          an ISO 9660 image of the disc, such as course.iso\n"
           "  the disc's launcher   its Windows program, such as D/Start.exe\n"
           "  the disc's .ini file  its configuration, such as D/Start.ini\n"
           "Without DISC, the launcher's own folder is searched, then the mounted media;\n"
           "with none, a chooser asks for the disc's folder or image.\n"
           "\n"
           "Options:\n"
           // One line per option, in the order they are checked.
           "  --check DISC          list every problem of the disc without a window; exit\n"
           "                        status 0 no error, 1 errors, 2 the disc cannot be read\n"
           "  --json                with --check: the findings as one JSON document\n"
           "  -h, --help            show this help and end\n"
           "  -V, --version         show the version and end\n"
           "  --                    end of options: what follows is DISC\n"
           "\n"
           "The manual page tells more: man QV_Resources\n"
           "Report problems to <techsupport@quorvane.com>.\n"
           "Home page: <https://www.quorvane.com/>\n";
}

// The leading std::string makes each + a concatenation, which two plain literals do not allow.
std::string VersionText() {
    // The copyright and licence as LICENSE and the package's copyright file give them.
    return std::string("QV_Resources ") + QV_VERSION +
           "\n"
           "Copyright (C) 2026 Quorvane\n"
           "License: MIT (Expat) <https://opensource.org/license/mit>\n"
           "This is free software: you are free to change and redistribute it.\n"
           "There is NO WARRANTY, to the extent permitted by law.\n";
}
