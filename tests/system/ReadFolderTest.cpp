/*
 * Checks the walk over a folder's names, given either an open descriptor or a path, and the test
 * for hidden names. The callback's return value steers the walk, while the walk's own result is 0
 * or an errno value. The folder tests build what they need in a temporary directory.
 */
#include "system/ReadFolder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <set>
#include <string>
#include <unistd.h>

namespace {

std::set<std::string> NamesOf(int dir) {
    // A set, because a folder gives its names in no fixed order.
    std::set<std::string> names;
    EXPECT_EQ(ForEachFolderName(dir,
                                [&](const FolderName& e) {
                                    names.insert(e.name);
                                    return true;
                                }),
              0);
    return names;
}

TEST(ReadFolderTest, HiddenNamesStartWithADot) {
    const struct {
        const char* name;
        bool hidden;
    } cases[] = {{".hidden", true}, {".", true},        {"..", true},
                 {"a.b", false},    {"visible", false}, {"", false}};
    for (const auto& c : cases)
        EXPECT_EQ(IsHiddenName(c.name), c.hidden) << "'" << c.name << "'";
}

// Every name but "." and "..", hidden ones too, and the same names again on the same descriptor:
// the folder is read on a descriptor of its own, whose offset the caller's does not share.
TEST(ReadFolderTest, ReadsEveryNameOnADescriptorOfItsOwn) {
    TempDir folder;
    folder.write("a.txt", "a");
    folder.write(".hidden", "h");
    folder.write("sub/inner.txt", "i");
    const int fd = open(folder.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // The walk does not go down into subfolders: sub is named, inner.txt is not.
    const std::set<std::string> expected = {"a.txt", ".hidden", "sub"};
    EXPECT_EQ(NamesOf(fd), expected);
    EXPECT_EQ(NamesOf(fd), expected);

    // False from the callback ends the walk: at the second of the three names 2 < 2 fails, so the
    // third is not visited, and stopping early still returns 0.
    int seen = 0;
    EXPECT_EQ(ForEachFolderName(fd, [&](const FolderName&) { return ++seen < 2; }), 0);
    EXPECT_EQ(seen, 2);
    close(fd);
}

TEST(ReadFolderTest, FailuresGiveTheSystemsReason) {
    TempDir folder;
    folder.write("file", "x");
    const auto count = [](const FolderName&) { return true; };
    EXPECT_EQ(ForEachFolderName(folder / "missing", count), ENOENT);
    EXPECT_EQ(ForEachFolderName(folder / "file", count), ENOTDIR);
    ASSERT_EQ(symlink(folder.path().c_str(), (folder / "link").c_str()), 0);
    // Stays -1 when the walk fails to open the folder; on success it receives a descriptor that
    // the caller has to close.
    int opened = -1;
    // Not followed: Linux says ENOTDIR or ELOOP.
    EXPECT_NE(ForEachFolderName(folder / "link", count, true, &opened), 0);
    EXPECT_EQ(opened, -1);
    EXPECT_EQ(ForEachFolderName(folder / "link", count, false, &opened), 0);
    EXPECT_GE(opened, 0);
    close(opened);
}

} // namespace
