#pragma once

// The folder disc/ holds the disc itself: its bounds, the one-pass listing, the root search, the
// access with its two kinds (folder and image), where the disc is and the mounted media.

#include "disc/DirectoryListing.h"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class DiscFileOpener;
class DiscImage;
struct CopySourceData;
struct ExtractProgress;
struct ResourceCache;

// Everything the launcher reads from its disc, by the native paths its procedures build below
// the disc folder (AppFolder). A disc is a folder of the file system, read as it always was, or
// a disc image, whose paths are the image file's path followed by '/' and the path inside the
// image: such a path names nothing on the file system, so no reading of it can reach past the
// image.
class DiscAccess {
public:
    virtual ~DiscAccess() = default;

    // The disc folder, ending with '/'.
    virtual const std::string& AppFolder() const = 0;
    // Whether the disc is an image (files must be extracted before another program opens them).
    virtual bool IsImage() const = 0;

    // The folder's files and sub-folders in one pass, as ListFolder gives them; symbolic links
    // that lead off the disc are left out. False with the reason when it cannot be read.
    virtual bool List(const std::filesystem::path& folder, FolderEntries& entries,
                      std::string& error) const = 0;
    // The directory-entry test (DirectoryEntryExists) on the disc.
    virtual bool Exists(const std::string& path) const = 0;
    // The path as it is on the disc: below the disc folder each component found exactly or else
    // without regard to letter case (ResolveDiscPath); other paths as they are.
    virtual std::string Find(const std::string& path) const = 0;
    // Whether the path names a file of the disc that could be read (a regular file; a link
    // counts as what it leads to), told from the disc's records without opening the file.
    virtual bool HoldsFile(const std::string& path) const;
    // At most maxBytes of a regular file (ReadRegularFile's checks). False with the reason.
    virtual bool Read(const std::string& path, std::size_t maxBytes, std::string& bytes,
                      std::string& error) const = 0;
    // Whether the path can be opened without a symbolic link leading off the disc.
    virtual bool StaysOnDisc(const std::string& path) const = 0;
    // A real path another program can open for `path` (with the files of its folder beside it
    // when withFolder is set, so that a page's links to its siblings work). For a folder disc
    // the path itself. Nullopt with the reason (one sentence) when there is none; for an image,
    // the extraction reports to `progress` and stops at its cancel, with the error left empty.
    virtual std::optional<std::filesystem::path>
    RealPath(const std::string& path, bool withFolder, std::string& error,
             ExtractProgress* progress = nullptr) const = 0;
    // For the copy: true with data set for a source this disc provides itself (a file in an
    // image); false with err 0 for a file of the file system; false with an errno value in err
    // when the source cannot be read.
    virtual bool OpenCopySource(const std::string& path, CopySourceData& data, int& err) const = 0;
    // The indices of `paths` (files below the disc folder, as Find gives them) in the order the
    // files lie on the disc, found without opening them: for a disc image the places of their
    // data (paths that name no file last), for a folder the order of their names (OrderOfNames).
    // The order given when the disc cannot tell.
    virtual std::vector<std::size_t> OrderOnDisc(const std::vector<std::string>& paths) const;
    // Reads at most maxBytes of each of those files in the order they lie on the disc and drops
    // the bytes, so that the system's cache holds what their next reads need (a disc image
    // keeps their blocks itself, as many as it keeps: DiscImage::ReadAhead); the files are still
    // read when they are loaded. It may wait as long as the disc does: meant for a thread of its
    // own. Nothing when the disc cannot do it.
    virtual void ReadAhead(const std::vector<std::string>& paths, std::size_t maxBytes) const;
    // Begins a pass of lookups that takes each folder of the disc as it is when first looked
    // into, for as long as the returned value is held: for start-up, which finds, tests and
    // reads a few dozen pictures of one folder that does not change meanwhile. On a folder disc,
    // Find, HoldsFile and Read then resolve each folder once (FolderLookups); their answers are
    // the same. Nothing to hold where the disc has no use for it.
    virtual std::shared_ptr<const void> BeginLookups() const { return nullptr; }
    // For the copy of files of the file system: an opener that checks each folder against the
    // disc's bounds once (DiscFileOpener), for one copy operation. Null for a disc image, whose
    // files are all provided by OpenCopySource.
    virtual std::shared_ptr<DiscFileOpener> NewFileOpener() const = 0;
};

// A folder of the file system as the disc; appFolder ends with '/'.
std::shared_ptr<const DiscAccess> FolderDiscAccess(std::string appFolder);

// A disc image as the disc: its disc folder is `innerFolder` inside the image ('/' between
// names, "" for the image's root). Files handed to other programs are extracted into `cache`.
std::shared_ptr<const DiscAccess> ImageDiscAccess(std::shared_ptr<const DiscImage> image,
                                                  const std::string& innerFolder,
                                                  const ResourceCache& cache);

// The disc folder path of an image's disc: the image's path, '/', the inner folder, '/'.
std::string ImageAppFolder(const std::filesystem::path& image, const std::string& innerFolder);
