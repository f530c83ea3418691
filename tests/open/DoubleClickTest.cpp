/*
 * Sends double clicks to the main form and counts the programs they start. The fixture builds a
 * disc, shows the form on it and clears the recorded launches; each test then acts and compares
 * Started() with the launches it expects. Started() also clears the record, so every count begins
 * at zero.
 */
#include "launch/ShellOpen.h"
#include "open/Desktop.h"
#include "support/TestDisc.h"
#include "support/UserInput.h"

#include <QTest>
#include <chrono>
#include <gtest/gtest.h>
#include <map>
#include <thread>

namespace fs = std::filesystem;

namespace {

// Real double clicks on a shown window: each starts exactly what one click starts.
class DoubleClickTest : public ::testing::Test {
protected:
    // The disc's files and INI are written before fx.Start reads them. Launches are cleared last,
    // so nothing recorded during start-up enters a count.
    void SetUp() override {
        disc.File("Files/a.txt", "a\n");
        disc.File("Web/entry.txt", "entry\n");
        disc.File("Oka_Help.CHM", "ITSF help");
        disc.WriteIni(IniWithSections({{0, "Files"}, {8, "Web"}},
                                      "show_custom_items=1\n"
                                      "[ITEM_1]\nname=Entry\nfile=Web\\entry.txt\nbutton=open\n"));
        fx.Start(disc);
        // Borrowed: fx.form owns the form.
        f = fx.form.get();
        f->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(f));
        Desktop().ClearLaunches();
    }
    // Every launch that the double click started, once those expected have been recorded: a
    // last launch of the text viewer, waited for until it is recorded, lets the count include
    // any further one that started before it.
    std::map<std::string, size_t> Started(const std::map<std::string, size_t>& expected) {
        for (const auto& [id, n] : expected)
            Desktop().WaitForLaunches(id, n);
        // Launches are recorded by other processes, so an unwanted second one could arrive after
        // the expected one. This file's launch comes after both and marks the point where counting
        // may begin.
        const fs::path barrier = disc.File("barrier.txt", "barrier\n");
        const std::string target = fs::canonical(barrier).string();
        // Results above 32 mean success.
        EXPECT_GT(ShellOpen(0, barrier.string(), "", "", 1), 32);
        const auto recorded = [&] {
            for (const RecordedLaunch& l : Desktop().Launches("doc"))
                if (l.args == std::vector<std::string>{target})
                    return true;
            return false;
        };
        // Waits up to 500 times 10 ms, about five seconds, before the check below fails.
        for (int i = 0; i < 500 && !recorded(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_TRUE(recorded());
        // An id gets an entry only when it has a launch besides the barrier. No launches therefore
        // gives an empty map, and a launch by an unexpected program makes the maps differ.
        std::map<std::string, size_t> out;
        for (const char* id : {"doc", "help", "web", "winexe"})
            for (const RecordedLaunch& l : Desktop().Launches(id))
                if (l.args != std::vector<std::string>{target})
                    ++out[id];
        Desktop().ClearLaunches();
        return out;
    }
    // The clicks go to the shared imgButton for every button, so the move beforehand is the only
    // thing that tells which button is meant.
    void DoubleClickButton(ImageControl* button) {
        UserMove(button, QPoint(5, 5));
        UserDoubleClick(f->imgButton, QPoint(5, 5));
    }

    // Declared before fx, so the disc outlives the form that uses it.
    TestDisc disc;
    FormFixture fx;
    frmMainForm* f = nullptr;
};

using Launches = std::map<std::string, size_t>;
const Launches kOneDocument = {{"doc", 1}};

TEST_F(DoubleClickTest, LinksAndHelpStartOnce) {
    struct Case {
        const char* what;
        std::function<void()> doubleClick;
        Launches started;
    };
    const Case cases[] = {
        {"logo", [&] { UserDoubleClick(f->imgQVLogo, QPoint(20, 20)); }, {{"web", 1}}},
        {"web link", [&] { UserDoubleClick(f->lblWeblink, QPoint(5, 5)); }, {{"web", 1}}},
        {"book link", [&] { UserDoubleClick(f->lblIntroTextURL, QPoint(5, 5)); }, {{"web", 1}}},
        {"Help", [&] { DoubleClickButton(f->imgHelp); }, {{"help", 1}}},
    };
    // One fixture serves all four cases, which works because Started() leaves the record empty.
    for (const Case& c : cases) {
        c.doubleClick();
        EXPECT_EQ(Started(c.started), c.started) << c.what;
    }
    // A second start that failed would not be recorded as a launch, but could show a message.
    EXPECT_TRUE(fx.messages.shown.empty());
}

TEST_F(DoubleClickTest, OpenStartsEachSelectedFileOnceAndTheListsKeepTheirDoubleClick) {
    DoubleClickButton(f->imgOka[0]);
    ASSERT_EQ(fx.state.CurrentSection, "Oka_1");
    // With one file selected, a correct Open gives exactly one launch. The Started({}) that
    // follows drops whatever selecting the section may have started.
    ASSERT_EQ(f->flbFileList->SelectedCount(), 1);
    (void)Started({});

    DoubleClickButton(f->imgOpenInstall);
    EXPECT_EQ(Started(kOneDocument), kOneDocument);

    // A double click on a file opens it, once.
    FileListControl* list = f->flbFileList;
    // Item views take mouse events on their viewport, and visualRect gives the row's place in
    // viewport coordinates.
    UserDoubleClick(list->viewport(), list->visualRect(list->model()->index(0, 0)).center());
    EXPECT_EQ(Started(kOneDocument), kOneDocument);

    // The custom entries: the Open button and a double click on the entry.
    DoubleClickButton(f->imgOka[8]);
    // The entry list must be showing before Open is tried, or the count would say nothing about
    // custom entries.
    ASSERT_TRUE(f->lstCustomEntries->isVisible());
    (void)Started({});
    DoubleClickButton(f->imgOpenInstall);
    EXPECT_EQ(Started(kOneDocument), kOneDocument);
    ListBoxControl* entries = f->lstCustomEntries;
    UserDoubleClick(entries->viewport(),
                    entries->visualRect(entries->model()->index(0, 0)).center());
    EXPECT_EQ(Started(kOneDocument), kOneDocument);
    EXPECT_TRUE(fx.messages.shown.empty());
}

} // namespace
