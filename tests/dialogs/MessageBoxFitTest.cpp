/*
 * Checks that message boxes fit the screen and show their text, in two ways. The first three tests
 * open a box in the test process, where a queued reader copies what it shows and closes it; they
 * need a running QApplication. The last test sends a list of requests to a helper program, started
 * anew for each screen size, and parses the lines it prints. The icon and button letters,
 * separator bytes and line keys are a protocol shared with that helper, so both sides must change
 * together. Results come back in request order and are matched by index.
 */
#include "actions/CapitalLetters.h"
#include "config/ConfigReports.h"
#include "dialogs/QtMessageBoxService.h"
#include "launch/ShellErrorText.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTimer>
#include <gtest/gtest.h>
#include <sstream>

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
    // Queued before Show, because Show blocks while the box is open; the timer fires inside the
    // box's own event loop. Capturing by reference works because seen outlives that loop.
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
        // Ends the modal loop so that Show returns; without it the test would wait for a user. It
        // comes after the reads, while the box is still open.
        box->done(0);
    });
    QtMessageBoxService service;
    service.Show({"Warning", text, MsgIcon::Exclamation, MsgButtons::Ok});
    return seen;
}

TEST(QtMessageBoxService, ALongListStaysWithinTheScreen) {
    std::string text = "These pictures of the disc could not be loaded:\r\n";
    // The entries run from picture0 to picture299, so finding the first and missing the last in
    // the text shows that the list was cut at its end.
    for (int i = 0; i < 300; ++i)
        text += "\r\n/media/teacher/BIOLOGY/buttons/picture" + std::to_string(i) + ".gif";
    const ShownBox box = ShowAndRead(text);
    EXPECT_LE(box.frame.height(), box.screen.height());
    EXPECT_LE(box.frame.width(), box.screen.width());
    EXPECT_TRUE(box.text.contains(QStringLiteral("picture0.gif")));
    EXPECT_FALSE(box.text.contains(QStringLiteral("picture299.gif")));
    // The count is left open, since the number of rows that fit depends on the screen, but the
    // phrase must close the text.
    EXPECT_TRUE(box.text.contains(QRegularExpression(QStringLiteral("… and \\d+ more$"))))
        << box.text.right(40).toStdString();
    // The whole list can still be read, in the box's scrolling details.
    EXPECT_TRUE(box.details.contains(QStringLiteral("picture299.gif")));
}

TEST(QtMessageBoxService, ALongPathIsCutInTheMiddle) {
    // 3036 characters, 3000 of them one unbroken run of letters that offers no space or slash to
    // wrap at.
    const std::string path = "/media/teacher/" + std::string(3000, 'd') + "/buttons/btn_exit.gif";
    const ShownBox box =
        ShowAndRead("This picture of the disc could not be loaded:\r\n\r\n" + path);
    EXPECT_LE(box.frame.width(), box.screen.width());
    EXPECT_LE(box.frame.height(), box.screen.height());
    EXPECT_TRUE(
        box.text.startsWith(QStringLiteral("This picture of the disc could not be loaded:")));
    // Together these three checks want the path's beginning and its file name kept, with the
    // ellipsis standing for what was dropped.
    EXPECT_TRUE(box.text.contains(QStringLiteral("/media/teacher/ddd")));
    EXPECT_TRUE(box.text.contains(QStringLiteral("…")));
    EXPECT_TRUE(box.text.endsWith(QStringLiteral("btn_exit.gif")));
}

TEST(QtMessageBoxService, AShortTextIsShownAsItIs) {
    const ShownBox box = ShowAndRead("Missing QV_Resources.ini file\r\n\r\nThis application will "
                                     "not run properly without this file.");
    // Each CR LF pair is expected back as a single line feed; everything else must match exactly.
    EXPECT_EQ(box.text, QStringLiteral("Missing QV_Resources.ini file\n\nThis application will "
                                       "not run properly without this file."));
    EXPECT_TRUE(box.details.isEmpty());
}

// What a box showed on a screen of the given size, as the helper program tells it.
struct BoxOnScreen {
    QRect screen;
    QRect frame;
    int labelWidth = 0;
    int labelHeight = 0;
    int labelNeedsWidth = 0;
    int labelNeedsHeight = 0;
    std::string text;
    std::string details;
};

// Undoes the helper's Escaped in one pass from left to right, so an escaped backslash followed by
// the letter n yields a backslash and an n, not a line feed. A lone backslash at the very end is
// kept.
std::string Unescaped(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size()) {
            // The condition advances i before either branch is evaluated, so s[i] is the character
            // after the backslash.
            out += s[++i] == 'n' ? '\n' : s[i];
            continue;
        }
        out += s[i];
    }
    return out;
}

// Must agree with IconOf in the helper, which reads any letter it does not know as None.
char IconLetter(MsgIcon icon) {
    switch (icon) {
    case MsgIcon::Critical:
        return 'C';
    case MsgIcon::Exclamation:
        return 'E';
    case MsgIcon::Information:
        return 'I';
    case MsgIcon::Question:
        return 'Q';
    case MsgIcon::None:
        break;
    }
    return 'N';
}

