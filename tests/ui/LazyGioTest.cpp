#include "launch/ProgramType.h"
#include "support/DesktopEnvironment.h"
#include "support/ProcessMaps.h"
#include "support/TestDisc.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// Whether a shared library whose file name starts with soname is mapped into this process.
bool Mapped(const std::string& soname) {
    return MapsPathContaining("/" + soname);
}

// GIO and GObject are loaded the first time something needs them, not for the window, and a
// folder disc never loads the image readers' libraries: here in a fresh process, where nothing
// else has loaded them.
TEST(LazyGio, TheWindowAndASectionNeedNoGioAFileTypeLoadsIt) {
    if (DesktopVariant() != "lazy-gio") {
        EXPECT_EQ(RunTestsInFreshProcess("LazyGio.*", "lazy-gio"), 0);
        return;
    }
    ASSERT_FALSE(Mapped("libgio-2.0.so")) << "loaded before the window";
    TestDisc disc;
    disc.Folder("A");
    const fs::path setup = disc.File("A/setup.sh", "#!/bin/sh\nexit 0\n");
    fs::permissions(setup, fs::perms::owner_all);
    disc.File("A/notes.txt", "notes\n");
    disc.WriteIni(IniWithSections({{0, "A"}}));
    FormFixture fx;
    fx.Start(disc);
    fx.Click(fx.form->imgOka[0]);
    QCoreApplication::processEvents();
    ASSERT_EQ(fx.form->flbFileList->Count(), 2);
    EXPECT_FALSE(Mapped("libgio-2.0.so"));
    EXPECT_FALSE(Mapped("libgobject-2.0.so"));
    // Nor does a folder disc need the disc image readers' libraries.
    EXPECT_FALSE(Mapped("libarchive.so"));
    EXPECT_FALSE(Mapped("libudfread.so"));

    EXPECT_TRUE(StartsAsProgram(setup.string()));
    EXPECT_TRUE(Mapped("libgio-2.0.so"));
    EXPECT_TRUE(Mapped("libgobject-2.0.so"));
}

} // namespace
