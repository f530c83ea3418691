// A real drag of files out of the file list onto a window that takes drops, in a process of its
// own on the toolkit's minimal platform (helpers/drag_out.cpp): what the drop receives, that it
// can only copy, and that the disc stays as it was.
#include "actions/CopiedFilesData.h"
#include "support/ImageFixture.h"
#include "support/TestDisc.h"

#include <QByteArray>
#include <QProcess>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

struct Dropped {
    // Format name to the bytes the drop received for it.
    std::map<std::string, std::string> forms;
    std::vector<std::string> lines; // the other lines, values decoded
};

// The helper prints names and contents as hex, so spaces, line ends and bytes that are not UTF-8
// survive being split into lines and words.
std::string Unhex(const std::string& hex) {
    return QByteArray::fromHex(QByteArray::fromStdString(hex)).toStdString();
}

// Runs the helper to its end, for at most 60 seconds, and sorts its output into forms and other
// lines. The arguments are the disc, the cache, the action and then the names to drag. Failures
// are only recorded, so the caller still gets whatever was parsed.
Dropped DragOut(const fs::path& disc, const fs::path& cache, const std::string& action,
                const std::vector<std::string>& names) {
    QStringList args = {QString::fromStdString(disc.native()),
                        QString::fromStdString(cache.native()), QString::fromStdString(action)};
    // Hex keeps a byte such as 0xe9 intact on its way through QString and the command line.
    for (const std::string& n : names)
        args << QString::fromLatin1(QByteArray::fromStdString(n).toHex());
    QProcess child;
    child.start(QStringLiteral(QV_HELPER_DRAG_OUT), args);
    EXPECT_TRUE(child.waitForFinished(60000));
    EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
    Dropped d;
    std::istringstream out(child.readAllStandardOutput().toStdString());
    for (std::string line; std::getline(out, line);) {
        std::istringstream words(line);
        std::string key, a, b;
        // Words that a line lacks stay empty, so a format without data is stored with an empty
        // value.
        words >> key >> a >> b;
        if (key == "format")
            d.forms[Unhex(a)] = Unhex(b);
        else if (key == "selected")
            d.lines.push_back("selected " + Unhex(a));
        else
            d.lines.push_back(line);
    }
    return d;
}

// Maps each relative path to its mode, its modification time to the nanosecond and, for ordinary
// files, its bytes. lstat describes a link itself, not what it leads to.
std::map<std::string, std::string> Tree(const fs::path& root) {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        struct stat st {};
        lstat(e.path().c_str(), &st);
        out[fs::relative(e.path(), root).native()] =
            std::to_string(st.st_mode) + " " + std::to_string(st.st_mtim.tv_sec) + "." +
            std::to_string(st.st_mtim.tv_nsec) + " " +
            (S_ISREG(st.st_mode) ? ReadFileBytes(e.path()) : std::string());
    }
    return out;
}

const char kIni[] = "[INIT]\r\nBook=B\r\nShow_Oka0=1\r\nOka0_Image=manual.gif\r\n"
                    "Oka0_Abbreviation=A\r\nOka0_Folder=Docs\r\nOka0_Heading=H\r\n";

// Both selected files, the second pressed on: a drop that asks to move still copies, the
// selection stays, and the disc is as it was.
TEST(DragOut, TheDropGetsTheFilesAsAFileManagerOffersThemAndCanOnlyCopy) {
    TestDisc disc;
    disc.dir().write("QV_Resources.ini", kIni);
    disc.File("Docs/a b.txt", "a b");
    disc.File("Docs/caf\xe9.txt", "latin-1 name");
    disc.File("Docs/c.txt", "c");
    // The cache path passed below lies inside the disc folder, so the comparison at the end would
    // also show a cache created there.
    const auto before = Tree(disc.dir().path());
    const std::string folder = fs::canonical(disc.dir().path()).native() + "/Docs";
    // The expected URIs are built from the resolved path; this makes sure that no link in the
    // temporary path makes it differ from the one given to the helper.
    ASSERT_EQ(folder, disc.dir().path().native() + "/Docs");
    for (const std::string action : {"copy", "move"}) {
        SCOPED_TRACE(action);
        const Dropped d =
            DragOut(disc.dir().path(), disc.dir() / "cache", action, {"caf\xe9.txt", "a b.txt"});
        // The names are passed in the opposite order, yet the drop is expected to list "a b.txt"
        // first.
        const std::string a = FileUri(folder + "/a b.txt"), e = FileUri(folder + "/caf\xe9.txt");
        EXPECT_EQ(a, "file://" + folder + "/a%20b.txt");
        // The single byte 0xe9 becomes %E9. Going through UTF-8 would give %C3%A9, which names
        // another file.
        EXPECT_EQ(e, "file://" + folder + "/caf%E9.txt");
        // The whole map is compared, so an additional format fails the test too. The URI list ends
        // each entry with CRLF, while the second form has no line end after its last URI.
        EXPECT_EQ(d.forms, (std::map<std::string, std::string>{
                               {"text/uri-list", a + "\r\n" + e + "\r\n"},
                               {"x-special/gnome-copied-files", "copy\n" + a + "\n" + e},
                               {"application/x-kde-cutselection", "0"}}));
        // The same lines are expected for both actions, so asking to move changes nothing.
        EXPECT_EQ(d.lines, (std::vector<std::string>{"possible 1", "dropped 1", "selected a b.txt",
                                                     "selected caf\xe9.txt", "boxes 0"}));
    }
    EXPECT_EQ(Tree(disc.dir().path()), before);
}

// From a disc image the drop gets the files taken out into the cache, read-only.
TEST(DragOut, FromADiscImageTheDropGetsTheCachedFiles) {
    TempDir dir;
    TempDir tree;
    fs::copy(SampleDiscFolder() / "buttons", tree / "buttons", fs::copy_options::recursive);
    tree.write("QV_Resources.ini", kIni);
    tree.write("Docs/notes.txt", "notes\n");
    tree.write("Docs/other.txt", "other\n");
    const fs::path iso = dir / "course.iso";
    MakeIso(tree.path(), iso, {"-rockridge", "on", "-joliet", "on"});
    const std::string image = ReadFileBytes(iso);
    const fs::path cache = dir / "cache";
    const Dropped d = DragOut(iso, cache, "move", {"notes.txt"});
    ASSERT_EQ(d.forms.count("text/uri-list"), 1u);
    const std::string list = d.forms.at("text/uri-list");
    // The cache path can be resolved only after the drag, because canonical throws for a path that
    // does not exist.
    const std::string prefix = "file://" + fs::canonical(cache).native() + "/";
    ASSERT_EQ(list.rfind(prefix, 0), 0u) << list;
    ASSERT_EQ(list.substr(list.size() - 2), "\r\n");
    const fs::path file = list.substr(7, list.size() - 9);
    EXPECT_EQ(file.filename(), "notes.txt");
    EXPECT_EQ(ReadFileBytes(file), "notes\n");
    struct stat st {};
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    // 0222 covers the write bits of owner, group and others.
    EXPECT_EQ(st.st_mode & 0222, 0u);
    // Only the dragged file is taken out, not its neighbour in the same folder.
    EXPECT_FALSE(fs::exists(file.parent_path() / "other.txt"));
    EXPECT_EQ(d.forms.at("x-special/gnome-copied-files"),
              "copy\n" + list.substr(0, list.size() - 2));
    EXPECT_EQ(d.lines, (std::vector<std::string>{"possible 1", "dropped 1", "selected notes.txt",
                                                 "boxes 0"}));
    EXPECT_EQ(ReadFileBytes(iso), image);
}

} // namespace
