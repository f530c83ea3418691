#include "support/DesktopEnvironment.h"
#include "support/ProcessMaps.h"
#include "support/TestDisc.h"

#include <QIcon>
#include <QPixmap>
#include <gtest/gtest.h>

namespace {

// The window's own pictures (the hand pointer and every size of its icon) are PNG files read as
// such: none of the toolkit's image format plugins is loaded to be asked whether it reads them.
// In a fresh process, where nothing else has loaded one.
TEST(OwnPictures, ThePointerAndTheIconLoadNoImageFormatPlugin) {
    if (DesktopVariant() != "own-pictures") {
        EXPECT_EQ(RunTestsInFreshProcess("OwnPictures.*", "own-pictures"), 0);
        return;
    }
    ASSERT_FALSE(MapsPathContaining("/imageformats/")) << "loaded before the window";
    TestDisc disc;
    disc.WriteIni(IniWithSections({}));
    FormFixture fx;
    fx.Start(disc);
    EXPECT_FALSE(fx.form->imgButton->cursor().pixmap().isNull());
    const QIcon icon = fx.form->windowIcon();
    ASSERT_FALSE(icon.availableSizes().isEmpty());
    for (const QSize& s : icon.availableSizes())
        EXPECT_FALSE(icon.pixmap(s).isNull()) << s.width();
    EXPECT_FALSE(MapsPathContaining("/imageformats/"));
}

} // namespace
