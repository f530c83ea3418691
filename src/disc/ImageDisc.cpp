/*
 * Answers questions about paths inside a disc image by finding entry ids in the image's index, and
 * streams or extracts contents by id. Resolve turns a path typed in any letter case into the
 * disc's own spelling; the other methods look up the exact spelling, so a typed path goes through
 * Resolve first. ListAll and Exists leave hidden entries out, while ImageRootView shows them to
 * the configuration search.
 */
#include "disc/ImageDisc.h"

#include "system/ReadFolder.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// Both separators count and empty parts vanish: "a//b\c/" gives a, b, c, and "/" gives nothing.
// The parts are views into `path`, which must outlive them.
std::vector<std::string_view> Components(std::string_view path) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find_first_of("\\/", start);
        if (end == std::string_view::npos)
            end = path.size();
        if (end > start)
            parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

bool EndsWithSeparator(std::string_view path) {
    return !path.empty() && (path.back() == '/' || path.back() == '\\');
}

// Reads at most maxBytes of file entry `id`.
std::optional<std::string> ReadPrefix(const DiscImage& image, std::uint32_t id,
                                      std::size_t maxBytes, std::string& error) {
    std::string bytes;
    const bool whole = image.ReadFile(
        id,
        [&](const char* data, std::size_t size) {
            // `bytes` never grows past maxBytes, so the subtraction cannot wrap. With a limit of
            // 10 and chunks of 8, the first adds 8 and the second adds 2 and stops the read.
            bytes.append(data, std::min(size, maxBytes - bytes.size()));
            return bytes.size() < maxBytes;
        },
        error);
    // Stopping at the limit also ends the read before the whole file is delivered, so only an
    // error text marks a failure; otherwise the prefix is the result.
    if (!whole && !error.empty())
        return std::nullopt;
    return bytes;
}

} // namespace

ImageDisc::ImageDisc(std::shared_ptr<const DiscImage> image, ResourceCache cache,
                     std::string_view readNext)
    : image_(std::move(image)), cache_(std::move(cache)) {
    // The folder is looked up once, in any letter case. If none is given or it is not found,
    // readNext_ stays unset and Read skips the ReadAlong step.
    if (!readNext.empty())
        readNext_ = Exact(Resolve(readNext));
}

std::optional<std::uint32_t> ImageDisc::Exact(std::string_view path) const {
    return image_->Index().FindExact(path);
}

bool ImageDisc::ListAll(std::string_view folder, FolderEntries& entries, std::string& error) const {
    // Cleared first, so that a failed call leaves no earlier entries behind.
    entries = FolderEntries();
    const ImageIndex& index = image_->Index();
    const auto at = Exact(folder);
    if (!at || index.At(*at).kind != ImageEntryKind::Folder) {
        error = std::strerror(at ? ENOTDIR : ENOENT);
        return false;
    }
    const ImageChildren f = index.Children(*at);
    // A folder whose content was not read because the tree failed is an error, not an empty
    // folder.
    if (index.At(*at).unread && !image_->TreeError().empty()) {
        error = image_->TreeError();
        return false;
    }
    // A folder's children have consecutive ids, starting at `first`.
    for (std::uint32_t c = f.first; c < f.first + f.count; ++c) {
        const std::string_view name = index.Name(c);
        if (IsHiddenName(name) || index.At(c).hidden)
            continue;
        // A link is listed under its own name but among files or folders according to its target;
        // one that leads nowhere is left out.
        const auto to = index.Resolve(c);
        if (!to)
            continue;
        const ImageEntryKind kind = index.At(*to).kind;
        if (kind == ImageEntryKind::File)
            entries.files.Add(name);
        else if (kind == ImageEntryKind::Folder)
            entries.folders.Add(name);
    }
    entries.files.Sort();
    entries.folders.Sort();
    return true;
}

bool ImageDisc::Exists(std::string_view path) const {
    const std::vector<std::string_view> parts = Components(path);
    // Only the last part is tested for a hidden name, so a visible file in a hidden folder exists.
    // "." and ".." are exempt because they refer to folders.
    if (!parts.empty() && IsHiddenName(parts.back()) && parts.back() != "." && parts.back() != "..")
        return false;
    const auto at = Exact(path);
    if (!at || (!parts.empty() && image_->Index().At(*at).hidden))
        return false;
    // A trailing separator asks for a folder: "a.txt/" does not exist when a.txt is a file.
    return !EndsWithSeparator(path) || image_->Index().At(*at).kind == ImageEntryKind::Folder;
}

