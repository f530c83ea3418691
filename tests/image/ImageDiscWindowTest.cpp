// The main window on a disc image: the same start-up, sections, chapters and files as on the
// same disc as a folder, and a Save that copies the same bytes out of the image.
#include "actions/CopySelectedFiles.h"
#include "disc/DiscAccess.h"
#include "disc/DiscLocation.h"
#include "image/ImageBlocks.h"
#include "image/ImageCache.h"
#include "image/ImageCopySource.h"
#include "support/ImageFixture.h"
#include "support/ReadLog.h"
#include "support/TempDir.h"
#include "support/TestDisc.h"
#include "views/ButtonDispatch.h"

#include <gtest/gtest.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const std::vector<std::string> kRockRidgeAndJoliet = {"-rockridge", "on", "-joliet", "on"};

struct Window {
    AppState state;
    ScriptedMessageBoxService messages;
    ScriptedModalRunner modals;
    std::unique_ptr<frmMainForm> form;

    void Start(const DiscPaths& paths) {
        form = CreateMainForm(state, messages, paths);
        form->modals = &modals;
    }
    void Click(ImageControl* button) {
        button->onMouseMove();
        DispatchButtonClick(*form);
    }
};

// The disc of `location` as start-up gets it, with the image's files extracted into cache.
DiscPaths PathsOf(const DiscLocation& location, const fs::path& cache) {
    DiscPaths paths(location.appFolder, location.configFile.string());
    if (location.image)
        paths.access = ImageDiscAccess(location.image, location.innerFolder, ResourceCache{cache});
    return paths;
}

DiscLocation Locate(const fs::path& disc) {
    const DiscLocationResult found = LocateDiscInImage(disc, "QV_Resources");
    EXPECT_TRUE(found.location) << found.error;
    return found.location ? *found.location : DiscLocation();
}

std::string Names(const FileListControl& list) {
    std::string out;
    for (int i = 0; i < list.Count(); ++i)
        out += std::string(list.Name(i)) + "|";
    return out;
}

std::string Items(const DropDownList& list) {
    std::string out;
    for (int i = 0; i < list.Count(); ++i)
        out += list.Text(i) + "|";
    return out;
}

// Everything a user sees of the disc, as text: the boxes of start-up, the shown buttons and
// captions, and for every section its chapters, their parts and every file list.
std::string WhatTheUserSees(Window& w) {
    frmMainForm& f = *w.form;
    std::string seen;
    for (const MessageBoxRequest& box : w.messages.shown)
        seen += "box " + box.title + ": " + box.text + "\n";
    seen += "book " + f.lblBookName->Caption() + "\n";
    seen += "help " + std::to_string(f.imgHelp->isVisibleTo(&f)) + "\n";
    for (size_t n = 0; n < AppState::kSections; ++n) {
        ImageControl* button = f.imgOka[n];
        if (!button->isVisibleTo(&f))
            continue;
        seen += "section " + std::to_string(n) + " picture " +
                std::to_string(button->HasPicture()) + "\n";
        w.Click(button);
        seen += "  heading " + f.lblSubHeading->Caption() + "\n";
        seen += "  files " + Names(*f.flbFileList) + "\n";
        if (!f.cmbChapterSelect->isVisibleTo(&f))
            continue;
        seen += "  chapters " + Items(*f.cmbChapterSelect) + "\n";
        for (int c = 0; c < f.cmbChapterSelect->Count(); ++c) {
            f.cmbChapterSelect->SetSelectedIndex(c);
            seen += "  chapter " + f.cmbChapterSelect->Text(c) + " files " + Names(*f.flbFileList) +
                    "\n";
            if (!f.cmbSecondDropDown->isVisibleTo(&f))
                continue;
            seen += "    parts " + Items(*f.cmbSecondDropDown) + "\n";
            for (int p = 0; p < f.cmbSecondDropDown->Count(); ++p) {
                f.cmbSecondDropDown->SetSelectedIndex(p);
                seen += "    part " + std::to_string(p) + " files " + Names(*f.flbFileList) + "\n";
            }
        }
    }
    return seen;
}

class ImageDiscWindow : public ::testing::Test {
protected:
    void SetUp() override {
        iso = dir / "sample disc.iso";
        MakeIso(SampleDiscFolder(), iso, kRockRidgeAndJoliet);
        MakeUdf(SampleDiscFolder(), dir / "sample dvd.img", false);
        MakeUdf(SampleDiscFolder(), dir / "sample udf.img", true);
    }
    // The sample disc as each kind of image: Rock Ridge and Joliet names, UDF names beside an
    // ISO 9660 part with 8.3 names only, UDF alone.
    std::vector<fs::path> Images() const {
        return {iso, dir / "sample dvd.img", dir / "sample udf.img"};
    }
    // Saves every file of the Labs section out of `image` and compares the copies.
    void SaveFromLabs(const fs::path& image);
    TempDir dir;
    fs::path iso;
};

