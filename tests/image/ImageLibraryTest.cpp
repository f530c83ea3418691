// The image readers' libraries are loaded when an image first needs them: one that cannot be
// loaded, or that lacks a function, makes the image unusable with one clear sentence; an ISO 9660
// image that the direct reader reads needs neither, a UDF image only libudfread.
#include "support/ImageFixture.h"

#include "image/ArchiveLibrary.h"
#include "image/UdfLibrary.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// Names other libraries for the readers while it lives; the built-in ones again after.
struct LibraryNames {
    LibraryNames(const std::string& archive, const std::string& udf) {
        SetArchiveLibraryNameForTests(archive);
        SetUdfLibraryNameForTests(udf);
    }
    ~LibraryNames() {
        SetArchiveLibraryNameForTests("");
        SetUdfLibraryNameForTests("");
    }
    LibraryNames(const LibraryNames&) = delete;
    LibraryNames& operator=(const LibraryNames&) = delete;
};

TEST(ImageLibraries, OneThatCannotBeLoadedGivesOneClearSentence) {
    TempDir dir;
    dir.write("tree/QV_Resources.ini", "[INIT]\r\nBook=B\r\n");
    dir.write("tree/Docs/a.txt", "notes");
    const fs::path iso = dir / "Course Disc.iso";
    MakeIso(dir / "tree", iso, {"-rockridge", "on"});
    // A Joliet name of a letter and a combining mark: the direct reader leaves the image to
    // libarchive.
    dir.write("tree/U\xcc\x88"
              "bung.txt",
              "u");
    const fs::path leftToLibrary = dir / "Course Disc Joliet.iso";
    MakeIso(dir / "tree", leftToLibrary, {"-rockridge", "off", "-joliet", "on"});
    const fs::path udf = dir / "Course Disc.img";
    MakeUdf(dir / "tree", udf, true);

    struct Case {
        const char* what;
        fs::path image;
        std::string archive, udf; // the libraries' names; empty: the built-in one
        const char* says;         // empty: the image opens
    };
    const Case cases[] = {
        {"ISO 9660 left to libarchive, no libarchive", leftToLibrary, "libqv-none.so.7", "",
         "the library libqv-none.so.7, which reads ISO 9660 images, cannot be loaded (cannot "
         "open shared object file"},
        {"ISO 9660 left to libarchive, a library without its functions", leftToLibrary, "libz.so.1",
         "",
         "the library libz.so.1, which reads ISO 9660 images, cannot be loaded (it has no "
         "function archive_"},
        {"UDF, no libudfread", udf, "", "libqv-none.so.7",
         "the library libqv-none.so.7, which reads UDF images, cannot be loaded (cannot open "
         "shared object file"},
        {"UDF, a library without libudfread's functions", udf, "", "libz.so.1",
         "the library libz.so.1, which reads UDF images, cannot be loaded (it has no function "
         "udfread_"},
        {"ISO 9660 read directly needs neither library", iso, "libqv-none.so.7", "libqv-none.so.7",
         ""},
        {"UDF needs no libarchive", udf, "libqv-none.so.7", "", ""},
        {"both libraries again", leftToLibrary, "", "", ""},
        {"both libraries again, UDF", udf, "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const LibraryNames names(c.archive, c.udf);
        std::string error;
        const auto image = DiscImage::Open(c.image, error);
        if (!*c.says) {
            ASSERT_TRUE(image) << error;
            const auto a = image->Index().Find("Docs/a.txt");
            ASSERT_TRUE(a);
            EXPECT_EQ(ImageFileBytes(*image, *a), "notes");
            continue;
        }
        EXPECT_FALSE(image);
        EXPECT_TRUE(error.starts_with("The disc image \"" + c.image.native() +
                                      "\" cannot be used: " + c.says))
            << error;
        EXPECT_TRUE(error.ends_with(").")) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
}

} // namespace