// Gives a path even when nothing is there: parts that are not found stay as typed. If the disc has
// "data" without "pics", "DATA\Pics\x.PNG" becomes "data/Pics/x.PNG".
std::string ImageDisc::Resolve(std::string_view path) const {
    const ImageIndex& index = image_->Index();
    std::string result;
    std::optional<std::uint32_t> at = ImageIndex::kRoot;
    for (const std::string_view part : Components(path)) {
        std::string_view name = part;
        if (at && part != "." && part != "..") {
            // The entry reached so far may be a link, so its target is searched, while the result
            // keeps the link's own name.
            const auto folder = index.Resolve(*at);
            const auto child = folder ? index.ChildIgnoringCase(*folder, part) : std::nullopt;
            if (child)
                name = index.Name(*child);
            at = child; // nothing below a missing entry can be found either
        } else if (at && part == "..") {
            // After a link, ".." means the parent of the link's target. Above the root the search
            // ends, and the remaining parts are copied as typed.
            const auto folder = index.Resolve(*at);
            at = folder && *folder != ImageIndex::kRoot
                     ? std::optional<std::uint32_t>(index.At(*folder).parent)
                     : std::nullopt;
        }
        if (!result.empty())
            result += '/';
        result += name;
    }
    // The trailing separator is kept, as '/', because Exists gives it a meaning.
    if (!result.empty() && EndsWithSeparator(path))
        result += '/';
    return result;
}

std::optional<std::string> ImageDisc::Read(std::string_view file, std::size_t maxBytes,
                                           std::string& error) const {
    const auto at = Exact(file);
    if (!at || image_->Index().At(*at).kind != ImageEntryKind::File) {
        error = std::strerror(at ? EISDIR : ENOENT);
        return std::nullopt;
    }
    // Must come before the read itself. Only files directly in the readNext_ folder are exempt;
    // one in a sub-folder of it has another parent and takes this step too.
    if (readNext_ && image_->Index().At(*at).parent != *readNext_)
        image_->ReadAlong(*readNext_, *at);
    return ReadPrefix(*image_, *at, maxBytes, error);
}

std::optional<std::filesystem::path> ImageDisc::RealPath(std::string_view path, std::string& error,
                                                         ExtractProgress* progress) const {
    const ImageIndex& index = image_->Index();
    const auto at = Exact(path);
    if (!at) {
        error = "The file cannot be found in the disc image.";
        return std::nullopt;
    }
    if (index.At(*at).kind == ImageEntryKind::Folder)
        // The image's root folder holds the whole disc: only its own files are extracted.
        return ExtractFolder(*image_, *at, *at != ImageIndex::kRoot, cache_, error, progress);
    // The entry the path names itself (a link is not followed at the end), so that the file is
    // opened under the name the user chose.
    const auto named = index.Find(path);
    // For a link "start" to "bin/run", `at` is run and `named` is start, so start is extracted. If
    // the two do not lead to the same entry, the resolved one is used.
    const std::uint32_t entry = named && index.Resolve(*named) == at ? *named : *at;
    return ExtractFile(*image_, entry, cache_, error, progress);
}

std::vector<DiscRootEntry> ImageRootView::List(const std::string& folder) const {
    std::vector<DiscRootEntry> entries;
    const ImageIndex& index = image_->Index();
    const auto at = index.FindExact(folder);
    if (!at || index.At(*at).kind != ImageEntryKind::Folder)
        return entries;
    const ImageChildren f = index.Children(*at);
    for (std::uint32_t c = f.first; c < f.first + f.count; ++c) {
        DiscRootEntry e;
        e.name = std::string(index.Name(c));
        e.isLink = index.At(c).kind == ImageEntryKind::Link;
        // isLink describes the entry itself, the other two its target. A link that cannot be
        // resolved is still listed, with both false.
        if (const auto to = index.Resolve(c)) {
            e.isFolder = index.At(*to).kind == ImageEntryKind::Folder;
            e.isFile = index.At(*to).kind == ImageEntryKind::File;
        }
        entries.push_back(std::move(e));
    }
    return entries;
}

std::optional<std::string> ImageRootView::Read(const std::string& file,
                                               std::size_t maxBytes) const {
    const auto at = image_->Index().FindExact(file);
    if (!at || image_->Index().At(*at).kind != ImageEntryKind::File)
        return std::nullopt;
    // A file split over several extents (4 GiB or more) can be read only by walking the whole
    // directory again; it is neither a configuration nor an autorun.inf.
    if (image_->Index().At(*at).data == ImageData::Sequential &&
        image_->Index().At(*at).size > 0xFFFFFFFFu)
        return std::nullopt;
    // The caller learns only that the read failed; the text is dropped.
    std::string error;
    return ReadPrefix(*image_, *at, maxBytes, error);
}
