/*
 * Checks that opening files, recognising programs, looking up types and asking for a viewer all
 * fail in a defined way while GIO cannot be used, and that GIO comes back afterwards. The soname
 * is state of the whole process, so it is set before the first call into the launch layer and set
 * again before the test ends. Failure takes the form of an error code, an empty or false answer,
 * or a reply delivered later.
 */
#include "launch/GioLibrary.h"
#include "launch/ProgramType.h"
#include "launch/ShellOpen.h"
#include "launch/SoftwareCentre.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <vector>

namespace fs = std::filesystem;

namespace {

// The launch layer with GIO named by another soname: one that no system has, and GLib's own,
// which loads but has none of GIO's functions.
class GioMissingTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override { LoadGioFromForTesting(GetParam()); }
    void TearDown() override { LoadGioFromForTesting(""); }
};

TEST_P(GioMissingTest, NothingStartsAndNoFileIsTakenForAProgram) {
    TempDir disc;
    disc.write("notes.txt", "some text\n");
    // A program by every rule: its name, its execute bit, its content.
    const fs::path setup = disc.write("setup.sh", "#!/bin/sh\ntouch \"$0.ran\"\n");
    // Without the execute bit, the refusals below could have a cause other than GIO.
    fs::permissions(setup, fs::perms::owner_all);
    const std::string folder = disc.path().string();

    EXPECT_FALSE(StartsAsProgram(setup.string()));
    EXPECT_FALSE(StartsAsProgram("setup.sh", 0755, "#!/b"));

    struct Case {
        const char* file;
        int32_t code;
    } cases[] = {
        {"notes.txt", kShellBadExecutable},
        {"setup.sh", kShellBadExecutable},
        {"https://example.org/", kShellBadExecutable},
        {"www.quorvane.com", kShellBadExecutable},
        // What is decided before anything is started needs no GIO.
        {"missing.txt", kShellFileNotFound},
        {"no\\such\\folder.txt", kShellPathNotFound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Names are looked up in folder: notes.txt exists there, while the backslash name lacks
        // its very folder, hence the path code.
        EXPECT_EQ(ShellOpen(0, c.file, "", folder, 1), c.code);
    }
    const std::string uri = "file://" + (disc / "notes.txt").string();
    EXPECT_EQ(ShellOpen(0, uri, "", folder, 1), kShellBadExecutable);
    EXPECT_FALSE(fs::exists(setup.string() + ".ran"));

    EXPECT_EQ(ContentTypeOfName("notes.pdf"), "");
    EXPECT_FALSE(DesktopHasProgramFor("notes.pdf"));
}

TEST_P(GioMissingTest, SoftwareCentreRequestEndsLaterWithTheReason) {
    std::vector<SoftwareCentreReply> replies;
    AskSoftwareCentre("application/pdf", {"com.quorvane.Resources.desktop", 0},
                      [&](const SoftwareCentreReply& r) { replies.push_back(r); });
    EXPECT_TRUE(replies.empty()) << "the reply comes from the main context, not the call";
    DeliverSoftwareCentreReplies();
    // The second round must add nothing; a reply kept after delivery would make the count 2.
    DeliverSoftwareCentreReplies();
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].outcome, SoftwareCentreOutcome::Failed);
    // Two empty strings would also be equal, so the soname and the wording are checked as well.
    EXPECT_EQ(replies[0].reason, GioLoadFailure());
    EXPECT_NE(replies[0].reason.find(GetParam()), std::string::npos) << replies[0].reason;
    EXPECT_NE(replies[0].reason.find("cannot be loaded"), std::string::npos) << replies[0].reason;
}

INSTANTIATE_TEST_SUITE_P(Soname, GioMissingTest,
                         ::testing::Values("libqv-no-such-gio.so.0", "libglib-2.0.so.0"));

TEST(GioLibrary, LoadsGioWhenFirstAskedAndAgainAfterATest) {
    LoadGioFromForTesting("libqv-no-such-gio.so.0");
    EXPECT_EQ(Gio(), nullptr);
    EXPECT_NE(GioLoadFailure(), "");
    LoadGioFromForTesting("");
    // A remembered failure would still give null here.
    ASSERT_NE(Gio(), nullptr) << GioLoadFailure();
    EXPECT_EQ(GioLoadFailure(), "");
    EXPECT_EQ(ContentTypeOfName("notes.pdf"), "application/pdf");
}

} // namespace
