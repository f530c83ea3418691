/*
 * Makes disc images for tests by running external programs, then reads them back through DiscImage
 * as plain strings and maps that a test can compare. MakeIso and MakeUdf both go through
 * RunProgram and fail with ASSERT macros, which return only from the helper itself, so a caller
 * that cannot go on without the image has to check for a fatal failure. ImageListing and
 * FolderListing build maps of the same shape, so an image can be compared directly with the folder
 * it was made from.
 */
#include "support/ImageFixture.h"

#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

extern char** environ;

bool RunProgram(const std::vector<std::string>& argv) {
    // The pointers borrow the strings of argv, which outlive the spawn; the list has to end with a
    // null pointer.
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // These opens happen in the child only, so the test's own output stays as it is.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns its error number directly instead of setting errno.
    if (rc != 0)
        return false;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return false;
    // A program ended by a signal has no exit status and counts as a failure too.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void MakeIso(const std::filesystem::path& tree, const std::filesystem::path& iso,
             const std::vector<std::string>& settings, const std::vector<std::string>& after) {
    std::filesystem::remove(iso); // xorriso would add to an existing image
    std::vector<std::string> argv = {"xorriso", "-report_about", "FAILURE"};
    // xorriso carries out its arguments in order: settings come before the output device and
    // mapping, `after` acts on the mapped tree, and the commit comes last to write it all.
    argv.insert(argv.end(), settings.begin(), settings.end());
    argv.insert(argv.end(), {"-outdev", iso.native(), "-map", tree.native(), "/"});
    argv.insert(argv.end(), after.begin(), after.end());
    argv.push_back("-commit");
    ASSERT_TRUE(RunProgram(argv)) << "xorriso could not make " << iso;
}

void MakeUdf(const std::filesystem::path& tree, const std::filesystem::path& image, bool pure) {
    std::filesystem::remove(image);
    ASSERT_TRUE(RunProgram({"genisoimage", "-quiet", "-udf", "-o", image.native(), tree.native()}))
        << "genisoimage could not make " << image;
    if (!pure)
        return;
    // Opening for both reading and writing keeps the existing contents; only sectors 16 to 23 are
    // replaced below.
    std::fstream f(image, std::ios::in | std::ios::out | std::ios::binary);
    std::string sectors(8 * 2048, '\0');
    f.seekg(16 * 2048);
    ASSERT_TRUE(f.read(sectors.data(), static_cast<std::streamsize>(sectors.size())));
    // Checked before anything is written, so an image without the sequence in these sectors is
    // left untouched.
    ASSERT_NE(sectors.find("BEA01"), std::string::npos) << "no UDF volume in " << image;
    std::string vrs(sectors.size(), '\0');
    const char* ids[] = {"BEA01", "NSR02", "TEA01"};
    for (int i = 0; i < 3; ++i) {
        // Each descriptor starts a 2048-byte sector with a zero type byte, then the identifier.
        // For i = 1, NSR02 fills bytes 2049 to 2053 and the version is byte 2054. The five sectors
        // after the third stay zero, which wipes the old descriptors there.
        vrs.replace(i * 2048 + 1, 5, ids[i]);
        vrs[i * 2048 + 6] = 1; // structure version
    }
    // A file stream needs a seek between reading and writing, and the read has moved the position.
    f.seekp(16 * 2048);
    ASSERT_TRUE(f.write(vrs.data(), static_cast<std::streamsize>(vrs.size())));
}

std::unique_ptr<DiscImage> OpenImage(const std::filesystem::path& iso) {
    std::string error;
    auto image = DiscImage::Open(iso, error);
    // Not fatal: after a failure the caller still receives the null pointer.
    EXPECT_TRUE(image) << error;
    return image;
}

std::string ImageFileBytes(const DiscImage& image, std::uint32_t id) {
    std::string bytes, error;
    const bool ok = image.ReadFile(
        id,
        [&](const char* data, std::size_t size) {
            bytes.append(data, size);
            return true;
        },
        error);
    // When the read fails, the bytes gathered until then are still returned.
    EXPECT_TRUE(ok) << error;
    return bytes;
}

std::map<std::string, char> ImageListing(const DiscImage& image, std::uint32_t folder) {
    const ImageIndex& index = image.Index();
    std::map<std::string, char> names;
    const ImageChildren f = index.Children(folder);
    // Children occupy consecutive ids: first 5 and count 3 visits 5, 6 and 7. The name comes from
    // the child itself, the kind from the entry it resolves to.
    for (std::uint32_t c = f.first; c < f.first + f.count; ++c) {
        const auto to = index.Resolve(c);
        if (to)
            names[std::string(index.Name(c))] =
                index.At(*to).kind == ImageEntryKind::Folder ? 'd' : 'f';
    }
    return names;
}

std::map<std::string, char> FolderListing(const std::filesystem::path& folder) {
    std::map<std::string, char> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        std::error_code ec;
        // exists follows links, so a dangling one is skipped; the error code overload reports
        // trouble without throwing.
        if (!std::filesystem::exists(e.path(), ec))
            continue;
        names[e.path().filename().native()] = std::filesystem::is_directory(e.path()) ? 'd' : 'f';
    }
    return names;
}

void ExpectSameEntry(const ImageIndex& got, std::uint32_t g, const ImageIndex& want,
                     std::uint32_t w) {
    const ImageEntry& x = got.At(g);
    const ImageEntry& y = want.At(w);
    EXPECT_EQ(got.Name(g), want.Name(w));
    EXPECT_EQ(x.kind, y.kind);
    EXPECT_EQ(x.mtime, y.mtime);
    EXPECT_EQ(x.mode, y.mode);
    EXPECT_EQ(x.hidden, y.hidden);
    EXPECT_EQ(got.LinkTarget(g), want.LinkTarget(w));
    if (y.kind == ImageEntryKind::File) {
        EXPECT_EQ(x.size, y.size);
        // An index made by the library knows a compressed file only when its expanded size
        // would not fit the image; the image layer's own readers know it from its entry.
        const auto kept = [](ImageData d) {
            return d == ImageData::Zisofs ? ImageData::InPlace : d;
        };
        // With Zisofs on either side, Zisofs and InPlace count as equal, while any other kind of
        // data still differs.
        if (x.data == ImageData::Zisofs || y.data == ImageData::Zisofs)
            EXPECT_EQ(kept(x.data), kept(y.data));
        else
            EXPECT_EQ(x.data, y.data);
        // For an empty file the offsets may differ.
        if (y.size > 0) {
            EXPECT_EQ(x.dataOffset, y.dataOffset);
        }
    }
}
