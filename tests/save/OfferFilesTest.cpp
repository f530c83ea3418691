// Files offered to other programs on the clipboard (Ctrl+C in the lists): the forms a file
// manager pastes from, only what Save would copy, and from a disc image out of the cache.
#include "actions/OfferFiles.h"
#include "actions/CopiedFilesData.h"
#include "copy/qt/CopyProgressWindow.h"
#include "disc/DiscAccess.h"
#include "disc/DiscLocation.h"
#include "image/ImageCache.h"
#include "launch/ShellErrorText.h"
#include "launch/ShellOpen.h"
#include "support/ImageFixture.h"
#include "support/TestDisc.h"
#include "views/ButtonDispatch.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cctype>
#include <future>
#include <gtest/gtest.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Everything of a folder tree that a change would show: each entry's kind, mode, size, time and
// bytes (links by their target).
std::map<std::string, std::string> Snapshot(const fs::path& root) {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        struct stat st {};
        // lstat keeps links and pipes from being followed, and only ordinary files are read below:
        // opening a FIFO that has no writer would block the test.
        lstat(e.path().c_str(), &st);
        std::string facts = std::to_string(st.st_mode) + " " + std::to_string(st.st_size) + " " +
                            std::to_string(st.st_mtim.tv_sec) + "." +
                            std::to_string(st.st_mtim.tv_nsec);
        if (S_ISLNK(st.st_mode))
            facts += " -> " + fs::read_symlink(e.path()).native();
        else if (S_ISREG(st.st_mode))
            facts += " " + ReadFileBytes(e.path());
        out[fs::relative(e.path(), root).native()] = facts;
    }
    return out;
}

// Reads back every format on the clipboard with its bytes, so a test can compare the whole offer
// at once. A clipboard without data gives an empty map.
std::map<std::string, std::string> ClipboardForms() {
    std::map<std::string, std::string> out;
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data)
        return out;
    for (const QString& format : data->formats())
        out[format.toStdString()] = data->data(format).toStdString();
    return out;
}

// The four forms of the clipboard for these URIs and paths.
std::map<std::string, std::string> Expected(const std::vector<std::string>& uris,
                                            const std::vector<std::string>& paths) {
    // The separators differ by form. For the URIs u and v, the list is "u CRLF v CRLF" with a line
    // end after each, the second form is "copy", "u" and "v" on lines of their own with none after
    // the last, and plain text has a newline only between paths.
    std::string list, gnome = "copy", plain;
    for (const std::string& u : uris) {
        list += u + "\r\n";
        gnome += "\n" + u;
    }
    for (const std::string& p : paths)
        plain += (plain.empty() ? "" : "\n") + p;
    return {{"text/uri-list", list},
            {"x-special/gnome-copied-files", gnome},
            {"application/x-kde-cutselection", "0"},
            {"text/plain", plain}};
}

// Replaces whatever an earlier test or round left, so that "before" found afterwards proves that
// nothing was offered.
void PutMarkerOnClipboard() {
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
}

// The complete message box expected for one refused file, whose name the message shows in
// capitals.
MessageBoxRequest FileWarning(const std::string& capitals, const std::string& reason) {
    return {"Warning", "File: " + capitals + "\r\n\r\n" + reason, MsgIcon::Exclamation,
            MsgButtons::Ok};
}

