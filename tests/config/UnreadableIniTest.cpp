#include "config/ConfigReports.h"
#include "config/LoadConfiguration.h"
#include "ini/IniFile.h"

#include "support/TempDir.h"
#include "support/WatchedDisc.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Start-up on a configuration file that exists but cannot be read: first one "Warning" that
// names the file and the reason, then the reports of every missing setting as always.
TEST(UnreadableIni, WarningNamesTheFileAndTheReasonThenTheReportsFollow) {
    struct Case {
        const char* what;
        std::function<std::filesystem::path(const TempDir&)> make;
        std::string reason;
    };
    const Case cases[] = {
        {"a folder", [](const TempDir& d) { return d.mkdir("QV_Resources.ini"); },
         "Is a directory"},
        {"a pipe, which must not block",
         [](const TempDir& d) {
             const auto p = d / "QV_Resources.ini";
             EXPECT_EQ(mkfifo(p.c_str(), 0644), 0);
             return p;
         },
         "it is a named pipe, not a file"},
        {"a device",
         [](const TempDir& d) {
             const auto p = d / "QV_Resources.ini";
             std::filesystem::create_symlink("/dev/null", p);
             return p;
         },
         "it is a device, not a file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::filesystem::path ini = c.make(dir);
        AppState state;
        ScriptedMessageBoxService boxes;
        const StartupConfiguration cfg = LoadConfiguration(ini, state, boxes);
        EXPECT_TRUE(cfg.iniFileFound);
        ASSERT_FALSE(boxes.shown.empty());
        EXPECT_EQ(boxes.shown[0], MakeUnreadableIniWarning(ini.string(), c.reason));
        EXPECT_EQ(boxes.shown[0].text, "The configuration file \"" + ini.string() +
                                           "\" cannot be read: " + c.reason + ".");
        EXPECT_EQ(boxes.shown[0].title, "Warning");
        ASSERT_EQ(boxes.shown.size(), 16u); // the warning, then the fifteen reports
        EXPECT_EQ(boxes.shown[1], MakeConfigReport(ConfigReport::B));
        EXPECT_EQ(boxes.shown.back(), MakeConfigReport(ConfigReport::W2));
    }
}

TEST(UnreadableIni, AReadableFileGivesNoWarning) {
    TempDir dir;
    EXPECT_EQ(IniFileUnreadableReason(dir.write("a.ini", "[INIT]\r\n")), std::nullopt);
    EXPECT_EQ(IniFileUnreadableReason(dir.write("empty.ini", "")), std::nullopt);
}

TEST(UnreadableIni, NoPermission) {
    TempDir dir;
    const auto ini = dir.write("QV_Resources.ini", "[INIT]\r\nBook=B\r\n");
    ASSERT_EQ(chmod(ini.c_str(), 0), 0);
    if (geteuid() != 0) {
        if (const int fd = open(ini.c_str(), O_RDONLY); fd >= 0) {
            close(fd);
            GTEST_SKIP() << "this user reads files without read permission";
        }
        EXPECT_EQ(IniFileUnreadableReason(ini), "Permission denied");
        return;
    }
    // Root reads everything: ask as an ordinary user, in a child process.
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(out[0]);
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(2);
        const std::string reason = IniFileUnreadableReason(ini).value_or("readable");
        if (write(out[1], reason.data(), reason.size()) < 0)
            _exit(3);
        _exit(0);
    }
    close(out[1]);
    std::string reason;
    char buf[256];
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;)
        reason.append(buf, static_cast<size_t>(n));
    close(out[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(reason, "Permission denied");
}

} // namespace

