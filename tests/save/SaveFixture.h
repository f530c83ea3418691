#pragma once

#include "forms/frmSaveLoc.h"
#include "support/TestDisc.h"
#include "system/DriveKind.h"

#include <QLineEdit>
#include <QPushButton>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace fs = std::filesystem;

// A disc with one section ("Manual", abbreviation "Abbr0") of two chapters, its first chapter
// open with its first file selected, and the home folder in a temporary folder of its own. The
// drive kinds come from the system's mount table with one more line: the folder "cd" of the
// temporary folder is an optical disc.
class SaveTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Clicks Save; step then works the destination dialog (and may queue further steps).
    void Save(std::function<int(frmSaveLoc&)> step);
    // Types path into txtPath, moves the focus to OK and clicks it, as the user does.
    static int TypeAndOk(frmSaveLoc& d, const std::string& path);
    // Selects exactly the files with these indexes.
    void Select(std::initializer_list<int> indexes);
    std::string DefaultDestination() const { return (out.path() / "Teaching Files").native(); }

    TestDisc disc;
    TempDir out;
    std::string table;
    FormFixture fx;
    std::optional<std::string> savedHome;
};

MessageBoxRequest Warning(const std::string& text, MsgIcon icon);