TEST_F(ImageDiscWindow, ShowsTheSameDiscAsTheFolder) {
    const DiscLocationResult folder = LocateDiscInRoot(SampleDiscFolder(), "QV_Resources");
    ASSERT_TRUE(folder.location);
    Window onFolder;
    onFolder.Start(PathsOf(*folder.location, dir / "cache"));
    const std::string expected = WhatTheUserSees(onFolder);
    EXPECT_NE(expected.find("chapter Chapter 01"), std::string::npos) << expected;
    for (const fs::path& image : Images()) {
        SCOPED_TRACE(image.filename().native());
        Window onImage;
        onImage.Start(PathsOf(Locate(image), dir / "cache"));
        EXPECT_EQ(WhatTheUserSees(onImage), expected);
        // Reading the disc wrote nothing.
        EXPECT_FALSE(fs::exists(dir / "cache"));
    }
}

TEST_F(ImageDiscWindow, SaveCopiesTheBytesOutOfTheImage) {
    for (const fs::path& image : Images()) {
        SCOPED_TRACE(image.filename().native());
        SaveFromLabs(image);
    }
}

void ImageDiscWindow::SaveFromLabs(const fs::path& image) {
    Window w;
    w.Start(PathsOf(Locate(image), dir / "cache"));
    frmMainForm& f = *w.form;
    w.Click(f.imgOka[4]); // Labs: files, no chapters
    ASSERT_GT(f.flbFileList->Count(), 2);
    for (int i = 0; i < f.flbFileList->Count(); ++i)
        f.flbFileList->SetSelected(i, true);
    fs::remove_all(dir / "dest");
    const fs::path dest = dir.mkdir("dest");
    CopySelectedFiles(f, dest.native(), &f);

    EXPECT_TRUE(w.messages.shown.empty());
    const mode_t mask = umask(0);
    umask(mask);
    for (int i = 0; i < f.flbFileList->Count(); ++i) {
        const std::string name(f.flbFileList->Name(i));
        SCOPED_TRACE(name);
        const fs::path source = SampleDiscFolder() / "Labs" / name;
        EXPECT_EQ(ReadFileBytes(dest / name), ReadFileBytes(source));
        struct stat copied {
        }, original{};
        ASSERT_EQ(stat((dest / name).c_str(), &copied), 0);
        ASSERT_EQ(stat(source.c_str(), &original), 0);
        EXPECT_EQ(copied.st_mode & 07777, 0666 & ~mask);
        EXPECT_EQ(copied.st_mtim.tv_sec, original.st_mtim.tv_sec);
    }
    EXPECT_FALSE(fs::exists(dir / "cache")); // copied straight from the image
}

