/*
 * Checks DirectoryEntryExists and UserEntryExists side by side on one folder of plain, hidden and
 * linked entries. The two are expected to differ only where the last component is a hidden name.
 */
#include "system/DirectoryEntry.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace {

TEST(DirectoryEntry, TheDiscSeesVisibleEntriesOnlyTheUserAll) {
    TempDir dir;
    dir.write("QV_Resources.ini", "[INIT]\n");
    dir.write(".hidden.ini", "[INIT]\n");
    dir.mkdir("Manual");
    dir.mkdir(".config");
    dir.write(".config/inside.ini", "");
    // One link leads nowhere and one leads to a folder: the first must count as missing, the
    // second as the folder it points to, even with a slash at the end.
    ASSERT_EQ(symlink((dir / "gone").c_str(), (dir / "dangling").c_str()), 0);
    ASSERT_EQ(symlink((dir / "Manual").c_str(), (dir / "link").c_str()), 0);

    const std::string base = dir.path().native();
    struct Case {
        std::string path;
        bool exists;  // on the disc, where hidden entries are not seen
        bool forUser; // in the user's folders, where they are
    };
    // The components "." and ".." begin with a dot but are not hidden names, so the disc sees them
    // too.
    const Case cases[] = {
        {base + "/QV_Resources.ini", true, true},
        {base + "/qv_resources.ini", false, false}, // exact name only
        {base + "/Manual", true, true},
        {base + "/Manual/", true, true},
        {base + "/QV_Resources.ini/", false, false}, // a file is no folder
        {base + "/.hidden.ini", false, true},
        {base + "/.config", false, true},
        {base + "/.config/", false, true},
        {base + "/.config/inside.ini", true, true}, // the entry itself is not hidden
        {base + "/missing", false, false},
        {base + "/dangling", false, false},
        {base + "/link/", true, true},
        {base + "/Manual/.", true, true},
        {base + "/Manual/..", true, true},
        {"/", true, true},
        {"", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(DirectoryEntryExists(c.path), c.exists);
        EXPECT_EQ(UserEntryExists(c.path), c.forUser);
    }
}

} // namespace