// A disc in a folder, with its form open in a real, active window, so that the tests can press
// keys as a user would. Docs holds four ordinary files and a link to a file elsewhere on the disc;
// a second section has three custom entries. The secret lies in a separate temporary folder, off
// the disc.
class OfferFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        disc.File("Docs/a b.txt", "a b");
        disc.File("Docs/caf\xe9 #1%.txt", "latin-1 name");
        disc.File("Docs/c.txt", "c");
        disc.File("Docs/d.txt", "d");
        disc.File("Shared/e.txt", "e");
        ASSERT_EQ(symlink("../Shared/e.txt", (disc.dir() / "Docs/e.txt").c_str()), 0);
        outside.write("secret", "secret");
        // The first entry spells "Docs/a b.txt" in another case and with a backslash, the second
        // climbs out of the disc with ".." towards the secret, and the third is a web address.
        disc.WriteIni(IniWithSections(
            {{0, "Docs"}, {8, "Web"}},
            "show_custom_items=1\n[ITEM_1]\nname=Doc\nfile=docs\\A B.TXT\n[ITEM_2]\nname=Up\n"
            "file=..\\" +
                outside.path().filename().native() +
                "\\secret\n[ITEM_3]\nname=Site\nfile=www.example.com\n"));
        fx.Start(disc);
        f = fx.form.get();
        f->show();
        f->activateWindow();
        // Shortcuts fire only in the active window, so without this wait the key presses could be
        // lost.
        ASSERT_TRUE(QTest::qWaitForWindowActive(f));
        fx.Click(f->imgOka[0]);
        ASSERT_EQ(f->flbFileList->Count(), 5);
        fx.messages.shown.clear();
        // The disc's own folder, without characters that its URI would encode.
        folder = f->flbFileList->Folder().native();
        ASSERT_EQ(folder.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                           "0123456789-._~/"),
                  std::string::npos)
            << folder;
    }
    // Sets every row one way or the other, so rows selected earlier but not named here are
    // cleared. A name that is not in the list is ignored.
    void Select(std::initializer_list<std::string> names) {
        FileListControl& list = *f->flbFileList;
        for (int i = 0; i < list.Count(); ++i)
            list.SetSelected(i, std::find(names.begin(), names.end(), list.Name(i)) != names.end());
    }
    void CopyKeys(QWidget* w, const QKeySequence& keys) {
        w->setFocus();
        // The keys go to the window, not straight to the widget, so they pass through shortcut
        // handling with the widget in focus.
        QTest::keySequence(f->windowHandle(), keys);
    }

    // Members are destroyed in reverse order, so the form in fx goes before the folders it works
    // on. f only points to the form that fx owns.
    TempDir outside;
    TestDisc disc;
    FormFixture fx;
    frmMainForm* f = nullptr;
    std::string folder;
};

TEST_F(OfferFolderTest, CopyPutsTheSelectedFilesOnTheClipboardByteExact) {
    const auto before = Snapshot(disc.dir().path());
    // Each byte is encoded by itself: the space becomes %20, 0xe9 %E9, "#" %23 and "%" %25. A bare
    // "#" would start a fragment and cut the name short.
    const std::vector<std::string> uris = {"file://" + folder + "/a%20b.txt",
                                           "file://" + folder + "/caf%E9%20%231%25.txt",
                                           "file://" + folder + "/e.txt"};
    const std::vector<std::string> paths = {folder + "/a b.txt", folder + "/caf\xe9 #1%.txt",
                                            folder + "/e.txt"};
    // Ctrl+C, and the other keys of the desktop's Copy shortcut; the link that stays on the
    // disc is offered under its own checked path.
    for (const QKeySequence& keys :
         {QKeySequence(Qt::CTRL | Qt::Key_C), QKeySequence(Qt::CTRL | Qt::Key_Insert)}) {
        SCOPED_TRACE(keys.toString().toStdString());
        // Set again in each round, so the second shortcut cannot pass on what the first one left.
        PutMarkerOnClipboard();
        Select({"a b.txt", "caf\xe9 #1%.txt", "e.txt"});
        CopyKeys(f->flbFileList, keys);
        EXPECT_EQ(ClipboardForms(), Expected(uris, paths));
    }
    EXPECT_TRUE(fx.messages.shown.empty());
    // Slashes stay, while control bytes, bytes that are not UTF-8 and punctuation reserved in URIs
    // are all encoded.
    EXPECT_EQ(FileUri("/x/\xff\x01?=&+:@!"), "file:///x/%FF%01%3F%3D%26%2B%3A%40%21");
    EXPECT_EQ(Snapshot(disc.dir().path()), before);
}

