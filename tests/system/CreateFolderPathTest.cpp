#include "system/CreateFolderPath.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

TEST(CreateFolderPath, CreatesTheMissingLevelsAndGivesThePathItsSeparator) {
    TempDir tmp;
    tmp.mkdir("A");
    std::string path = (tmp / "A/B/C").native();
    EXPECT_NE(CreateFolderPath(path), 0);
    EXPECT_EQ(path, (tmp / "A/B/C/").native());
    EXPECT_TRUE(fs::is_directory(tmp / "A/B/C"));

    // Every level there already: nothing to create, 0, and the separator still added.
    std::string again = (tmp / "A/B").native();
    EXPECT_EQ(CreateFolderPath(again), 0);
    EXPECT_EQ(again, (tmp / "A/B/").native());
    std::string withSlash = (tmp / "A/B/C/").native();
    EXPECT_EQ(CreateFolderPath(withSlash), 0);
    EXPECT_EQ(withSlash, (tmp / "A/B/C/").native());

    // A folder whose name starts with a dot is a folder like any other: the levels below it
    // are created, and it is left as it is.
    tmp.mkdir(".teaching");
    std::string below = (tmp / ".teaching/Biology/Chapter 01").native();
    EXPECT_NE(CreateFolderPath(below), 0);
    EXPECT_TRUE(fs::is_directory(tmp / ".teaching/Biology/Chapter 01"));
    std::string dotOnly = (tmp / ".teaching").native();
    EXPECT_EQ(CreateFolderPath(dotOnly), 0);
}

TEST(CreateFolderPath, StopsAtTheFirstFailureAndKeepsWhatItCreated) {
    TempDir tmp;
    tmp.write("file", "x");
    const std::string tooLong(300, 'n');
    struct Case {
        const char* what;
        std::string path;
        fs::path kept; // created before the failure (empty: none)
    };
    const Case cases[] = {
        {"through a file", (tmp / "file/sub").native(), {}},
        {"a name too long", (tmp / "made" / tooLong / "deeper").native(), tmp / "made"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = c.path;
        EXPECT_EQ(CreateFolderPath(path), 0);
        EXPECT_EQ(path, c.path + "/");
        if (!c.kept.empty()) {
            EXPECT_TRUE(fs::is_directory(c.kept));
        }
    }
}
