#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// What the command line asks for. It is read before anything else, without a display: the
// options that only print end the program at once.
struct CommandLine {
    enum class Mode {
        Run,     // open the window on the disc (or find one)
        Help,    // print the usage on standard output, exit 0
        Version, // print the version on standard output, exit 0
        Invalid, // one sentence on standard error, exit 2
    };
    Mode mode = Mode::Run;
    std::optional<std::filesystem::path> disc; // DISC, when given
    std::string error;                         // the sentence, for Invalid
};

// Reads the arguments after the program's name. "--" ends the options: what follows is DISC
// even when it starts with "-".
CommandLine ParseCommandLine(const std::vector<std::string>& args);

// The text of --help and of --version, each ending with a new line.
std::string UsageText();
std::string VersionText();