// Names as the image gives them: Joliet names with blanks, long Rock Ridge names whose bytes
// are not UTF-8, and 8.3 names that the .ini writes in other letter cases.
TEST_F(ImageDiscWindow, FindsSectionsByEveryKindOfName) {
    struct Case {
        const char* what;
        std::vector<std::string> settings;
        std::string folder; // as the .ini names it
        std::string onDisc; // as the tree has it
        std::string file;   // in the tree
        std::string listed; // as the file list shows it
    };
    const Case cases[] = {
        {"Joliet names with blanks",
         {"-rockridge", "off", "-joliet", "on"},
         "lab notes\\week one",
         "Lab Notes/Week One",
         "Read me first.txt",
         "Read me first.txt"},
        {"long Rock Ridge names, not UTF-8",
         {"-rockridge", "on", "-joliet", "off"},
         "HANDOUTS",
         "Handouts",
         "A very long name of a lecture handout that no 8.3 name can hold \xe9t\xe9.pdf",
         "A very long name of a lecture handout that no 8.3 name can hold \xe9t\xe9.pdf"},
        {"8.3 names only",
         {"-rockridge", "off", "-joliet", "off"},
         "notes\\week1",
         "NOTES/WEEK1",
         "CH1.PDF",
         "CH1.PDF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir tree;
        fs::copy(SampleDiscFolder() / "buttons", tree / "buttons", fs::copy_options::recursive);
        tree.write("QV_RESOURCES.INI",
                   "[INIT]\r\nBook=B\r\nShow_Oka0=1\r\nOka0_Image=manual.gif\r\n"
                   "Oka0_Abbreviation=A\r\nOka0_Folder=" +
                       c.folder + "\r\nOka0_Heading=H\r\n");
        tree.write(c.onDisc + "/" + c.file, "data of " + c.file);
        const fs::path image = dir / "names.iso";
        fs::remove(image);
        MakeIso(tree.path(), image, c.settings);
        Window w;
        w.Start(PathsOf(Locate(image), dir / "cache"));
        ASSERT_TRUE(w.form->imgOka[0]->HasPicture());
        w.Click(w.form->imgOka[0]);
        EXPECT_EQ(Names(*w.form->flbFileList), c.listed + "|");
    }
}

// The start on an image reads it as a drive is best read: whole aligned blocks only, no sector
// twice, no probe of a few bytes; opening the copy sources of the files it takes straight out of
// the image reads nothing, and the Save reads them as the start did.
TEST_F(ImageDiscWindow, ReadsTheImageAsADisc) {
    for (const fs::path& image : Images()) {
        SCOPED_TRACE(image.filename().native());
        ReadLog log;
        const DiscLocation location = Locate(image);
        ASSERT_TRUE(location.image);
        Window w;
        w.Start(PathsOf(location, dir / "cache"));
        EXPECT_TRUE(w.messages.shown.empty());
        const int fd = location.image->Descriptor();
        const auto reads = log.Of(fd);
        EXPECT_FALSE(reads.empty());
        std::set<std::uint64_t> sectors;
        std::uint64_t head = 0;
        for (const auto& [at, size] : reads) {
            EXPECT_EQ(at % ImageBlocks::kBlockBytes, 0u) << at;
            EXPECT_GE(size, ImageBlocks::kBlockBytes) << at;
            EXPECT_EQ(size % ImageBlocks::kBlockBytes, 0u) << at;
            for (std::uint64_t s = at / 2048; s < (at + size) / 2048; ++s)
                EXPECT_TRUE(sectors.insert(s).second) << "sector " << s << " read again";
            // The sample's pictures lie before its configuration, which start-up reads first:
            // they come with it, and the reads of an ISO 9660 image only go forward.
            if (image == iso) {
                EXPECT_GE(at, head) << "a read back to " << at;
            }
            head = at + size;
        }

        log.Clear();
        const ImageIndex& index = location.image->Index();
        int straight = 0;
        for (std::uint32_t id = 0; id < index.Size(); ++id) {
            const ImageEntry& e = index.At(id);
            if (e.kind != ImageEntryKind::File || e.data != ImageData::InPlace ||
                (e.mode & 0111) != 0)
                continue;
            CopySourceData data;
            int err = 0;
            ASSERT_TRUE(OpenImageCopySource(*location.image, index.PathOf(id),
                                            ResourceCache{dir / "cache"}, data, err))
                << index.PathOf(id);
            close(data.fd);
            ++straight;
        }
        EXPECT_GT(straight, 20);
        EXPECT_TRUE(log.Of(fd).empty()) << log.Of(fd).size() << " reads";

        // A Save reads the section's files through the same blocks: whole aligned blocks, and
        // nothing that start-up read (and kept) again.
        w.Click(w.form->imgOka[5]); // Syllabus, whose files lie past what start-up read
        for (int i = 0; i < w.form->flbFileList->Count(); ++i)
            w.form->flbFileList->SetSelected(i, true);
        const fs::path dest = dir.mkdir("dest-" + image.filename().native());
        CopySelectedFiles(*w.form, dest.native(), w.form.get());
        EXPECT_TRUE(w.messages.shown.empty());
        EXPECT_FALSE(log.Of(fd).empty());
        for (const auto& [at, size] : log.Of(fd)) {
            EXPECT_EQ(at % ImageBlocks::kBlockBytes, 0u) << at;
            EXPECT_EQ(size % ImageBlocks::kBlockBytes, 0u) << at;
            for (std::uint64_t s = at / 2048; s < (at + size) / 2048; ++s)
                EXPECT_TRUE(sectors.insert(s).second) << "sector " << s << " read again";
        }
        for (int i = 0; i < w.form->flbFileList->Count(); ++i) {
            const std::string folder =
                w.form->flbFileList->Folder().native().substr(location.appFolder.size());
            const std::string name(w.form->flbFileList->Name(i));
            EXPECT_EQ(ReadFileBytes(dest / name),
                      ReadFileBytes(SampleDiscFolder() / folder / name));
            const auto id = index.Find(folder + "/" + name);
            ASSERT_TRUE(id);
            const ImageEntry& e = index.At(*id);
            for (std::uint64_t s = e.dataOffset / 2048; s < (e.dataOffset + e.size + 2047) / 2048;
                 ++s)
                EXPECT_TRUE(sectors.count(s)) << "sector " << s << " not read through the blocks";
        }
    }
}

} // namespace
