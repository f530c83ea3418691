#pragma once

#include "system/MessageBoxService.h"

#include <string_view>

// The message boxes with which start-up reports problems of the configuration file. Each report
// of a missing setting has one layout: its first line, an empty line, "The correct syntax for
// this name/value pair is:" and an example line, separated by CR LF; OK button, no icon,
// titled with the application title.
enum class ConfigReport {
    B,  // Book
    D,  // DefaultFolder
    I,  // ISBNID
    U,  // URL
    S,  // Show_OkaN
    M,  // OkaN_Image
    A,  // OkaN_Abbreviation
    F,  // OkaN_Folder
    H,  // OkaN_Heading
    W1, // welcome_text1
    W2, // welcome_text2
};

// The report of a missing setting; `n` is the section button's index where the report names
// one (S, M, A, F, H).
MessageBoxRequest MakeConfigReport(ConfigReport report, int n = 0);

// The box shown when the configuration file is not found.
MessageBoxRequest MakeMissingIniWarning();

// The box shown first when the configuration file exists but cannot be read: it names the
// file and gives the system's reason.
MessageBoxRequest MakeUnreadableIniWarning(std::string_view path, std::string_view reason);

// A 16-bit setting (Show_OkaN, show_custom_items) whose value lies outside -32768 ... 32767.
// `example` is the correct line for that key.
MessageBoxRequest MakeOutOfRangeReport(std::string_view key, std::string_view value,
                                       std::string_view example);

// More custom entries than a list can hold: only the first `limit` are used.
MessageBoxRequest MakeTooManyCustomEntriesReport(int limit);
