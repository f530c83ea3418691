#pragma once

#include "disc/DiscAccess.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// The publisher's web address, shown by lblWeblink and opened by it and by the logo.
inline constexpr const char* kPublisherWebAddress = "www.quorvane.com";

// One custom entry of the ninth section, from one [ITEM_n] section of the disc's .ini.
struct CustomEntry {
    std::string name;   // row text of lstCustomEntries ("Error" when missing)
    std::string file;   // handed to the shell with AppFolder as working folder ("Error")
    std::string button; // "open" or "install" ("open" when missing)
};

// The program-wide record. Texts from the .ini are UTF-8; paths are native bytes.
struct AppState {
    static constexpr int kSections = 9;
    static constexpr int kHoverCodes = 14;

    // Configuration, written once by InitializeApplication.
    std::string AppFolder;                  // folder of the disc, always ends with '/'
    std::shared_ptr<const DiscAccess> Disc; // every reading of the disc goes through it
    std::string DefaultFolder;
    std::string IsbnId;
    std::string BookUrl;
    bool ShowHelpButton = false;
    std::string HelpFileName;
    std::array<std::string, kSections> SectionImages;
    std::array<std::string, kSections> SectionAbbreviations;
    std::array<std::string, kSections> SectionFolders;
    std::array<std::string, kSections> SectionHeadings;
    int16_t ShowCustomItems = 0;
    std::vector<CustomEntry> CustomEntries;

    // Navigation.
    bool AtHome = false;
    std::string CurrentSection;
    std::string CurrentHeading;
    int16_t HoverCode = 0;
    std::vector<std::string> HoverImages; // full native picture paths, by hover code
    bool SelectAllIdle = false;
    std::vector<std::filesystem::path> SubChapterPaths;
    std::string DestinationPath;
};