// The counterpart of the helper's ButtonsOf, where any letter other than Y, A and S means a single
// OK button.
char ButtonsLetter(MsgButtons buttons) {
    switch (buttons) {
    case MsgButtons::YesNo:
        return 'Y';
    case MsgButtons::YesYesToAllNoCancel:
        return 'A';
    case MsgButtons::SkipRetryCancel:
        return 'S';
    case MsgButtons::Ok:
        break;
    }
    return 'O';
}

// Shows the boxes through the real service in a program of its own, started on one offscreen
// screen of width x height pixels.
std::vector<BoxOnScreen> ShowOnScreen(int width, int height,
                                      const std::vector<MessageBoxRequest>& boxes) {
    TempDir dir;
    // With a pixel ratio of 1 and the DPI equal to its base, nothing is scaled, so the sizes the
    // helper reports are in the same pixels as width and height.
    const std::string config = dir.write(
        "screen.json", "{\"screens\": [{\"name\": \"S\", \"x\": 0, \"y\": 0, \"width\": " +
                           std::to_string(width) + ", \"height\": " + std::to_string(height) +
                           ", \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}");
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Set only in the child's copy of the environment. The helper's own default does not overwrite
    // a value that is already there.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"),
               QStringLiteral("offscreen:configfile=") + QString::fromStdString(config));
    child.setProcessEnvironment(env);
    child.start(QStringLiteral(QV_HELPER_BOX_CHILD), {});
    std::string input;
    // A record looks like "EO", 0x1F, "Warning", 0x1F, the text, 0x1E, so the title starts at
    // index 3. Nothing is escaped: neither title nor text may contain 0x1E, nor the title 0x1F.
    for (const MessageBoxRequest& box : boxes)
        input += std::string{IconLetter(box.icon), ButtonsLetter(box.buttons), '\x1f'} + box.title +
                 '\x1f' + box.text + '\x1e';
    child.write(input.data(), static_cast<qint64>(input.size()));
    // The helper reads its input to the end before it shows the first box, so without this it
    // would wait until the time limit below.
    child.closeWriteChannel();
    EXPECT_TRUE(child.waitForFinished(120000));
    EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();

    std::vector<BoxOnScreen> shown;
    std::istringstream out(child.readAllStandardOutput().toStdString());
    // Collects the lines of one box; "end" stores it and puts a fresh one in its place, so no
    // value carries over to the next box.
    BoxOnScreen box;
    for (std::string line; std::getline(out, line);) {
        // "frame 10 20 300 200" splits into the key "frame" and the four numbers; "end" has no
        // space and becomes a key with an empty rest.
        const auto space = line.find(' ');
        const std::string key = line.substr(0, space);
        const std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
        std::istringstream values(rest);
        int x = 0, y = 0, w = 0, h = 0;
        // Unknown keys are skipped. If the helper finds no box it prints "no box" and "end", which
        // adds an empty entry: the count still matches, and the screen size check fails for that
        // box.
        if (key == "screen" && values >> x >> y >> w >> h)
            box.screen = QRect(x, y, w, h);
        else if (key == "frame" && values >> x >> y >> w >> h)
            box.frame = QRect(x, y, w, h);
        else if (key == "label")
            values >> box.labelWidth >> box.labelHeight >> box.labelNeedsWidth >>
                box.labelNeedsHeight;
        else if (key == "text")
            box.text = Unescaped(rest);
        else if (key == "details")
            box.details = Unescaped(rest);
        else if (key == "end")
            shown.push_back(std::exchange(box, BoxOnScreen()));
    }
    return shown;
}

// The text without its line breaks: what the user reads, row after row.
std::string Unbroken(std::string text) {
    // The service may break rows where it likes: "ab\r\ncd" and "a\nbcd" both become "abcd". A
    // lost character, an added ellipsis or a space replaced by a break still shows as a
    // difference.
    std::erase_if(text, [](char c) { return c == '\r' || c == '\n'; });
    return text;
}

