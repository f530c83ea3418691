#pragma once

#include "config/AppState.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

class MessageBoxService;

// A section button that start-up places on the main window.
struct PlacedSectionButton {
    int index = 0; // N, 0 ... 8: imgOka(N), its picture is "buttons\" + SectionImages[N]
    int top = 0;   // top edge; the left edge is 0
    bool operator==(const PlacedSectionButton&) const = default;
};

// What the window part of start-up applies to the controls once the configuration is read.
struct StartupConfiguration {
    bool iniFileFound = false; // the missing-file warning was shown when false
    std::string bookName;      // "NoValue" when missing (after report B)
    bool showHelpButton = true;
    std::vector<PlacedSectionButton> placedButtons; // index order, tops 144, 176, ...
    bool ninthButtonPlaced = false;                 // button 8 was placed
    bool customEntriesRead = false; // CustomEntries was filled: lstCustomEntries gets its rows
    std::optional<std::string> welcomeText1; // nullopt: reported, the caption stays as it is
    std::optional<std::string> welcomeText2;
};

// Top edge of the first placed section button, and the step between placed buttons.
inline constexpr int kFirstButtonTop = 144;
inline constexpr int kButtonStep = 32;

// The reading part of start-up: checks that the configuration file exists, reads every setting
// of section INIT in order into `state` (and the custom entries when the ninth button shows
// them), and shows each problem through `boxes` in order, going on after each. `state.AppFolder`
// is not touched. The file is read once, through `disc`; a file that fails while it is read gets
// one sentence with its name and the reason, and no report of the settings it would hold.
StartupConfiguration LoadConfiguration(const std::filesystem::path& iniPath, AppState& state,
                                       MessageBoxService& boxes, const DiscAccess& disc);
// The same for a configuration on the file system.
StartupConfiguration LoadConfiguration(const std::filesystem::path& iniPath, AppState& state,
                                       MessageBoxService& boxes);
