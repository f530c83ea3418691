/*
 * Opens real message boxes and checks how their text is fitted: a long list is cut at its end with
 * a count of the rest, a long path loses its middle, and a short text stays whole. Each test goes
 * through ShowAndRead, which copies what it needs from the open box, so the checks run after the
 * box has closed.
 */
#include "controls/QtMessageBoxService.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QRegularExpression>
#include <QScreen>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

struct ShownBox {
    QRect frame;
    QRect screen;
    QString text;
    QString details;
};

// Shows a box through the real service and reads it while it is open, then closes it.
ShownBox ShowAndRead(const std::string& text) {
    ShownBox seen;
    // Queued before Show, because Show does not return while the box is open. The box's own event
    // loop runs this lambda, and done(0) ends that loop; only then does Show return, so the
    // reference to seen is still valid here.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            ADD_FAILURE() << "no box is open";
            return;
        }
        seen.frame = box->frameGeometry();
        seen.screen = box->screen()->availableGeometry();
        seen.text = box->text();
        seen.details = box->detailedText();
        box->done(0);
    });
    QtMessageBoxService service;
    service.Show({"Warning", text, MsgIcon::Exclamation, MsgButtons::Ok});
    return seen;
}

TEST(QtMessageBoxService, ALongListStaysWithinTheScreen) {
    std::string text = "These pictures of the disc could not be loaded:\r\n";
    // Far more lines than a screen holds: picture0 must stay in the text, while picture299 may
    // appear only in the details.
    for (int i = 0; i < 300; ++i)
        text += "\r\n/media/teacher/BIOLOGY/buttons/picture" + std::to_string(i) + ".gif";
    const ShownBox box = ShowAndRead(text);
    EXPECT_LE(box.frame.height(), box.screen.height());
    EXPECT_LE(box.frame.width(), box.screen.width());
    EXPECT_TRUE(box.text.contains(QStringLiteral("picture0.gif")));
    EXPECT_FALSE(box.text.contains(QStringLiteral("picture299.gif")));
    EXPECT_TRUE(box.text.contains(QRegularExpression(QStringLiteral("… and \\d+ more$"))))
        << box.text.right(40).toStdString();
    // The whole list can still be read, in the box's scrolling details.
    EXPECT_TRUE(box.details.contains(QStringLiteral("picture299.gif")));
}

TEST(QtMessageBoxService, ALongPathIsCutInTheMiddle) {
    // A path of over 3000 characters without a space, so it offers no word break; its start and
    // its file name must both survive the cut.
    const std::string path = "/media/teacher/" + std::string(3000, 'd') + "/buttons/btn_exit.gif";
    const ShownBox box =
        ShowAndRead("This picture of the disc could not be loaded:\r\n\r\n" + path);
    EXPECT_LE(box.frame.width(), box.screen.width());
    EXPECT_LE(box.frame.height(), box.screen.height());
    EXPECT_TRUE(
        box.text.startsWith(QStringLiteral("This picture of the disc could not be loaded:")));
    EXPECT_TRUE(box.text.contains(QStringLiteral("/media/teacher/ddd")));
    EXPECT_TRUE(box.text.contains(QStringLiteral("…")));
    EXPECT_TRUE(box.text.endsWith(QStringLiteral("btn_exit.gif")));
}

TEST(QtMessageBoxService, AShortTextIsShownAsItIs) {
    const ShownBox box = ShowAndRead("Missing QV_Resources.ini file\r\n\r\nThis application will "
                                     "not run properly without this file.");
    // The text is unchanged but for its line ends: each \r\n arrives as \n. Empty details show
    // that nothing was moved out of the text.
    EXPECT_EQ(box.text, QStringLiteral("Missing QV_Resources.ini file\n\nThis application will "
                                       "not run properly without this file."));
    EXPECT_TRUE(box.details.isEmpty());
}

} // namespace