// A file that became a link off the disc, a FIFO or a folder after the list was read is not
// offered, and its warning says so once the others are on the clipboard; nothing is opened.
TEST_F(OfferFolderTest, WhatSaveWouldNotCopyIsNotOffered) {
    // The selection is made while the rows still stand for ordinary files. The swaps below happen
    // behind the list's back, so only a check at copy time can notice them.
    Select({"a b.txt", "c.txt", "d.txt", "e.txt"});
    fs::remove(disc.dir() / "Docs/c.txt");
    fs::create_symlink(outside / "secret", disc.dir() / "Docs/c.txt");
    fs::remove(disc.dir() / "Docs/d.txt");
    // Nothing ever writes to this pipe, so opening it for reading in the usual way would hang.
    ASSERT_EQ(mkfifo((disc.dir() / "Docs/d.txt").c_str(), 0644), 0);
    fs::remove(disc.dir() / "Docs/e.txt");
    fs::create_directory(disc.dir() / "Docs/e.txt");
    const auto before = Snapshot(disc.dir().path());
    PutMarkerOnClipboard();
    CopyKeys(f->flbFileList, QKeySequence(Qt::CTRL | Qt::Key_C));
    EXPECT_EQ(ClipboardForms(),
              Expected({"file://" + folder + "/a%20b.txt"}, {folder + "/a b.txt"}));
    const std::string notFile =
        "It is not an ordinary file (it is a folder, a pipe or a device), so it cannot be copied.";
    // One warning for each refused file, in list order. The link off the disc is reported as not
    // found, whereas the pipe and the folder are said to be no ordinary files.
    EXPECT_EQ(fx.messages.shown,
              (std::vector<MessageBoxRequest>{
                  FileWarning("C.TXT", ShellErrorText(kShellFileNotFound)),
                  FileWarning("D.TXT", notFile), FileWarning("E.TXT", notFile)}));

    // Nothing left to offer: the clipboard keeps what it had.
    fx.messages.shown.clear();
    PutMarkerOnClipboard();
    Select({"c.txt", "d.txt"});
    CopyKeys(f->flbFileList, QKeySequence(Qt::CTRL | Qt::Key_C));
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "before");
    // The refused files still get their warnings when there is nothing to offer.
    EXPECT_EQ(fx.messages.shown.size(), 2u);
    EXPECT_EQ(Snapshot(disc.dir().path()), before);
}

