#include "system/DirectoryEntry.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace {

TEST(DirectoryEntry, SeesVisibleFilesAndFoldersOnly) {
    TempDir dir;
    dir.write("QV_Resources.ini", "[INIT]\n");
    dir.write(".hidden.ini", "[INIT]\n");
    dir.mkdir("Manual");
    dir.mkdir(".config");
    dir.write(".config/inside.ini", "");
    ASSERT_EQ(symlink((dir / "gone").c_str(), (dir / "dangling").c_str()), 0);
    ASSERT_EQ(symlink((dir / "Manual").c_str(), (dir / "link").c_str()), 0);

    const std::string base = dir.path().native();
    struct Case {
        std::string path;
        bool exists;
    };
    const Case cases[] = {
        {base + "/QV_Resources.ini", true},
        {base + "/qv_resources.ini", false}, // exact name only
        {base + "/Manual", true},
        {base + "/Manual/", true},
        {base + "/QV_Resources.ini/", false}, // a file is no folder
        {base + "/.hidden.ini", false},
        {base + "/.config", false},
        {base + "/.config/", false},
        {base + "/.config/inside.ini", true}, // the entry itself is not hidden
        {base + "/missing", false},
        {base + "/dangling", false},
        {base + "/link/", true},
        {base + "/Manual/.", true},
        {base + "/Manual/..", true},
        {"/", true},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(DirectoryEntryExists(c.path), c.exists);
    }
}

} // namespace
