#include "controls/FileListControl.h"
#include "disc/DirectoryListing.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

NameList Names(const std::vector<std::string>& names) {
    NameList list;
    for (const std::string& n : names)
        list.Add(n);
    list.Sort();
    return list;
}

int IndexOf(const FileListControl& list, std::string_view name) {
    for (int i = 0; i < list.Count(); ++i)
        if (list.Name(i) == name)
            return i;
    ADD_FAILURE() << "no " << name;
    return -1;
}

// The count of selected names that contain the marker follows every way the selection, the
// marker and the listed names change, and each name is tested by its exact bytes.
TEST(FileListMarkerTest, SelectedMarkedNamesAreCountedThroughEveryChange) {
    FileListControl list(nullptr, "flbFileList", 0, 0, 200, 200);
    list.SetMarker(".exe");
    list.SetFiles("/x", Names({"setup.exe", "SETUP.EXE", "notes.exe.txt", "read.me", "a.ex"}));

    const int setup = IndexOf(list, "setup.exe");
    const int upper = IndexOf(list, "SETUP.EXE");
    const int notes = IndexOf(list, "notes.exe.txt");
    const int readme = IndexOf(list, "read.me");
    EXPECT_TRUE(list.IsMarked(setup));
    EXPECT_FALSE(list.IsMarked(upper));
    EXPECT_TRUE(list.IsMarked(notes));
    EXPECT_FALSE(list.IsMarked(IndexOf(list, "a.ex")));

    list.SetSelected(upper, true);
    EXPECT_EQ(list.SelectedMarkedCount(), 0);
    list.SetSelected(setup, true);
    list.SetSelected(notes, true);
    EXPECT_EQ(list.SelectedMarkedCount(), 2);
    list.SetSelected(setup, false);
    EXPECT_EQ(list.SelectedMarkedCount(), 1);

    // A new marker recounts the selection as it stands.
    list.SetSelected(readme, true);
    list.SetMarker(".me");
    EXPECT_EQ(list.SelectedMarkedCount(), 1);
    EXPECT_TRUE(list.IsMarked(readme));
    EXPECT_FALSE(list.IsMarked(notes));
    list.SetMarker("");
    EXPECT_EQ(list.SelectedMarkedCount(), 0);
    EXPECT_FALSE(list.IsMarked(readme));

    // New names start unselected and are tested afresh.
    list.SetMarker(".exe");
    list.SetFiles("/y", Names({"b.txt", "install.exe"}));
    EXPECT_EQ(list.SelectedMarkedCount(), 0);
    const int install = IndexOf(list, "install.exe");
    EXPECT_TRUE(list.IsMarked(install));
    EXPECT_FALSE(list.IsMarked(IndexOf(list, "b.txt")));
    list.SetSelected(install, true);
    EXPECT_EQ(list.SelectedMarkedCount(), 1);
}

} // namespace
