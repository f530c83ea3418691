/*
 * Checks the copy operation end to end on real files, together with the list format and the
 * progress window it uses. A copy test lays out files, queues box answers where it needs them,
 * runs the copy, then compares the recorded boxes and the bytes on disk. Replace questions and
 * error windows draw on the same queue, so answers must stand in the order the boxes appear. Two
 * rules recur: a file that is not copied leaves an older one of its name untouched, and a
 * declined, failed or cancelled file ends the run with "Operation Failed".
 */
#include "CopyFixture.h"

#include "copy/qt/CopyProgressWindow.h"

#include <QMetaObject>
#include <QPushButton>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The bytes repeat only after 251 positions, since 7 and the prime 251 share no factor. A 1 MiB
// piece is not a multiple of 251, so a piece written at the wrong offset changes the contents and
// fails the comparison.
std::string Pattern(size_t n, char seed) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>(seed + static_cast<char>(i * 7 % 251));
    return s;
}

const std::string kErrorTitle = "Error Copying File";
const std::string kReplaceTitle = "Confirm File Replace";

} // namespace

TEST_F(CopyTest, CopiesAllFilesUnderTheirExactNamesWithTheUsersModeAndTheirTime) {
    const std::string odd = "caf\xE9 notes.txt"; // Latin-1 byte: not valid UTF-8
    const fs::path a = tmp.write("src/a.txt", "alpha");
    const fs::path b = tmp.write("src/" + odd, Pattern(300000, 'b'));
    const fs::path e = tmp.write("src/empty.dat", "");
    // 0750 differs from what a new file gets, so source bits carried over to the copy would show
    // in the mode check below.
    ASSERT_EQ(chmod(b.c_str(), 0750), 0);
    // Ten days back, so a copy stamped with the current time cannot match by chance.
    const auto when = fs::file_time_type::clock::now() - std::chrono::hours(240);
    fs::last_write_time(a, when);

    Copy({a, b, e}, dst);

    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(Entries(dst), (std::vector<std::string>{"a.txt", odd, "empty.dat"}));
    EXPECT_EQ(ReadFileBytes(dst / "a.txt"), "alpha");
    EXPECT_EQ(ReadFileBytes(dst / odd), Pattern(300000, 'b'));
    EXPECT_TRUE(fs::is_regular_file(dst / "empty.dat"));
    // umask can only be read by setting it, so the second call puts the old value back at once.
    // With a mask of 022 the expected mode is 0666 & ~022 = 0644.
    const mode_t mask = umask(0);
    umask(mask);
    struct stat st;
    ASSERT_EQ(stat((dst / odd).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask); // a text file, whatever its bits on the disc
    EXPECT_EQ(fs::last_write_time(dst / "a.txt"), when);
}

// The replace question, and what each answer leaves behind. Two of the three files exist at the
// destination with old contents.
struct ReplaceCase {
    const char* name;
    // Taken in the order of the questions. Only a.txt and c.txt raise one, and after YesToAll or
    // Cancel there is no second.
    std::vector<MsgAnswer> answers;
    int questions;       // replace questions expected
    bool firstReplaced;  // a.txt has the new contents
    bool secondReplaced; // c.txt has the new contents
    bool newCopied;      // b.txt (not at the destination before) arrived
    // True as soon as one file is declined or the run is cancelled, even if other files were
    // copied.
    bool operationFailed;
};

class ReplaceTest : public CopyTest, public ::testing::WithParamInterface<ReplaceCase> {};

TEST_P(ReplaceTest, AnswersDecideAndOldFilesSurviveIntact) {
    const ReplaceCase& c = GetParam();
    const fs::path a = tmp.write("src/a.txt", "new a");
    const fs::path b = tmp.write("src/b.txt", "new b");
    const fs::path cc = tmp.write("src/c.txt", "new c");
    // Longer than its replacement, so new bytes written over the old file without cutting off the
    // rest would leave a visible tail.
    tmp.write("dst/a.txt", "old a, longer than the new one");
    tmp.write("dst/c.txt", "old c");
    boxes.answers.assign(c.answers.begin(), c.answers.end());

    Copy({a, b, cc}, dst);

    const auto questions = BoxesTitled(kReplaceTitle);
    // Must stop the test on a mismatch, because questions[0] is read next.
    ASSERT_EQ(static_cast<int>(questions.size()), c.questions);
    EXPECT_EQ(questions[0].buttons, MsgButtons::YesYesToAllNoCancel);
    EXPECT_EQ(questions[0].icon, MsgIcon::Question);
    EXPECT_NE(questions[0].text.find("\"a.txt\""), std::string::npos) << questions[0].text;
    EXPECT_EQ(ReadFileBytes(dst / "a.txt"),
              c.firstReplaced ? "new a" : "old a, longer than the new one");
    EXPECT_EQ(ReadFileBytes(dst / "c.txt"), c.secondReplaced ? "new c" : "old c");
    EXPECT_EQ(fs::exists(dst / "b.txt"), c.newCopied);
    EXPECT_EQ(OperationFailedShown(), c.operationFailed);
    EXPECT_TRUE(BoxesTitled(kErrorTitle).empty());
    ExpectNoLeftovers(dst);
}

// NoThenYes keeps a.txt, copies b.txt without asking and replaces c.txt, yet still counts as
// failed because of the one No. YesThenCancel stops at c.txt, after a.txt and b.txt are already
// done, and these stay; Cancel at a.txt means b.txt is never reached.
INSTANTIATE_TEST_SUITE_P(
    Answers, ReplaceTest,
    ::testing::Values(
        ReplaceCase{"Yes", {MsgAnswer::Yes, MsgAnswer::Yes}, 2, true, true, true, false},
        ReplaceCase{"YesToAll", {MsgAnswer::YesToAll}, 1, true, true, true, false},
        ReplaceCase{"NoThenYes", {MsgAnswer::No, MsgAnswer::Yes}, 2, false, true, true, true},
        ReplaceCase{"Cancel", {MsgAnswer::Cancel}, 1, false, false, false, true},
        ReplaceCase{
            "YesThenCancel", {MsgAnswer::Yes, MsgAnswer::Cancel}, 2, true, false, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Cancel with the progress window's button in the middle of a large file, with and without an
// old file of that name at the destination.
TEST_F(CopyTest, CancelInTheMiddleOfALargeFileKeepsTheOldFile) {
    const std::string big = Pattern(size_t{24} << 20, 'x');
    const fs::path large = tmp.write("src/large.bin", big);
    const fs::path later = tmp.write("src/later.txt", "later");
    for (const bool oldThere : {true, false}) {
        SCOPED_TRACE(oldThere ? "replacing" : "new file");
        boxes.shown.clear();
        // The first round ends with the old file still in place, so it has to go before the "new
        // file" round.
        fs::remove(dst / "large.bin");
        if (oldThere)
            tmp.write("dst/large.bin", "old large");
        CopyProgressWindow* window = nullptr;
        bool clicked = false;
        QString shownName;
        CopyOperationHooks hooks;
        // Pieces of 1 MiB give progress reports well before the 24 MiB file is finished, which
        // leaves room to cancel in the middle.
        hooks.pieceBytes = 1 << 20;
        // The window belongs to the copy, so its address is only known once this hook runs, and
        // the click below depends on it.
        hooks.windowShown = [&](CopyProgressWindow& w) { window = &w; };
        hooks.bytesDone = [&](uint64_t done) {
            // Clicks once, at the first report of 3 MiB or more; earlier and later reports pass
            // straight through.
            if (clicked || done < (uint64_t{3} << 20))
                return;
            clicked = true;
            // The copying thread waits while the user-interface thread clicks Cancel.
            QMetaObject::invokeMethod(
                window,
                [&] {
                    shownName = window->FileText();
                    window->CancelButton()->click();
                },
                Qt::BlockingQueuedConnection);
        };

        Copy({large, later}, dst, hooks);

        EXPECT_TRUE(clicked);
        EXPECT_TRUE(OperationFailedShown());
        if (oldThere)
            EXPECT_EQ(ReadFileBytes(dst / "large.bin"), "old large");
        else
            EXPECT_FALSE(fs::exists(dst / "large.bin"));
        // Cancel ends the whole run, not just the current file, so the next one is never started.
        EXPECT_FALSE(fs::exists(dst / "later.txt"));
        EXPECT_EQ(ReadFileBytes(large), big);
        ExpectNoLeftovers(dst);
    }
}

TEST_F(CopyTest, ADestinationThatFillsUpKeepsTheOldFileAndTellsTheUser) {
    const fs::path full = tmp.mkdir("full");
    // A 1 MiB file system where mounting is allowed; otherwise a file-size limit of 1 MiB.
    ScopedTmpfs fsys(full, "size=1m");
    // Written after the mount, since a file put there earlier would be hidden beneath the tmpfs.
    tmp.write("full/big.bin", "old big");
    const fs::path big = tmp.write("src/big.bin", Pattern(size_t{3} << 20, 'f'));
    const fs::path small = tmp.write("src/small.txt", "small");
    // Yes to the replace question, then Retry once (which does not ask again), then Skip.
    boxes.answers = {MsgAnswer::Yes, MsgAnswer::Retry, MsgAnswer::Skip};

    if (fsys.ok()) {
        Copy({big, small}, full);
    } else {
        // The limit covers the whole process, so it is set only now, after the 3 MiB source has
        // been written, and lifted before the checks.
        ScopedFileSizeLimit limit(1 << 20);
        Copy({big, small}, full);
    }

    EXPECT_EQ(BoxesTitled(kReplaceTitle).size(), 1u);
    const auto errors = BoxesTitled(kErrorTitle);
    // One error for the first attempt and one for the retry, which meets the same full
    // destination.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].buttons, MsgButtons::SkipRetryCancel);
    EXPECT_NE(errors[0].text.find("\"big.bin\""), std::string::npos) << errors[0].text;
    EXPECT_NE(errors[0].text.find(fsys.ok() ? "No space left on device" : "File too large"),
              std::string::npos)
        << errors[0].text;
    EXPECT_EQ(ReadFileBytes(full / "big.bin"), "old big");
    // Skip gives up big.bin alone; the run goes on to small.txt but still reports failure at the
    // end.
    EXPECT_EQ(ReadFileBytes(full / "small.txt"), "small");
    EXPECT_TRUE(OperationFailedShown());
    ExpectNoLeftovers(full);
}

TEST_F(CopyTest, AReadOnlyDestinationIsReportedAndLeftAlone) {
    // A read-only file system where mounting is allowed; otherwise a folder without write
    // rights, which stops anyone but root.
    const fs::path ro = tmp.mkdir("ro");
    ScopedTmpfs fsys(ro, "size=1m");
    // Root ignores permission bits, so without a mount there is no way to make the folder refuse
    // its writes.
    if (!fsys.ok() && geteuid() == 0)
        GTEST_SKIP() << fsys.error();
    // The old file has to exist before the destination turns read-only.
    tmp.write("ro/a.txt", "old a");
    if (fsys.ok() ? !fsys.MakeReadOnly() : chmod(ro.c_str(), 0555) != 0)
        GTEST_SKIP() << "cannot make the destination read-only";
    const char* reason = fsys.ok() ? "Read-only file system" : "Permission denied";
    const fs::path a = tmp.write("src/a.txt", "new a");
    const fs::path b = tmp.write("src/b.txt", "new b");
    // Yes answers the replace question for a.txt, Skip its write error, and Cancel the error for
    // b.txt, which has no old file and so raises no question.
    boxes.answers = {MsgAnswer::Yes, MsgAnswer::Skip, MsgAnswer::Cancel};

    Copy({a, b}, ro);

    const auto errors = BoxesTitled(kErrorTitle);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].text.find(reason), std::string::npos) << errors[0].text;
    EXPECT_NE(errors[1].text.find("\"b.txt\""), std::string::npos) << errors[1].text;
    EXPECT_EQ(Entries(ro), std::vector<std::string>{"a.txt"});
    EXPECT_EQ(ReadFileBytes(ro / "a.txt"), "old a");
    EXPECT_TRUE(OperationFailedShown());
}

// Targets that must never be written: the source itself (directly or through a link to its
// folder), and a folder of the file's name.
TEST_F(CopyTest, TheSourceItselfAndAFolderOfTheSameNameAreNeverWritten) {
    const std::string content = Pattern(100000, 's');
    const fs::path a = tmp.write("src/a.txt", content);
    fs::create_directory_symlink(src, tmp / "link");
    // Makes dst/a.txt a folder, so the name of the source file is already taken by something that
    // cannot be replaced.
    tmp.write("dst/a.txt/inside.txt", "inside");

    struct Case {
        const char* what;
        fs::path dest;
        const char* reason;
    };
    const Case cases[] = {
        {"source folder", src, kSameFileReason},
        {"link to the source folder", tmp / "link", kSameFileReason},
        {"folder at the destination", dst, "Is a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.shown.clear();
        Copy({a}, c.dest);
        const auto errors = BoxesTitled(kErrorTitle);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].text.find("\"a.txt\""), std::string::npos) << errors[0].text;
        EXPECT_NE(errors[0].text.find(c.reason), std::string::npos) << errors[0].text;
        // The refusal comes before any replace question: a Yes could not make these targets valid.
        EXPECT_TRUE(BoxesTitled(kReplaceTitle).empty());
        EXPECT_TRUE(OperationFailedShown());
        // Opening the source as its own destination would empty it, so its contents are compared
        // in full after each case.
        EXPECT_EQ(ReadFileBytes(a), content);
        ExpectNoLeftovers(c.dest);
    }
    EXPECT_EQ(Entries(src), std::vector<std::string>{"a.txt"});
    EXPECT_EQ(ReadFileBytes(dst / "a.txt" / "inside.txt"), "inside");
}

TEST_F(CopyTest, AVanishedSourceIsReportedAndTheOthersAreCopied) {
    const fs::path gone = tmp.write("src/gone.txt", "gone");
    const fs::path kept = tmp.write("src/kept.txt", "kept");
    // The path stays in the list although the file is gone, as when a source disappears between
    // selection and copying.
    fs::remove(gone);

    Copy({gone, kept}, dst);

    const auto errors = BoxesTitled(kErrorTitle);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].text.find("\"gone.txt\""), std::string::npos);
    EXPECT_NE(errors[0].text.find("No such file or directory"), std::string::npos);
    EXPECT_EQ(Entries(dst), std::vector<std::string>{"kept.txt"});
    EXPECT_TRUE(OperationFailedShown());
}

