#include "startup/CreateApplication.h"

#include <QGuiApplication>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>

namespace {

// The keys of a desktop entry's main group.
std::map<std::string, std::string> EntryKeys(const std::filesystem::path& file) {
    std::map<std::string, std::string> keys;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        const size_t eq = line.find('=');
        if (eq != std::string::npos && line[0] != '#')
            keys.emplace(line.substr(0, eq), line.substr(eq + 1));
    }
    return keys;
}

// Docks group the window under the entry whose id is the desktop file name (Wayland) or whose
// StartupWMClass is the window's class, the application name (X11).
TEST(ApplicationIdentity, TheWindowBelongsToTheShippedDesktopEntry) {
    SetApplicationIdentity();
    const char* src = std::getenv("QV_SOURCE_DIR");
    const std::filesystem::path data =
        std::filesystem::path(src ? src : QV_SOURCE_DIR_DEFAULT) / "data";
    const std::filesystem::path entry =
        data / (QGuiApplication::desktopFileName().toStdString() + ".desktop");
    ASSERT_TRUE(std::filesystem::exists(entry)) << entry;
    const auto keys = EntryKeys(entry);
    const std::string name = QCoreApplication::applicationName().toStdString();
    EXPECT_EQ(keys.at("StartupWMClass"), name);
    EXPECT_EQ(keys.at("Exec").substr(0, keys.at("Exec").find(' ')), name);
    EXPECT_EQ(keys.at("Icon"), kDesktopEntryId);
}

// Images are never claimed: the desktop's own program for them stays their default.
TEST(ApplicationIdentity, TheEntryClaimsDiscsButNotDiscImages) {
    const char* src = std::getenv("QV_SOURCE_DIR");
    const auto keys = EntryKeys(std::filesystem::path(src ? src : QV_SOURCE_DIR_DEFAULT) / "data" /
                                (std::string(kDesktopEntryId) + ".desktop"));
    EXPECT_EQ(keys.at("MimeType"), "x-content/win32-software;");
}

} // namespace