// A custom entry offers its file as Open finds it on the disc; one that leads off the disc is
// refused, and a web address offers nothing.
TEST_F(OfferFolderTest, ACustomEntryOffersItsFileOnTheDisc) {
    fx.Click(f->imgOka[8]);
    ListBoxControl* entries = f->lstCustomEntries;
    ASSERT_EQ(entries->Count(), 3);
    struct Case {
        int row;
        std::map<std::string, std::string> clipboard;
        std::vector<MessageBoxRequest> shown;
    };
    // The expected warning shows the path as the ini spells it, in capitals. The cast to unsigned
    // char is needed because toupper is undefined for negative values other than EOF.
    std::string secret = "..\\" + outside.path().filename().native() + "\\secret";
    for (char& c : secret)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Row 0 is offered under the name the disc has, "a b.txt", not the ini's "A B.TXT". The other
    // two leave the marker in place, and only the one leading off the disc brings a warning.
    const Case cases[] = {
        {0, Expected({"file://" + folder + "/a%20b.txt"}, {folder + "/a b.txt"}), {}},
        {1, {{"text/plain", "before"}}, {FileWarning(secret, ShellErrorText(kShellFileNotFound))}},
        {2, {{"text/plain", "before"}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        PutMarkerOnClipboard();
        fx.messages.shown.clear();
        entries->SetSelectedIndex(c.row);
        CopyKeys(entries, QKeySequence(Qt::CTRL | Qt::Key_C));
        auto got = ClipboardForms();
        // The marker text may also be listed under this second name for plain text. Erasing a form
        // that is absent does nothing.
        got.erase("text/plain;charset=utf-8");
        EXPECT_EQ(got, c.clipboard);
        EXPECT_EQ(fx.messages.shown, c.shown);
    }
}

// A disc image: the files are taken out into the cache, read-only, and offered from there; a file
// larger than the cache allows is refused with the cache's sentence; a cancel offers nothing.
class OfferImageTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::copy(SampleDiscFolder() / "buttons", tree / "buttons", fs::copy_options::recursive);
        tree.write("QV_Resources.ini",
                   "[INIT]\r\nBook=B\r\nShow_Oka0=1\r\nOka0_Image=manual.gif\r\n"
                   "Oka0_Abbreviation=A\r\nOka0_Folder=Docs\r\nOka0_Heading=H\r\n");
        tree.write("Docs/notes.txt", "notes\n");
        // 3 << 20 is 3145728 bytes, or 3 MiB: above the 1 MiB limit of one test and far below the
        // 1 GiB of the others.
        tree.write("Docs/big.bin", std::string(3 << 20, 'b'));
        MakeIso(tree.path(), iso, {"-rockridge", "on", "-joliet", "on"});
        // At this point dir holds the image but no cache yet.
        imageBefore = Snapshot(dir.path());
    }
    // Opens the image with a cache of at most cacheLimit bytes and selects both files. The form is
    // not shown here, so the tests call the copy function directly instead of pressing keys.
    void Start(std::uint64_t cacheLimit) {
        const DiscLocationResult found = LocateDiscInImage(iso, "QV_Resources");
        ASSERT_TRUE(found.location) << found.error;
        DiscPaths paths(found.location->appFolder, found.location->configFile.string());
        // Set before the form is created, since the form gets its paths at that point.
        paths.access = ImageDiscAccess(found.location->image, found.location->innerFolder,
                                       ResourceCache{cache, cacheLimit});
        form = CreateMainForm(state, messages, paths);
        messages.shown.clear();
        // DispatchButtonClick is given only the form, so moving the mouse over the button first is
        // what tells it which one is clicked.
        form->imgOka[0]->onMouseMove();
        DispatchButtonClick(*form);
        ASSERT_EQ(form->flbFileList->Count(), 2);
        for (int i = 0; i < 2; ++i)
            form->flbFileList->SetSelected(i, true);
    }

    // Has to come before iso and cache, whose initial values are built from it.
    TempDir dir;
    TempDir tree;
    fs::path iso = dir / "course.iso";
    fs::path cache = dir / "cache";
    std::map<std::string, std::string> imageBefore;
    AppState state;
    ScriptedMessageBoxService messages;
    // Declared last, so the form is destroyed before the state and the message service it was
    // created with.
    std::unique_ptr<frmMainForm> form;
};