TEST_F(CopyTest, ANameThatIsNotUtf8IsShownWithReplacementCharacters) {
    const std::string odd = "r\xE9sum\xE9.doc";
    const fs::path f = tmp.write("src/" + odd, "new");
    tmp.write("dst/" + odd, "old");
    boxes.answers = {MsgAnswer::No};

    Copy({f}, dst);

    const auto questions = BoxesTitled(kReplaceTitle);
    ASSERT_EQ(questions.size(), 1u);
    // Each lone E9 byte becomes U+FFFD, which is EF BF BD in UTF-8. Only the displayed text
    // changes; the name on disk keeps its raw bytes, as the checks below confirm.
    EXPECT_NE(questions[0].text.find("\"r\xEF\xBF\xBDsum\xEF\xBF\xBD.doc\""), std::string::npos)
        << questions[0].text;
    EXPECT_EQ(ReadFileBytes(dst / odd), "old");
    EXPECT_EQ(Entries(dst), std::vector<std::string>{odd});
    EXPECT_TRUE(OperationFailedShown());
}

TEST_F(CopyTest, AnErrorWindowCancelStopsTheRest) {
    // Never created, so the first file fails and its error window takes the Cancel.
    const fs::path gone = src / "gone.txt";
    const fs::path b = tmp.write("src/b.txt", "b");
    boxes.answers = {MsgAnswer::Cancel};

    Copy({gone, b}, dst);

    EXPECT_EQ(BoxesTitled(kErrorTitle).size(), 1u);
    // b.txt could have been copied, so an empty folder shows that Cancel ended the run before it.
    EXPECT_TRUE(Entries(dst).empty());
    EXPECT_TRUE(OperationFailedShown());
}

