// Saving from a disc image: the copy reads the files straight out of the image, with everything
// it does for files of a folder.

#include "support/ImageFixture.h"

#include "copy/CopyEngine.h"
#include "copy/qt/CopyProgressWindow.h"
#include "copy/qt/ShellCopy.h"
#include "image/ImageCopySource.h"
#include "support/FileModes.h"
#include "support/TempDir.h"
#include "system/MessageBoxService.h"

#include <QMetaObject>
#include <QPushButton>
#include <QWidget>
#include <algorithm>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Rock Ridge records modes and links, which Joliet alone does not; the tests that need either use
// this list.
const std::vector<std::string> kRockRidge = {"-rockridge", "on", "-joliet", "on"};
const std::vector<std::string> kJolietOnly = {"-rockridge", "off", "-joliet", "on"};

// Makes text in which misplaced pieces show. Neighbours alternate 13 letters apart and the pair
// moves on by one letter every 1000 bytes: bytes 0 and 1 are A and N, bytes 1000 and 1001 are B
// and O. The pattern repeats only after 26,000 bytes.
std::string Pattern(std::size_t size) {
    std::string s(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        s[i] = static_cast<char>('A' + (i * 13 + i / 1000) % 26);
    return s;
}

void SetTime(const fs::path& p, time_t seconds) {
    // Access time first, then modification time; both get the same second.
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, p.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << p;
}

// Sources named <image file>/<path in the image> come out of the image; others are files.
struct ImageSources {
    // Not owned. Make() points it at the fixture's image, and it has to be set before the first
    // call.
    const DiscImage* image = nullptr;
    ResourceCache cache;
    bool operator()(const fs::path& source, CopySourceData& data, int& err) const {
        // The slash belongs to the prefix, so a neighbour such as disc.iso.txt does not count as
        // inside disc.iso. For <dir>/disc.iso/Chapter 1/notes.txt the rest handed on is "Chapter
        // 1/notes.txt".
        const std::string prefix = image->File().native() + "/";
        if (!source.native().starts_with(prefix)) {
            // False with an error of 0 means "not mine", and the copy then opens the source as an
            // ordinary file. A failure inside the image carries an error number instead.
            err = 0;
            return false;
        }
        return OpenImageCopySource(*image, std::string_view(source.native()).substr(prefix.size()),
                                   cache, data, err);
    }
};

// Records what the copy tells and answers its questions.
class Recorder : public CopyObserver {
public:
    void OperationStarted(int files, uint64_t bytes) override {
        filesTotal = files;
        bytesTotal = bytes;
    }
    void BytesDone(uint64_t fileBytes, uint64_t allBytes) override {
        // The first number counts within the current file, the second over the whole operation.
        progress.emplace_back(fileBytes, allBytes);
    }
    ReplaceAnswer AskReplace(const fs::path&, const fs::path&) override {
        ++replaceQuestions;
        return ReplaceAnswer::Yes;
    }
    ErrorAnswer AskError(const fs::path& source, const fs::path&,
                         const std::string& reason) override {
        // Keeps entries such as "none.txt: No such file or directory". Answering Skip lets the
        // copy go on, so one run can collect the failure of each source.
        errors.push_back(source.filename().native() + ": " + reason);
        return ErrorAnswer::Skip;
    }
    int filesTotal = 0;
    uint64_t bytesTotal = 0;
    std::vector<std::pair<uint64_t, uint64_t>> progress;
    int replaceQuestions = 0;
    std::vector<std::string> errors;
};

class ImageCopyTest : public ::testing::Test {
protected:
    ImageCopyTest() : dst(dir.mkdir("dst")) { sources.cache.root = dir / "cache"; }

    // Builds the image from the present state of the tree, so files, modes, times and links have
    // to be in place before the call. InImage() and RunCopy() work only after it.
    void Make(const std::vector<std::string>& settings,
              const std::vector<std::string>& after = {}) {
        MakeIso(dir / "tree", dir / "disc.iso", settings, after);
        image = OpenImage(dir / "disc.iso");
        ASSERT_TRUE(image);
        // Assigning the new image destroyed the previous one, so the plain pointer has to be
        // renewed each time.
        sources.image = image.get();
    }
    // No such path exists in the file system; it only has the form that ImageSources recognises.
    fs::path InImage(const std::string& relative) const { return image->File() / relative; }
    // Runs the copy operation with its windows, as the Save action does.
    void RunCopy(const std::vector<fs::path>& files, CopyOperationHooks hooks = {}) {
        std::vector<std::string> items;
        for (const fs::path& f : files)
            items.push_back(f.native());
        std::string destination = dst.native();
        // The destination is passed as a list that ends with an empty string, hence the added
        // NULs.
        destination.append(2, '\0');
        // Replaces any openSource the caller put into the hooks; the other hooks pass through
        // unchanged.
        hooks.openSource = [this](const std::string& s, CopySourceData& d, int& err) {
            return sources(s, d, err);
        };
        ShellCopyFile(JoinNulList(items), destination, &owner, boxes, hooks);
    }
    bool OperationFailedShown() const {
        return !boxes.shown.empty() && boxes.shown.back().text == "Operation Failed";
    }
    void ExpectNothingBehind() const {
        // Looks at the top level only, which is enough because copies land directly in dst,
        // whatever folder they came from.
        for (const auto& e : fs::directory_iterator(dst))
            EXPECT_EQ(e.path().filename().native().find(".qvcopy-"), std::string::npos)
                << "left behind: " << e.path();
    }

    // The order of these members matters: dst is created inside dir by the constructor, so dir has
    // to come first. Members are destroyed in reverse, so sources goes before the image it points
    // to.
    TempDir dir;
    fs::path dst;
    std::unique_ptr<DiscImage> image;
    ImageSources sources;
    ScriptedMessageBoxService boxes;
    QWidget owner;
};

// Every file comes out with the image's bytes and time, the user's mode, and execute bits only
// for a program (a program's name, an execute bit in the image and a program's first bytes).
TEST_F(ImageCopyTest, CopiesBytesTimesAndModes) {
    struct Case {
        const char* path; // in the tree and the image
        mode_t mode;
        std::string bytes;
        mode_t expected; // under a umask of 027, with Rock Ridge; 0640 without
    };
    // The rows vary one condition at a time. Chapter1.pdf has the execute bit and a script's first
    // bytes but a document's name; readme has no program's bytes; script has no execute bit. Under
    // the umask 027, 0777 becomes 0750 and 0666 becomes 0640, so the read-only notes.txt also
    // comes out writable for its owner.
    const Case cases[] = {
        {"tool", 0555, "#!/bin/sh\necho tool\n", 0750},
        {"Programs/prog", 0755, ElfImage(), 0750},
        {"install.sh", 0700, "#!/bin/sh\necho install\n", 0750},
        {"Chapter 1/Chapter1.pdf", 0555, "#!/bin/sh\necho not a document\n", 0640},
        {"Slides.ppt", 0755, ElfImage(), 0640},
        {"notes.txt", 0444, "read-only on the disc", 0640},
        {"readme", 0755, "plain text, no program", 0640},
        {"script", 0644, "#!/bin/sh\necho no execute bit\n", 0640},
        {"empty.txt", 0644, "", 0640},
        {"A/B/C/large.bin", 0644, Pattern(300'000), 0640},
    };
    for (const auto& settings : {kRockRidge, kJolietOnly}) {
        const bool rockRidge = settings == kRockRidge;
        SCOPED_TRACE(rockRidge ? "Rock Ridge" : "Joliet only");
        // The second round needs an empty destination, or the copies of the first would raise
        // replace questions, and a tree without the old link.
        fs::remove_all(dir / "tree");
        fs::remove_all(dst);
        fs::create_directories(dst);
        // Each file gets a day of its own: the first 1,400,086,400, the second 1,400,172,800. A
        // time taken from the wrong entry is therefore noticed.
        time_t when = 1'400'000'000;
        for (const Case& c : cases) {
            const fs::path p = dir.write(fs::path("tree") / c.path, c.bytes);
            // The mode is set after the bytes are written, since some of these files are
            // read-only, and the time comes last because writing would change it.
            ASSERT_EQ(chmod(p.c_str(), c.mode), 0);
            SetTime(p, when += 86'400);
        }
        fs::create_symlink("tool", dir / "tree/run"); // a link's own name decides the name test
        const fs::path outside = dir.write("outside.txt", "outside");
        Make(settings);

        std::vector<fs::path> files;
        for (const Case& c : cases)
            files.push_back(InImage(c.path));
        if (rockRidge)
            files.push_back(InImage("run"));
        CopyOptions options;
        options.pieceBytes = 64 << 10;
        // Passed by reference, so the copy uses the fixture's own object, which outlives the call.
        options.openSource = std::ref(sources);
        files.push_back(outside); // a file of the file system among them
        Recorder recorder;
        // Set only now, after the tree and the image were made, so it acts on the copy alone.
        const ScopedUmask mask(027);
        const CopyResult r = CopyFilesInto(files, dst, recorder, options);

        EXPECT_EQ(r.result, 0);
        EXPECT_FALSE(r.anyOperationsAborted);
        EXPECT_TRUE(recorder.errors.empty()) << recorder.errors.front();
        EXPECT_EQ(r.filesCopied, static_cast<int>(files.size()));
        uint64_t total = 7; // outside.txt
        // Starts the days again; the loop below walks the cases in the same order as the one that
        // set the times.
        when = 1'400'000'000;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.path);
            // The folders of the source are dropped: A/B/C/large.bin arrives as large.bin. File
            // names among the cases therefore have to differ.
            const fs::path copy = dst / fs::path(c.path).filename();
            EXPECT_EQ(ReadFileBytes(copy), c.bytes);
            struct stat st {};
            ASSERT_EQ(stat(copy.c_str(), &st), 0);
            // Joliet alone tells nothing of execute bits, so even the programs come out as 0640
            // there.
            EXPECT_EQ(st.st_mode & 07777, rockRidge ? c.expected : 0640u) << std::oct << st.st_mode;
            EXPECT_EQ(st.st_mtim.tv_sec, when += 86'400);
            total += c.bytes.size();
        }
        if (rockRidge) {
            struct stat st {};
            ASSERT_EQ(stat((dst / "run").c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, 0750u);
            EXPECT_EQ(ReadFileBytes(dst / "run"), cases[0].bytes);
            // The link is copied as a file of its own, so the bytes of its target count a second
            // time.
            total += cases[0].bytes.size();
        }
        EXPECT_EQ(ReadFileBytes(dst / "outside.txt"), "outside");
        // The large file in pieces of 64 KiB, each reported; the whole counted from the start.
        EXPECT_EQ(recorder.bytesTotal, total);
        const auto fullPieces =
            std::count_if(recorder.progress.begin(), recorder.progress.end(),
                          [](const auto& p) { return p.first > 0 && p.first % (64 << 10) == 0; });
        // 300,000 / 65,536 gives 4 full pieces; the remaining 37,856 bytes are reported at a count
        // that is no multiple of the piece.
        EXPECT_EQ(fullPieces, 300'000 / (64 << 10));
        ASSERT_FALSE(recorder.progress.empty());
        EXPECT_EQ(recorder.progress.back().second, total);
        ExpectNothingBehind();
    }
}

// What is no file of the image fails into the error window with its reason.
TEST_F(ImageCopyTest, WhatIsNoFileFailsWithItsReason) {
    dir.write("tree/Chapter 1/notes.txt", "notes");
    // From Chapter 1 the first ".." reaches the image's root and the second goes beyond it.
    fs::create_symlink("../../outside.txt", dir / "tree/Chapter 1/out.txt");
    fs::create_symlink("missing.txt", dir / "tree/Chapter 1/broken.txt");
    Make(kRockRidge);
    struct Case {
        const char* path;
        const char* reason;
    };
    // The last row goes on below a file as if it were a folder, and is reported as missing, not as
    // "Not a directory".
    const Case cases[] = {
        {"Chapter 1/none.txt", "No such file or directory"},
        {"chapter 1/notes.txt", "No such file or directory"}, // names are exact
        {"Chapter 1/out.txt", "No such file or directory"},   // a link out of the image
        {"Chapter 1/broken.txt", "No such file or directory"},
        {"Chapter 1", "Is a directory"},
        {"Chapter 1/notes.txt/x", "No such file or directory"},
    };
    std::vector<fs::path> files;
    for (const Case& c : cases)
        files.push_back(InImage(c.path));
    CopyOptions options;
    options.openSource = std::ref(sources);
    Recorder recorder;
    const CopyResult r = CopyFilesInto(files, dst, recorder, options);
    // Skipped files still mark the operation as aborted, even though it ran to the end of the
    // list.
    EXPECT_TRUE(r.anyOperationsAborted);
    EXPECT_EQ(r.filesCopied, 0);
    // Has to hold before the loop indexes the errors, which are expected in the order of the
    // sources.
    ASSERT_EQ(recorder.errors.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(recorder.errors[i],
                  fs::path(cases[i].path).filename().native() + ": " + cases[i].reason);
    EXPECT_TRUE(fs::is_empty(dst));
}

// Through the copy operation's windows: the replace question, and a cancel in the middle of a
// large file, each leaving the old file as it was.
TEST_F(ImageCopyTest, ReplaceQuestionAndCancelKeepTheOldFile) {
    const std::string big = Pattern(std::size_t{4} << 20);
    dir.write("tree/Videos/lesson.bin", big);
    dir.write("tree/Videos/later.txt", "later");
    Make(kRockRidge);
    const std::vector<fs::path> files = {InImage("Videos/lesson.bin"), InImage("Videos/later.txt")};
    dir.write("dst/lesson.bin", "old lesson");

    // No refuses this one file only: later.txt is still copied, yet the operation ends as failed.
    boxes.answers = {MsgAnswer::No};
    RunCopy(files);
    ASSERT_GE(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].title, "Confirm File Replace");
    EXPECT_NE(boxes.shown[0].text.find("\"lesson.bin\""), std::string::npos);
    EXPECT_TRUE(OperationFailedShown());
    EXPECT_EQ(ReadFileBytes(dst / "lesson.bin"), "old lesson");
    EXPECT_EQ(ReadFileBytes(dst / "later.txt"), "later");
    // Removed so that its absence after the next run proves that the cancel stopped the whole
    // list.
    fs::remove(dst / "later.txt");

    boxes.shown.clear();
    boxes.answers = {MsgAnswer::Yes};
    // Filled in by windowShown before the first bytes are reported, and used by bytesDone to reach
    // the Cancel button.
    CopyProgressWindow* window = nullptr;
    bool clicked = false;
    uint64_t pieces = 0;
    CopyOperationHooks hooks;
    // The file of 4 MiB makes 16 pieces of 256 KiB. The click comes once 1 MiB is done, that is
    // after the fourth piece, with most of the file still to go.
    hooks.pieceBytes = 256 << 10;
    hooks.windowShown = [&](CopyProgressWindow& w) { window = &w; };
    hooks.bytesDone = [&](uint64_t done) {
        ++pieces;
        // Clicks once only, and not before enough was written for a partial file to exist.
        if (clicked || done < (uint64_t{1} << 20))
            return;
        clicked = true;
        // Runs the click in the window's thread and holds the copying thread until it is handled,
        // so the copy cannot run to its end before the cancel arrives. Called from the window's
        // own thread, this kind of connection would deadlock.
        QMetaObject::invokeMethod(
            window, [&] { window->CancelButton()->click(); }, Qt::BlockingQueuedConnection);
    };
    RunCopy(files, hooks);
    EXPECT_TRUE(clicked);
    EXPECT_GE(pieces, 4u);
    EXPECT_TRUE(OperationFailedShown());
    EXPECT_EQ(ReadFileBytes(dst / "lesson.bin"), "old lesson");
    EXPECT_FALSE(fs::exists(dst / "later.txt"));
    ExpectNothingBehind();

    boxes.shown.clear();
    boxes.answers = {MsgAnswer::Yes};
    // The emptied hooks take the cancel away, so the same files now go through and the old lesson
    // is replaced at last.
    RunCopy(files, hooks = {});
    EXPECT_EQ(boxes.shown.size(), 1u); // the replace question only
    EXPECT_EQ(ReadFileBytes(dst / "lesson.bin"), big);
    EXPECT_EQ(ReadFileBytes(dst / "later.txt"), "later");
    ExpectNothingBehind();
}

// Answers a box and, when it has the given title, runs an action first.
class BoxesWithAction : public ScriptedMessageBoxService {
public:
    MsgAnswer Show(const MessageBoxRequest& box) override {
        // The action runs before the answer is returned, so a Retry already meets what the action
        // changed.
        if (box.title == title && action)
            action();
        return ScriptedMessageBoxService::Show(box);
    }
    std::string title;
    std::function<void()> action;
};

// An image cut short after it was opened: the file whose data is gone fails into the error
// window; Skip leaves nothing, and Retry once the image is whole again copies it.
TEST_F(ImageCopyTest, DataPastTheEndOfACutImageFailsUntilTheImageIsWhole) {
    dir.write("tree/first.txt", "first");
    dir.write("tree/movie.bin", Pattern(200'000));
    Make(kRockRidge);
    const auto id = image->Index().Find("movie.bin");
    ASSERT_TRUE(id);
    const std::string whole = ReadFileBytes(image->File());
    // Leaves 1000 of the 200,000 bytes of movie.bin: its entry is still known to the open image,
    // but reading on fails.
    const auto cut = image->Index().At(*id).dataOffset + 1000;
    // A cut at or past the end would not shorten the file, and the test would prove nothing.
    ASSERT_LT(cut, whole.size());
    auto restore = [&] {
        // Opened for reading and writing so that the file is not truncated or replaced; the bytes
        // are written over it in place, and the image that is already open sees them.
        std::ofstream out(image->File(), std::ios::binary | std::ios::in | std::ios::out);
        out.write(whole.data(), static_cast<std::streamsize>(whole.size()));
    };

    for (const MsgAnswer answer : {MsgAnswer::Skip, MsgAnswer::Retry}) {
        SCOPED_TRACE(answer == MsgAnswer::Skip ? "Skip" : "Retry");
        fs::remove_all(dst);
        fs::create_directories(dst);
        // Shortens the same file that the image holds open, after its index was read.
        fs::resize_file(image->File(), cut);
        BoxesWithAction answers;
        answers.answers = {answer};
        answers.title = "Error Copying File";
        if (answer == MsgAnswer::Retry)
            answers.action = restore;
        std::vector<std::string> items = {InImage("first.txt").native(),
                                          InImage("movie.bin").native()};
        std::string destination = dst.native();
        destination.append(2, '\0');
        CopyOperationHooks hooks;
        // Does what RunCopy() does, but with this round's own message boxes, which can mend the
        // image before they answer.
        hooks.openSource = [this](const std::string& s, CopySourceData& d, int& err) {
            return sources(s, d, err);
        };
        ShellCopyFile(JoinNulList(items), destination, &owner, answers, hooks);

        ASSERT_GE(answers.shown.size(), 1u);
        EXPECT_EQ(answers.shown[0].title, "Error Copying File");
        EXPECT_EQ(answers.shown[0].buttons, MsgButtons::SkipRetryCancel);
        // The missing data appears as a read error, not as a short file that passes for complete.
        EXPECT_NE(answers.shown[0].text.find("Cannot copy \"movie.bin\": Input/output error"),
                  std::string::npos)
            << answers.shown[0].text;
        EXPECT_EQ(ReadFileBytes(dst / "first.txt"), "first");
        if (answer == MsgAnswer::Skip) {
            EXPECT_FALSE(fs::exists(dst / "movie.bin"));
            EXPECT_EQ(answers.shown.back().text, "Operation Failed");
        } else {
            // One box in all: the retry succeeded, so no "Operation Failed" follows.
            EXPECT_EQ(answers.shown.size(), 1u);
            EXPECT_EQ(ReadFileBytes(dst / "movie.bin"), Pattern(200'000));
        }
        ExpectNothingBehind();
        // After Skip the image is still cut; this makes it whole before the next round.
        restore();
    }
}

// A zisofs-compressed file comes out expanded, through the cache; a compressed program keeps
// its execute bits.
TEST_F(ImageCopyTest, CompressedFilesComeOutExpanded) {
    const std::string text = Pattern(500'000);
    const std::string setup = "#!/bin/sh\n" + std::string(100'000, '#') + "\necho setup\n";
    const fs::path t = dir.write("tree/Docs/big.txt", text);
    const fs::path s = dir.write("tree/setup", setup);
    ASSERT_EQ(chmod(s.c_str(), 0755), 0);
    SetTime(t, 1'500'000'000);
    // The files to compress are named by their paths in the image, and "--" ends the list.
    Make(kRockRidge, {"-set_filter_r", "--zisofs", "/Docs/big.txt", "/setup", "--"});
    const auto id = image->Index().Find("Docs/big.txt");
    ASSERT_TRUE(id);
    const ImageEntry& e = image->Index().At(*id);
    // The first eight bytes as stored in the image, read directly to see whether the entry was
    // really compressed.
    const std::string raw = ReadFileBytes(image->File()).substr(e.dataOffset, 8);
    // Without compression the test would only repeat the plain copy, so it is skipped rather than
    // passed.
    if (e.data == ImageData::InPlace && raw != "\x37\xE4\x53\x96\xC9\xDB\xD6\x07")
        GTEST_SKIP() << "xorriso did not compress the file";

    CopyOptions options;
    options.openSource = std::ref(sources);
    options.pieceBytes = 100'000;
    Recorder recorder;
    const ScopedUmask mask(022);
    const CopyResult r =
        CopyFilesInto({InImage("Docs/big.txt"), InImage("setup")}, dst, recorder, options);
    EXPECT_EQ(r.filesCopied, 2);
    EXPECT_TRUE(recorder.errors.empty());
    // The announced total counts expanded sizes: 500,000 + 100,022 = 600,022 bytes, whatever the
    // image stores.
    EXPECT_EQ(recorder.bytesTotal, text.size() + setup.size());
    EXPECT_EQ(ReadFileBytes(dst / "big.txt"), text);
    EXPECT_EQ(ReadFileBytes(dst / "setup"), setup);
    struct stat st {};
    ASSERT_EQ(stat((dst / "big.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
    // The time comes from the image's entry, not from the moment the file was expanded into the
    // cache.
    EXPECT_EQ(st.st_mtim.tv_sec, 1'500'000'000);
    ASSERT_EQ(stat((dst / "setup").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0755u);
}

} // namespace
