#pragma once

#include "config/AppState.h"
#include "startup/MainWindow.h"
#include "support/TempDir.h"
#include "system/MessageBoxService.h"

#include <memory>
#include <string>

// A disc in a temporary folder: its .ini, the sample disc's button pictures, and whatever
// folders and files a test writes.
class TestDisc {
public:
    // With pictures=false the buttons folder is left out.
    explicit TestDisc(bool pictures = true);

    const TempDir& dir() const { return dir_; }
    // The disc folder, ending with '/'.
    std::string AppFolder() const { return dir_.path().string() + "/"; }
    std::string IniPath() const { return (dir_.path() / "QV_Resources.ini").string(); }
    DiscPaths Paths() const { return {AppFolder(), IniPath()}; }

    // Writes the .ini; lines given with "\n" are written with Windows line ends.
    void WriteIni(const std::string& text) const;
    std::filesystem::path File(const std::string& rel, const std::string& bytes = "x") const;
    std::filesystem::path Folder(const std::string& rel) const;

private:
    TempDir dir_;
};

// An .ini text that configures the sections given as "N=Folder" with pictures from the sample
// disc, headings "Heading N" and abbreviations "AbbrN"; every other section is hidden.
std::string IniWithSections(const std::vector<std::pair<int, std::string>>& sections,
                            const std::string& extra = "");

// A started main window on a disc, with scripted message boxes and dialogs.
struct FormFixture {
    AppState state;
    ScriptedMessageBoxService messages;
    ScriptedModalRunner modals;
    std::unique_ptr<frmMainForm> form;

    void Start(const TestDisc& disc);
    // Points at a button and clicks the overlay, as the user does.
    void Click(ImageControl* button);
};

// The rows of the file list that are selected, in order.
std::vector<int> SelectedRows(const FileListControl& list);

// Folder of the sample disc that ships with the project.
std::filesystem::path SampleDiscFolder();