TEST_F(CopyTest, AnOrdinaryFileAsDestinationFailsForEveryFile) {
    const fs::path a = tmp.write("src/a.txt", "a");
    const fs::path target = tmp.write("plain", "plain file");

    Copy({a}, target);

    const auto errors = BoxesTitled(kErrorTitle);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].text.find("Not a directory"), std::string::npos) << errors[0].text;
    EXPECT_EQ(ReadFileBytes(target), "plain file");
    EXPECT_TRUE(OperationFailedShown());
}

TEST_F(CopyTest, MalformedListsAreRefusedWithoutOperationFailed) {
    const std::string noEnd = (src / "a.txt").native(); // no NULs at all
    std::string dest = dst.native();
    dest.append(2, '\0');
    // Called directly because the fixture's Copy builds its list with JoinNulList and could not
    // pass a malformed one. The destination is well formed, so the refusal is due to the file
    // list.
    const CopyOutcome r = RunCopyOperation(noEnd, dest, &owner, boxes);
    EXPECT_NE(r.result, 0);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].title, kErrorTitle);
}

TEST(NulList, JoinsAndSplitsWithTheFinalDoubleNul) {
    const std::vector<std::string> items{"/d/Chapter 1/a.txt", "/d/Chapter 1/b\xFF.txt"};
    const std::string joined = JoinNulList(items);
    // The length is given because the literal contains NULs: 18 + 1 bytes for the first item, 19 +
    // 1 for the second, and 1 final NUL make 40.
    EXPECT_EQ(joined, std::string("/d/Chapter 1/a.txt\0/d/Chapter 1/b\xFF.txt\0\0", 40));
    std::vector<std::string> back;
    ASSERT_TRUE(SplitNulList(joined, back));
    EXPECT_EQ(back, items);
    // A lone final NUL is a valid list of no items, and the two items left in back from the
    // previous call must be cleared.
    ASSERT_TRUE(SplitNulList(std::string("\0", 1), back));
    EXPECT_TRUE(back.empty());
    // The last item has no terminating NUL, so the list is rejected rather than accepted up to
    // that point.
    EXPECT_FALSE(SplitNulList(std::string("/a\0/b", 5), back));
    EXPECT_FALSE(SplitNulList("", back));

    // Straight into paths: the same items, byte for byte.
    std::vector<fs::path> paths;
    ASSERT_TRUE(SplitNulList(joined, paths));
    ASSERT_EQ(paths.size(), items.size());
    for (size_t i = 0; i < items.size(); ++i)
        EXPECT_EQ(paths[i].native(), items[i]);
    ASSERT_TRUE(SplitNulList(std::string("\0", 1), paths));
    EXPECT_TRUE(paths.empty());
    EXPECT_FALSE(SplitNulList(std::string("/a\0/b", 5), paths));
}

