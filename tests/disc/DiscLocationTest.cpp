#include "platform/DiscLocation.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace {

class DiscLocationTest : public ::testing::Test {
protected:
    std::string Folder(const std::string& rel = "") const {
        return dir.path().native() + "/" + rel;
    }
    DiscLocation Locate(const std::optional<std::filesystem::path>& arg) const {
        const DiscLocationResult r = LocateDisc(dir / "bin/QV_Resources", arg);
        EXPECT_TRUE(r.location) << r.error;
        return r.location.value_or(DiscLocation{});
    }

    TempDir dir;
};

TEST_F(DiscLocationTest, WithoutArgumentTheExecutableDecides) {
    EXPECT_EQ(Locate(std::nullopt), (DiscLocation{Folder("bin/"), dir / "bin/QV_Resources.ini"}));
    const DiscLocationResult root = LocateDisc("/QV_Resources", std::nullopt);
    ASSERT_TRUE(root.location);
    EXPECT_EQ(root.location->appFolder, "/");
    EXPECT_EQ(root.location->configFile, "/QV_Resources.ini");
    const DiscLocationResult withExt = LocateDisc("/opt/x/Launcher.bin", std::nullopt);
    ASSERT_TRUE(withExt.location);
    EXPECT_EQ(withExt.location->configFile, "/opt/x/Launcher.ini");
}

TEST_F(DiscLocationTest, LauncherOrIniFileArgument) {
    dir.write("disc/Biology.exe", "MZ");
    dir.write("disc/Biology.ini", "[INIT]\n");
    dir.write("other/CHEM.EXE", "MZ");
    dir.write("other/chem.ini", "[INIT]\n");
    EXPECT_EQ(Locate(dir / "disc/Biology.exe"),
              (DiscLocation{Folder("disc/"), dir / "disc/Biology.ini"}));
    EXPECT_EQ(Locate(dir / "disc/Biology.ini"),
              (DiscLocation{Folder("disc/"), dir / "disc/Biology.ini"}));
    EXPECT_EQ(Locate(dir / "other/CHEM.EXE"),
              (DiscLocation{Folder("other/"), dir / "other/chem.ini"}));
}

TEST_F(DiscLocationTest, FolderArgument) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> files;
        std::string expected; // the configuration file's name in the folder
    };
    const Case cases[] = {
        {"own name wins",
         {{"QV_Resources.ini", "[INIT]\n"}, {"Other.ini", "[INIT]\n"}},
         "QV_Resources.ini"},
        {"own name in other letter case", {{"qv_resources.INI", "x"}}, "qv_resources.INI"},
        {"the single .ini with INIT",
         {{"Biology.ini", "[init]\nBook=B\n"}, {"desktop.ini", "[.ShellClassInfo]\n"}},
         "Biology.ini"},
        {"none: own name, reported missing later", {{"notes.txt", "[INIT]\n"}}, "QV_Resources.ini"},
        {"several: own name, reported missing later",
         {{"A.ini", "[INIT]\n"}, {"B.ini", "[INIT]\n"}},
         "QV_Resources.ini"},
        {"hidden files do not count", {{".Setup.ini", "[INIT]\n"}}, "QV_Resources.ini"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = "disc" + std::to_string(n++);
        dir.mkdir(folder);
        for (const auto& [name, text] : c.files)
            dir.write(folder + "/" + name, text);
        const DiscLocation expected{Folder(folder + "/"), dir / folder / c.expected};
        EXPECT_EQ(Locate(dir / folder), expected);
        EXPECT_EQ(Locate(Folder(folder + "/")), expected);
        EXPECT_EQ(Locate(Folder(folder + "/./")), expected);
    }
}

TEST_F(DiscLocationTest, DotDotInTheArgument) {
    dir.write("disc/QV_Resources.ini", "[INIT]\n");
    dir.mkdir("disc/buttons");
    EXPECT_EQ(Locate(Folder("disc/buttons/..")),
              (DiscLocation{Folder("disc/"), dir / "disc/QV_Resources.ini"}));
}

TEST_F(DiscLocationTest, MissingArgumentIsAnError) {
    const DiscLocationResult r = LocateDisc(dir / "bin/QV_Resources", dir / "nowhere");
    EXPECT_FALSE(r.location);
    EXPECT_NE(r.error.find((dir / "nowhere").string()), std::string::npos);
    EXPECT_FALSE(LocateDisc(dir / "bin/QV_Resources", std::filesystem::path()).location);
}

TEST(RunningExecutable, IsThisTestProgram) {
    const auto exe = RunningExecutable();
    ASSERT_TRUE(exe);
    EXPECT_EQ(exe->filename(), "test_disc");
    EXPECT_TRUE(exe->is_absolute());
}

} // namespace