// The fixed texts of the configuration reports, opening files, the destination checks and the
// copy, and the texts that name a folder of 300 characters, on a small, a middle and a large
// screen: each box fits the screen and shows its whole text, nothing cut and nothing clipped.
TEST(QtMessageBoxService, TextsAreShownWholeOnSmallMiddleAndLargeScreens) {
    std::string path = "/media/teacher/LANTERRA/Instructor Resources";
    // The start has 44 characters and each level adds 32, so levels 0 to 7 give exactly 300. The
    // resize matters once a changed name makes the loop overshoot.
    for (int level = 0; path.size() < 300; ++level)
        path += "/Environmental_Science_Chapter_" + std::to_string(level);
    path.resize(300);
    ASSERT_EQ(path.size(), 300u);
    const std::string crlf = "\r\n";

    std::vector<MessageBoxRequest> boxes = {MakeMissingIniWarning()};
    for (ConfigReport r :
         {ConfigReport::B, ConfigReport::D, ConfigReport::I, ConfigReport::U, ConfigReport::S,
          ConfigReport::M, ConfigReport::A, ConfigReport::F, ConfigReport::H, ConfigReport::W1})
        boxes.push_back(MakeConfigReport(r, 8));
    const auto box = [&](const char* title, const std::string& text, MsgIcon icon,
                         MsgButtons buttons = MsgButtons::Ok) {
        boxes.push_back({title, text, icon, buttons});
    };
    box("Install PowerPoint Viewer?",
        "You do not have PowerPoint Viewer needed to view this file.  Would you like to install "
        "it?",
        MsgIcon::Question, MsgButtons::YesNo);
    box("Install Acrobat Reader?",
        "You do not have Acrobat Reader needed to view this file.  Would you like to install it?",
        MsgIcon::Question, MsgButtons::YesNo);
    box("Note", "Please select a file first, then click the Open button", MsgIcon::Information);
    for (int32_t code : {2, 3, 5, 8, 11, 26, 27, 28, 29, 30, 31, 32})
        box("Warning",
            "File: " + CapitalLetters("Chapter 01 Lecture Outline with Speaker Notes.ppt") + crlf +
                crlf + ShellErrorText(code),
            MsgIcon::Exclamation);
    box("Note", "Please select a file first, then click the Save button", MsgIcon::Information);
    box("Warning", "Please enter a valid destination location to copy the files.",
        MsgIcon::Information);
    box("Warning",
        "You cannot copy files to a CD-ROM drive, please enter a valid drive to copy the files to.",
        MsgIcon::Information);
    box("Warning",
        "You cannot copy files to a CD-ROM drive, please select a valid drive to copy the files "
        "to.",
        MsgIcon::Information);
    box("Warning", "The drive you have entered does not exist, please enter a valid drive letter.",
        MsgIcon::Information);
    // The backslash here also exercises the escaping: the helper prints it doubled and Unescaped
    // folds it back before the comparison.
    box("Warning",
        "Folder names cannot contain the following characters:" + crlf + "\\ / : * ? \" < > |" +
            crlf + crlf + "Please enter a valid folder name.",
        MsgIcon::Exclamation);
    box("Question", "Folder does not exist, do you want to create it?", MsgIcon::Question,
        MsgButtons::YesNo);
    box("Warning", "Error creating the following directory:" + crlf + crlf + path + "/",
        MsgIcon::Exclamation);
    box("QV_Resources", "Operation Failed", MsgIcon::None);
    box("Confirm File Replace",
        "The folder \"" + path + "\" already contains a file named \"Ch01 Lecture.ppt\"." + crlf +
            crlf + "Do you want to replace the existing file with the one you are copying?",
        MsgIcon::Question, MsgButtons::YesYesToAllNoCancel);
    // Names the long folder twice, so over 600 characters must fit even on the smallest screen.
    box("Error Copying File",
        "Cannot copy \"Ch01 Lecture.ppt\": No space left on device." + crlf + crlf +
            "From: " + path + crlf + "To: " + path,
        MsgIcon::Critical, MsgButtons::SkipRetryCancel);
    box("Warning",
        "QV_Resources found no disc configuration in the folder \"" + path +
            "\". It looked for \"QV_Resources.ini\", for an autorun.inf that names a program and "
            "for a single .ini file with an [INIT] section.",
        MsgIcon::Critical);

    for (const QSize screen : {QSize(640, 480), QSize(800, 600), QSize(1024, 768)}) {
        const std::vector<BoxOnScreen> shown = ShowOnScreen(screen.width(), screen.height(), boxes);
        // Stops the test here on a mismatch, since the loop below indexes shown by the positions
        // in boxes.
        ASSERT_EQ(shown.size(), boxes.size());
        for (size_t i = 0; i < boxes.size(); ++i) {
            const BoxOnScreen& s = shown[i];
            SCOPED_TRACE(std::to_string(screen.width()) + " x " + std::to_string(screen.height()) +
                         ": " + boxes[i].text.substr(0, 60));
            // Confirms that the requested screen was really in use, without which the fit checks
            // would prove nothing.
            EXPECT_EQ(s.screen.size(), screen);
            // Checks position as well as size: a box small enough but partly off the edge fails.
            EXPECT_TRUE(s.screen.contains(s.frame)) << s.frame.x() << "," << s.frame.y() << " "
                                                    << s.frame.width() << " x " << s.frame.height();
            EXPECT_EQ(Unbroken(s.text), Unbroken(boxes[i].text)) << s.text;
            EXPECT_EQ(s.details, "");
            // The helper prints four zeros when no visible label carries the text, and zeros alone
            // would pass the two checks below.
            EXPECT_GT(s.labelWidth, 0);
            EXPECT_LE(s.labelNeedsWidth, s.labelWidth);
            // A label 200 high that needs 220 at its width would clip its last rows.
            EXPECT_LE(s.labelNeedsHeight, s.labelHeight);
        }
    }
}

} // namespace