namespace {

// The disc's configuration stays on the disc: one that is a link leading off the disc is not
// read, and the warning says why.
TEST(IniOnTheDisc, AConfigurationLinkOffTheDiscIsNotReadAndSaysWhy) {
    TempDir outside;
    const auto stolen = outside.write("QV_Resources.ini", "[INIT]\r\nBook=Stolen\r\n");
    TempDir disc;
    const auto ini = disc / "QV_Resources.ini";
    std::filesystem::create_symlink(stolen, ini);
    AppState state;
    ScriptedMessageBoxService boxes;
    const auto access = FolderDiscAccess(disc.path().native() + "/");
    const StartupConfiguration cfg = LoadConfiguration(ini, state, boxes, *access);
    EXPECT_FALSE(cfg.iniFileFound);
    ASSERT_FALSE(boxes.shown.empty());
    EXPECT_EQ(boxes.shown[0], (MessageBoxRequest{"Warning",
                                                 "The configuration file \"" + ini.string() +
                                                     "\" cannot be read: it leads off the disc "
                                                     "through a symbolic link.",
                                                 MsgIcon::Critical, MsgButtons::Ok}));
    EXPECT_NE(cfg.bookName, "Stolen");

    // A link on the disc is the disc's.
    disc.write("real/Course.ini", "[INIT]\r\nBook=Course\r\n");
    std::filesystem::remove(ini);
    std::filesystem::create_symlink("real/Course.ini", ini);
    ScriptedMessageBoxService again;
    EXPECT_EQ(LoadConfiguration(ini, state, again, *access).bookName, "Course");
}

// A configuration larger than the reader takes is refused with its name on a folder disc, as on
// an image, rather than read in part.
TEST(IniOnTheDisc, AConfigurationTooLargeIsRefusedWithItsName) {
    TempDir disc;
    const auto ini = disc.write("QV_Resources.ini", "[INIT]\r\nBook=Large\r\n");
    std::filesystem::resize_file(ini, kIniMaxFileBytes + 1);
    AppState state;
    ScriptedMessageBoxService boxes;
    const auto access = FolderDiscAccess(disc.path().native() + "/");
    const StartupConfiguration cfg = LoadConfiguration(ini, state, boxes, *access);
    EXPECT_TRUE(cfg.iniFileFound);
    ASSERT_FALSE(boxes.shown.empty());
    EXPECT_EQ(boxes.shown[0], MakeUnreadableIniWarning(ini.string(), "File too large"));
    EXPECT_NE(cfg.bookName, "Large");
}

} // namespace

namespace {

// A configuration that fails while it is read gets one sentence that names it and the reason,
// and no report of the settings it holds; one that reads is read once for all its settings.
TEST(IniReadFailure, OneSentenceAndTheFileReadOnce) {
    struct Case {
        const char* what;
        int error; // 0: the read succeeds
        std::vector<MessageBoxRequest> boxes;
    };
    TempDir dir;
    const auto ini = dir.write("QV_Resources.ini", "[INIT]\r\nBook=Course\r\nShow_Oka0=0\r\n");
    const Case cases[] = {
        {"an input/output error",
         EIO,
         {MakeUnreadableIniWarning(ini.string(), "Input/output error")}},
        {"a disc that stalls and gives up",
         ETIMEDOUT,
         {MakeUnreadableIniWarning(ini.string(), "Connection timed out")}},
        {"a file that reads",
         0,
         {MakeConfigReport(ConfigReport::D), MakeConfigReport(ConfigReport::I),
          MakeConfigReport(ConfigReport::U)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WatchedDisc disc(FolderDiscAccess(dir.path().native() + "/"));
        if (c.error != 0)
            disc.FailReads(ini.native(), c.error);
        AppState state;
        ScriptedMessageBoxService boxes;
        const StartupConfiguration cfg = LoadConfiguration(ini, state, boxes, disc);
        EXPECT_TRUE(cfg.iniFileFound);
        EXPECT_EQ(disc.Reads(), (std::map<std::string, int>{{ini.native(), 1}}));
        EXPECT_EQ(std::vector<MessageBoxRequest>(boxes.shown.begin(),
                                                 boxes.shown.begin() +
                                                     std::min(boxes.shown.size(), c.boxes.size())),
                  c.boxes);
        if (c.error != 0) {
            EXPECT_EQ(boxes.shown.size(), 1u);
            EXPECT_EQ(cfg.bookName, "NoValue");
            EXPECT_TRUE(cfg.placedButtons.empty());
        } else {
            EXPECT_EQ(cfg.bookName, "Course");
        }
    }
}

} // namespace
