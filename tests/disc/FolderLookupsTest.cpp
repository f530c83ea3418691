#include "disc/DiscAccess.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// What a disc answers for one path below its folder: the path found, whether it holds a file
// there, and what reading it gives.
struct Answers {
    std::string found;
    bool holds = false;
    bool read = false;
    std::string bytes, error;
    bool operator==(const Answers&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Answers& a) {
    return out << a.found << " holds=" << a.holds << " read=" << a.read << " '" << a.bytes << "' ("
               << a.error << ")";
}

Answers Ask(const DiscAccess& disc, const std::string& relative) {
    Answers a;
    a.found = disc.Find(disc.AppFolder() + relative);
    a.holds = disc.HoldsFile(a.found);
    a.read = disc.Read(a.found, 1000, a.bytes, a.error);
    return a;
}

// During a pass of lookups a folder disc answers every lookup, test and read exactly as the
// path-based calls do: letter case, links on and off the disc (files and folders), dangling
// links, pipes, folders, missing names, files too large, whichever lookups came first.
TEST(FolderLookups, APassAnswersAsThePathsDo) {
    TempDir tmp;
    tmp.write("disc/buttons/a.gif", "a");
    tmp.write("disc/buttons/labs.gif", "labs");
    tmp.write("disc/buttons/B.GIF", "B upper");
    tmp.write("disc/buttons/b.gif", "b lower");
    tmp.write("disc/buttons/.hidden.gif", "hidden");
    tmp.write("disc/buttons/large.gif", std::string(2000, 'x'));
    tmp.mkdir("disc/buttons/sub");
    tmp.write("outside/secret", "secret");
    tmp.write("outside/Folder/x.gif", "outside x");
    const fs::path buttons = tmp / "disc/buttons";
    fs::create_symlink("a.gif", buttons / "linked.gif");
    fs::create_symlink(tmp / "outside/secret", buttons / "secret.gif");
    fs::create_symlink("missing", buttons / "dangling.gif");
    fs::create_symlink(tmp / "outside/Folder", tmp / "disc/Escape");
    fs::create_symlink("buttons", tmp / "disc/Inside");
    ASSERT_EQ(mkfifo((buttons / "fifo").c_str(), 0644), 0);

    const char* paths[] = {
        "buttons/a.gif",
        "buttons/Labs.gif",
        "buttons/b.Gif",
        "buttons/b.gif",
        "buttons/B.GIF",
        "BUTTONS/A.GIF",
        "buttons/.hidden.gif",
        "buttons/large.gif",
        "buttons/sub",
        "buttons/linked.gif",
        "buttons/Linked.GIF",
        "buttons/secret.gif",
        "buttons/dangling.gif",
        "buttons/fifo",
        "buttons/missing.gif",
        "missing/a.gif",
        "buttons/a.gif/x",
        "buttons/../buttons/a.gif",
        "buttons\\labs.GIF",
        "buttons/",
        "Escape/x.gif",
        "escape/X.GIF",
        "Inside/a.gif",
        "inside/LABS.gif",
        "Inside/../buttons/b.gif",
    };
    const std::string app = (tmp / "disc").native() + "/";
    const std::shared_ptr<const DiscAccess> plain = FolderDiscAccess(app);
    // From a cold start, with the folders' listings read part-way through, and again once every
    // listing is known.
    for (const bool missFirst : {false, true}) {
        const std::shared_ptr<const DiscAccess> disc = FolderDiscAccess(app);
        const std::shared_ptr<const void> pass = disc->BeginLookups();
        ASSERT_TRUE(pass);
        if (missFirst)
            Ask(*disc, "buttons/MISSING");
        for (int round = 0; round < 2; ++round)
            for (const char* path : paths) {
                SCOPED_TRACE(std::string(path) + (missFirst ? ", a miss first" : "") +
                             (round ? ", again" : ""));
                EXPECT_EQ(Ask(*disc, path), Ask(*plain, path));
            }
    }
}

} // namespace