// The window is refreshed on a timer with views that mostly repeat; each change must still
// show, whichever part of the view it is in.
TEST_F(CopyTest, TheProgressWindowShowsEveryChangeOfItsView) {
    CopyProgressWindow window(&owner);
    window.show();
    CopyProgressView v;
    v.fileName = QStringLiteral("a.txt");
    v.fromFolder = QStringLiteral("/src");
    v.toFolder = QStringLiteral("/dst");
    v.filesTotal = 2;
    v.bytesTotal = 4096;
    window.Show(v);
    EXPECT_EQ(window.FileText(), QStringLiteral("Copying \"a.txt\""));
    EXPECT_EQ(window.ProgressPermille(), 0);
    EXPECT_EQ(window.CountsText(), QStringLiteral("0 bytes of 4.0 KB copied, file 1 of 2"));

    // Only the byte count differs from the last view: 1024 of 4096 is 250 permille, while the
    // caption stays the same.
    v.bytesDone = 1024; // same file, more data
    window.Show(v);
    EXPECT_EQ(window.FileText(), QStringLiteral("Copying \"a.txt\""));
    EXPECT_EQ(window.ProgressPermille(), 250);
    EXPECT_EQ(window.CountsText(), QStringLiteral("1.0 KB of 4.0 KB copied, file 1 of 2"));

    v.fileName = QStringLiteral("b.txt"); // the next file
    // fileIndex counts from 0, so 1 is shown as "file 2 of 2".
    v.fileIndex = 1;
    v.filesDone = 1;
    v.bytesDone = 2048;
    window.Show(v);
    EXPECT_EQ(window.FileText(), QStringLiteral("Copying \"b.txt\""));
    EXPECT_EQ(window.ProgressPermille(), 500);
    EXPECT_EQ(window.CountsText(), QStringLiteral("2.0 KB of 4.0 KB copied, file 2 of 2"));

    // Nothing else changes here, so a refresh that compared only names and counts would miss it.
    // The button is disabled so that Cancel cannot be pressed twice.
    v.cancelling = true;
    window.Show(v);
    EXPECT_EQ(window.CountsText(),
              QStringLiteral("2.0 KB of 4.0 KB copied, file 2 of 2 - cancelling..."));
    EXPECT_FALSE(window.CancelButton()->isEnabled());

    // A long name is shortened in the middle to the window's width, and a short one after it
    // is shown whole again.
    v.fileName = QString(400, QLatin1Char('n')) + QStringLiteral(".txt");
    // The exact cut depends on font and width, so only the ellipsis (U+2026) and the surviving
    // file extension are checked.
    window.Show(v);
    EXPECT_TRUE(window.FileText().contains(QChar(0x2026)));
    EXPECT_TRUE(window.FileText().endsWith(QStringLiteral(".txt\"")));
    v.fileName = QStringLiteral("c.txt");
    window.Show(v);
    EXPECT_EQ(window.FileText(), QStringLiteral("Copying \"c.txt\""));
}