TEST_F(OfferImageTest, FilesAreOfferedFromTheCache) {
    Start(std::uint64_t{1} << 30);
    PutMarkerOnClipboard();
    CopySelectedFilesToClipboard(*form);
    EXPECT_TRUE(messages.shown.empty());
    const auto forms = ClipboardForms();
    ASSERT_EQ(forms.count("text/plain"), 1u);
    const std::string plain = forms.at("text/plain");
    const auto newline = plain.find('\n');
    ASSERT_NE(newline, std::string::npos) << plain;
    // Two paths are joined by one newline, so the first newline divides them.
    const std::vector<std::string> paths = {plain.substr(0, newline), plain.substr(newline + 1)};
    // The paths inside the cache are not known beforehand, so they are taken from the plain text
    // and the other forms are checked against them.
    EXPECT_EQ(forms, Expected({FileUri(paths[0]), FileUri(paths[1])}, paths));
    const std::string root = fs::canonical(cache).native() + "/";
    for (const std::string& p : paths) {
        SCOPED_TRACE(p);
        EXPECT_EQ(p.rfind(root, 0), 0u);
        struct stat st {};
        ASSERT_EQ(stat(p.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0222, 0u);
    }
    EXPECT_EQ(fs::path(paths[0]).filename(), "big.bin");
    EXPECT_EQ(ReadFileBytes(paths[0]), std::string(3 << 20, 'b'));
    EXPECT_EQ(ReadFileBytes(paths[1]), "notes\n");
    // The cache lies beside the image in dir, and imageBefore was taken without it, so it has to
    // go before the two are compared.
    fs::remove_all(cache);
    EXPECT_EQ(Snapshot(dir.path()), imageBefore);
}

TEST_F(OfferImageTest, AFileLargerThanTheCacheIsRefusedWithItsSentence) {
    // 1 << 20 is 1 MiB, which the 3 MiB big.bin exceeds and notes.txt does not. The refusal of one
    // file does not stop the other from being offered.
    Start(std::uint64_t{1} << 20);
    PutMarkerOnClipboard();
    CopySelectedFilesToClipboard(*form);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].title, "Warning");
    const std::string& text = messages.shown[0].text;
    // rfind from position 0 tests for a prefix. The cache folder's path comes next and changes
    // from run to run, so the rest of the sentence is looked for separately.
    EXPECT_EQ(text.rfind("File: BIG.BIN\r\n\r\nThe file is larger than the limit of the cache "
                         "folder \"",
                         0),
              0u)
        << text;
    EXPECT_NE(text.find("(1 MB), so it cannot be taken out of the disc image."), std::string::npos)
        << text;
    const std::string plain = ClipboardForms()["text/plain"];
    EXPECT_EQ(fs::path(plain).filename(), "notes.txt") << plain;
}

// The progress window shows (at once here) while the files are taken out; its Cancel, pressed
// before the first file's bytes, offers nothing and leaves nothing in the cache.
TEST_F(OfferImageTest, ACancelOffersNothing) {
    Start(std::uint64_t{1} << 30);
    PutMarkerOnClipboard();
    std::promise<void> clicked;
    bool first = true;
    // Looks for the visible progress window and tries again after 1 ms until it is there. It is a
    // named std::function because it passes itself to the timer. The promise is fulfilled only
    // after the click, so the extraction cannot go on before the cancel.
    std::function<void()> clickWhenShown = [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* window = qobject_cast<CopyProgressWindow*>(w);
                window && window->isVisible()) {
                window->CancelButton()->click();
                clicked.set_value();
                return;
            }
        QTimer::singleShot(1, qApp, clickWhenShown);
    };
    OfferHooks hooks;
    // With no delay the window can appear while the first file is still held back.
    hooks.showAfterMs = 0;
    // Holds up the extraction until Cancel is pressed. The click is queued to the application's
    // thread, which must stay free to run its event loop, so this hook has to be called from
    // another thread; waiting on the same one would never end.
    hooks.beforeExtract = [&] {
        // Later calls must return at once: a promise gives out its future and takes its value only
        // once, and a second attempt throws.
        if (!first)
            return;
        first = false;
        QMetaObject::invokeMethod(qApp, clickWhenShown, Qt::QueuedConnection);
        clicked.get_future().wait();
    };
    CopySelectedFilesToClipboard(*form, hooks);
    // Proves that the hook ran, and so that a cancel really took place.
    EXPECT_FALSE(first);
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "before");
    EXPECT_TRUE(messages.shown.empty());
    std::vector<std::string> files;
    // The cache may not have been created at all, and the iterator throws for a missing folder.
    // Empty folders left in it are allowed; only files count.
    if (fs::exists(cache))
        for (const auto& e : fs::recursive_directory_iterator(cache))
            if (e.is_regular_file())
                files.push_back(e.path().native());
    // The message is evaluated only when the check fails, so front() is never called on an empty
    // list.
    EXPECT_TRUE(files.empty()) << files.front();
}

} // namespace
