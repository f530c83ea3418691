// ReadUdfTree of UdfReader.h: the walk of a UDF image's folders that builds its index.

#include "image/UdfReader.h"

#include "image/ImageBlocks.h"
#include "image/ImageIndex.h"
#include "image/UdfEntryPieces.h"
#include "image/UdfIdentifiers.h"
#include "image/UdfLibrary.h"
#include "image/UdfStructures.h"
#include "image/UdfVolume.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

using namespace udf;

namespace {

// Folders deeper than this are a damaged tree; no disc nests its folders so deep.
constexpr int kMaxDepth = 256;

// A folder to read, in the order of the ids that the layout gives.
struct PendingFolder {
    std::uint32_t id = 0;
    int depth = 0;
    bool unread = false; // left for the reading of the whole tree
    // Its id in the part of the tree read before, when it was read there.
    std::optional<std::uint32_t> partId;
    std::string path;
    FolderSource source;
};

// The tree read folder by folder, breadth first, into the layout of the index. Of each folder,
// the file identifiers are read first, then the file entries of all its children together in
// the order they lie in the image: they usually lie side by side, so that many of them come
// with one read, and each is parsed where it was read. What does not lie where the identifier
// says (another partition, a partition mapped in pieces) is read through libudfread.
class TreeReader {
public:
    TreeReader(const ImageBlocks& image, std::size_t maxEntries, std::uint64_t deferAbove,
               const ImageIndex* part)
        : image_(image), fileSize_(image.FileSize()), maxEntries_(maxEntries),
          deferAbove_(deferAbove), part_(part) {}

    bool Read(ImageIndex& index, bool& tooMany, std::string& why) {
        auto volume = OpenVolume(image_, true, why);
        if (!volume)
            return false;
        volume_ = std::move(*volume);
        Input& in = *volume_.input;
        // From the blocks read to open the volume: the physical partition's start, the root's
        // place in the file set descriptor, and the root folder (its entry follows the file set
        // descriptor).
        std::optional<std::size_t> fileSet;
        std::uint32_t rootIcb = 0;
        for (std::size_t i = 0; i < in.captured.size(); ++i) {
            const auto* p = reinterpret_cast<const unsigned char*>(in.captured[i].second.data());
            const int tag = TagId(p, in.captured[i].second.size());
            if (tag == kTagPartition && !partitionStart_)
                partitionStart_ = U32(p + 188);
            if (tag == kTagFileSet) {
                fileSet = i;
                rootIcb = U32(p + 404);
                icbPartition_ = U16(p + 408);
            }
        }
        std::optional<std::string> data;
        if (fileSet)
            data = FolderData(in.captured, *fileSet + 1);
        if (!fileSet || !partitionStart_ || *fileSet + 1 >= in.captured.size() || !data) {
            why = "its UDF root folder cannot be read";
            return false;
        }
        const std::uint32_t rootLba = in.captured[*fileSet + 1].first;
        icbBase_ = static_cast<std::int64_t>(rootLba) - rootIcb;
        PendingFolder root;
        root.id = ImageIndex::kRoot;
        root.source.entryBlock = rootLba;
        root.source.data = std::move(data);
        if (part_ && !part_->At(ImageIndex::kRoot).unread)
            root.partId = ImageIndex::kRoot;
        pending_.push_back(std::move(root));
        bool ok = true;
        while (ok && !pending_.empty()) {
            PendingFolder folder = std::move(pending_.front());
            pending_.pop_front();
            ok = ReadFolder(folder);
        }
        tooMany = tooMany_;
        why = why_;
        if (ok)
            index = layout_.Finish();
        return ok;
    }

private:
    bool Fail(const std::string& why) {
        why_ = why;
        return false;
    }

    std::string_view NameOfChild(std::size_t child) const {
        const ImageIndexLayout::Child& c = children_.list[child];
        return std::string_view(children_.text).substr(c.nameAt, c.nameLength);
    }
    std::string ChildPath(const std::string& folder, std::size_t child) const {
        const std::string_view name = NameOfChild(child);
        return folder.empty() ? std::string(name) : folder + "/" + std::string(name);
    }

    bool ReadFolder(PendingFolder& folder) {
        children_.Clear();
        idents_.clear();
        sources_.clear();
        if (folder.id != layout_.NextFolder())
            return Fail("its folders cannot be laid out");
        if (folder.unread) {
            // Left for the whole tree's reading; the folder holds nothing in this part.
            layout_.SetChildren(children_);
            return true;
        }
        if (folder.depth > kMaxDepth)
            return Fail("its folders nest deeper than " + std::to_string(kMaxDepth) + " levels");
        const bool root = folder.id == ImageIndex::kRoot;
        const std::string cannot = root ? "its UDF root folder cannot be read"
                                        : "the folder \"" + folder.path + "\" cannot be read";
        if (!folders_.insert(folder.source.entryBlock).second)
            return Fail("its folders form a loop at \"" + folder.path + "\"");
        const bool throughLibrary = folder.source.data.has_value();
        bool listed = ListFolderAt(folder.source);
        if (!listed && !tooMany_ && !throughLibrary) {
            // Not a folder's data where the entry says: read as the library reads it.
            const std::size_t slash = folder.path.rfind('/');
            const std::string parent =
                slash == std::string::npos ? std::string() : folder.path.substr(0, slash);
            FolderSource viaLibrary;
            listed = LibraryFolder(parent, folder.path.substr(slash + 1), viaLibrary) &&
                     ListFolderAt(viaLibrary);
        }
        if (tooMany_)
            return false;
        if (!listed)
            return Fail(cannot);
        if (!ReadEntries(folder.path, folder.partId))
            return false;
        // Left out: what is no file nor folder, and a name given twice (its first entry
        // stays).
        auto& list = children_.list;
        list.erase(
            std::remove_if(list.begin(), list.end(),
                           [&](const ImageIndexLayout::Child& c) { return idents_[c.tag].drop; }),
            list.end());
        const std::string_view text = children_.text;
        const auto nameOf = [&](const ImageIndexLayout::Child& c) {
            return text.substr(c.nameAt, c.nameLength);
        };
        const auto byName = [&](const ImageIndexLayout::Child& a,
                                const ImageIndexLayout::Child& b) { return nameOf(a) < nameOf(b); };
        if (!std::is_sorted(list.begin(), list.end(), byName))
            std::stable_sort(list.begin(), list.end(), byName);
        list.erase(
            std::unique(list.begin(), list.end(),
                        [&](const ImageIndexLayout::Child& a, const ImageIndexLayout::Child& b) {
                            return nameOf(a) == nameOf(b);
                        }),
            list.end());
        const auto first = layout_.SetChildren(children_);
        if (!first)
            return Fail(cannot);
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (list[i].entry.kind != ImageEntryKind::Folder)
                continue;
            PendingFolder sub;
            sub.id = static_cast<std::uint32_t>(*first + i);
            sub.depth = folder.depth + 1;
            sub.unread = list[i].entry.unread;
            sub.path = folder.path.empty() ? std::string(nameOf(list[i]))
                                           : folder.path + "/" + std::string(nameOf(list[i]));
            const Identifier& ident = idents_[list[i].tag];
            sub.source = std::move(sources_[ident.source]);
            if (ident.inPart && !part_->At(ident.partId).unread)
                sub.partId = ident.partId;
            pending_.push_back(std::move(sub));
        }
        return true;
    }

    // Lists the children of a folder from its data, where its entry (read before) says it
    // lies, handed to the listing in the pieces that the image's blocks give: false when the
    // data is no folder's, or is held in a way left to the library, or lies past the image's
    // data.
    bool ListFolderAt(const FolderSource& source) {
        const auto all = [&](std::string_view data) {
            identifiers_.Begin(data.size());
            return identifiers_.List(data) && EndListing();
        };
        if (source.data)
            return all(*source.data);
        if (source.adType == 3)
            return all(std::string_view(source.ads)
                           .substr(0, std::min<std::uint64_t>(source.size, source.ads.size())));
        if (source.adType > 1 || source.size > std::uint64_t{kStepBlocks} * kBlock)
            return false;
        identifiers_.Begin(source.size);
        const std::size_t step = source.adType == 0 ? 8 : 16;
        std::uint64_t listed = 0;
        std::string error;
        for (std::size_t at = 0; at + step <= source.ads.size() && listed < source.size;
             at += step) {
            const auto* p = reinterpret_cast<const unsigned char*>(source.ads.data() + at);
            const std::uint32_t length = U32(p) & 0x3FFFFFFF;
            if (length == 0)
                break;
            if ((U32(p) >> 30) != 0 || (step == 16 && U16(p + 8) != icbPartition_))
                return false;
            const std::int64_t lba = icbBase_ + U32(p + 4);
            const std::uint64_t take = std::min<std::uint64_t>(length, source.size - listed);
            if (lba < 0)
                return false;
            const std::uint64_t from = static_cast<std::uint64_t>(lba) * kBlock;
            if (from > fileSize_ || take > fileSize_ - from ||
                !image_.Stream(
                    from, take,
                    [&](const char* bytes, std::size_t size) {
                        return identifiers_.List(std::string_view(bytes, size));
                    },
                    error))
                return false;
            listed += take;
        }
        return listed == source.size && EndListing();
    }

    // A folder read through the library, by its name in the folder at `parent`: its entry and
    // data. False when the library cannot read it (why_ then unset).
    bool LibraryFolder(const std::string& parent, const std::string& name, FolderSource& source) {
        UDFDIR* dir = Dir(parent);
        if (!dir)
            return false;
        Input& in = *volume_.input;
        in.Begin(true);
        const DirPtr sub(volume_.lib->opendir_at(dir, name.c_str()), DirCloser{volume_.lib});
        in.capture = false;
        if (!sub)
            return false;
        source.data = FolderData(in.captured, 0);
        if (!source.data)
            return false;
        source.entryBlock = in.captured.front().first;
        return true;
    }

    // Ends the listing of a folder's identifiers: false when one is cut short, or when the
    // image holds more entries than allowed (tooMany_ then set).
    bool EndListing() {
        if (!identifiers_.End())
            return false;
        entries_ += idents_.size();
        if (entries_ > maxEntries_) {
            tooMany_ = true;
            return false;
        }
        return true;
    }

    // The file entries of the folder's children: those where their identifiers say read in
    // the order of the image, many side by side with one read; the others, and those not
    // found there, through the library.
    // The files of a folder read in the part of the tree given before (partId) are taken from
    // there: only their entries give what is taken, and the part was read from the same image.
    bool ReadEntries(const std::string& path, std::optional<std::uint32_t> partId) {
        wanted_.clear();
        wanted_.reserve(idents_.size());
        std::vector<std::uint32_t> library;
        const std::uint64_t sectors = fileSize_ / kBlock;
        for (std::uint32_t i = 0; i < idents_.size(); ++i) {
            if (partId && TakeFromPart(i, *partId))
                continue;
            const std::int64_t sector = icbBase_ + idents_[i].icb;
            if (idents_[i].partition == icbPartition_ && sector >= 0 &&
                static_cast<std::uint64_t>(sector) < sectors)
                wanted_.push_back({static_cast<std::uint64_t>(sector), i});
            else
                library.push_back(i);
        }
        const auto bySector = [](const Wanted& a, const Wanted& b) { return a.sector < b.sector; };
        if (!std::is_sorted(wanted_.begin(), wanted_.end(), bySector))
            std::stable_sort(wanted_.begin(), wanted_.end(), bySector);
        CutIntoPieces(wanted_, pieces_);
        TakePieces(image_, wanted_, pieces_,
                   [this, &path](std::uint32_t child, std::string_view block, std::uint64_t sector,
                                 EntryPiece& piece) {
                       return TakeEntry(child, block, path, sector, piece);
                   });
        // In the order of the image: the first damaged entry is named, and what the pieces
        // could not take goes to the library in that order.
        for (EntryPiece& piece : pieces_) {
            if (!piece.why.empty())
                return Fail(piece.why);
            library.insert(library.end(), piece.library.begin(), piece.library.end());
            for (auto& [child, source] : piece.folders) {
                idents_[child].source = static_cast<std::uint32_t>(sources_.size());
                sources_.push_back(std::move(source));
            }
        }
        for (const std::uint32_t child : library)
            if (!EntryThroughLibrary(child, path))
                return false;
        return true;
    }

    // Takes what child `child` has in the part's folder `partId`: the attributes of a file,
    // whose entry then is not read again; a folder's place there (its entry is read).
    bool TakeFromPart(std::uint32_t child, std::uint32_t partId) {
        const auto id = part_->Child(partId, NameOfChild(child));
        if (!id)
            return false;
        ImageEntry& e = children_.list[child].entry;
        const ImageEntry& was = part_->At(*id);
        if (e.kind != was.kind)
            return false;
        if (e.kind == ImageEntryKind::Folder) {
            idents_[child].inPart = true;
            idents_[child].partId = *id;
            return false;
        }
        e.size = was.size;
        e.mtime = was.mtime;
        e.mode = was.mode;
        e.data = was.data;
        e.dataOffset = was.dataOffset;
        return true;
    }

    // Takes child `child`'s file entry `block`, read in place at `sector`, for `piece`:
    // false with the piece's why set when it is damaged, false with why empty for a block that
    // holds no entry of the child's (it lies elsewhere), or a folder's entry left to the
    // library. Called by the pieces' threads: touches only the piece and the child's entry.
    bool TakeEntry(std::uint32_t child, std::string_view block, const std::string& path,
                   std::uint64_t sector, EntryPiece& piece) {
        const auto* p = reinterpret_cast<const unsigned char*>(block.data());
        const int tag = TagId(p, kBlock);
        if ((tag != kTagFileEntry && tag != kTagExtendedFileEntry) ||
            U32(p + 12) != idents_[child].icb)
            return false;
        ImageEntry& e = children_.list[child].entry;
        const auto fe = ParseFileEntry(block);
        if (e.kind == ImageEntryKind::Folder) {
            if (!fe || fe->type != 4)
                return false;
            FolderSource source;
            source.entryBlock = sector;
            source.size = fe->size;
            source.adType = fe->adType;
            source.ads = fe->ads;
            e.mtime = fe->mtime;
            e.mode = fe->mode;
            // A large folder is left unread.
            e.unread = deferAbove_ != UINT64_MAX && fe->size > deferAbove_;
            piece.folders.emplace_back(child, std::move(source));
            return true;
        }
        if (!fe) {
            piece.why = "the entry of \"" + ChildPath(path, child) + "\" is damaged";
            return false;
        }
        return TakeFile(child, *fe, path, piece.why);
    }

    // Takes the attributes of file `child` from its entry: false with `why` when the entry
    // is damaged.
    bool TakeFile(std::uint32_t child, const FileEntry& fe, const std::string& path,
                  std::string& why) {
        if (fe.type != kTypeRegular && fe.type != kTypeUnspecified) {
            idents_[child].drop = true; // links, devices and pipes have no place on a disc
            return true;
        }
        ImageEntry& e = children_.list[child].entry;
        e.size = fe.size;
        e.mtime = fe.mtime;
        e.mode = fe.mode;
        const auto at =
            fe.size == 0 ? std::optional<std::uint64_t>(0) : ContiguousData(fe, partitionStart_);
        if (at) {
            e.data = ImageData::InPlace;
            e.dataOffset = *at;
            if (*at > fileSize_ || fe.size > fileSize_ - *at) {
                why = "the data of \"" + ChildPath(path, child) + "\" lies past the end";
                return false;
            }
        } else {
            // Data the image does not hold is the file's damage, never zeros.
            e.data = DataHeld(fe, partitionStart_, fileSize_) == Held::No ? ImageData::Missing
                                                                          : ImageData::Sequential;
        }
        return true;
    }

    // A child's file entry read through the library, by its name in the folder at `path`.
    bool EntryThroughLibrary(std::uint32_t child, const std::string& path) {
        const std::string name(NameOfChild(child));
        ImageEntry& e = children_.list[child].entry;
        UDFDIR* dir = Dir(path);
        if (e.kind == ImageEntryKind::Folder) {
            FolderSource source;
            if (!dir || !LibraryFolder(path, name, source))
                return Fail("the folder \"" + ChildPath(path, child) + "\" cannot be read");
            const auto fe = ParseFileEntry(
                volume_.input->captured.front().second); // FolderData parsed it before
            e.mtime = fe->mtime;
            e.mode = fe->mode;
            idents_[child].source = static_cast<std::uint32_t>(sources_.size());
            sources_.push_back(std::move(source));
            return true;
        }
        const std::string cannot = "the entry of \"" + ChildPath(path, child) + "\" cannot be read";
        if (!dir)
            return Fail(cannot);
        Input& in = *volume_.input;
        in.Begin(true);
        const FilePtr file(volume_.lib->file_openat(dir, name.c_str()), FileCloser{volume_.lib});
        in.capture = false;
        if (!file || in.captured.empty())
            return Fail(cannot);
        const auto fe = ParseFileEntry(in.captured.front().second);
        if (!fe)
            return Fail("the entry of \"" + ChildPath(path, child) + "\" is damaged");
        return TakeFile(child, *fe, path, why_);
    }

    // The library's handle of the folder at `path` (the last one opened is kept).
    UDFDIR* Dir(const std::string& path) {
        if (dir_ && dirPath_ == path)
            return dir_.get();
        dir_.reset();
        volume_.input->Begin(false);
        dir_ = DirPtr(volume_.lib->opendir(volume_.udf.get(), ("/" + path).c_str()),
                      DirCloser{volume_.lib});
        dirPath_ = path;
        return dir_.get();
    }

    const ImageBlocks& image_;
    std::uint64_t fileSize_;
    std::size_t maxEntries_;
    std::uint64_t deferAbove_;
    const ImageIndex* part_;
    Volume volume_;
    DirPtr dir_{nullptr, DirCloser{}};
    std::string dirPath_;
    std::uint64_t partitionStart_ = 0;
    std::int64_t icbBase_ = 0;
    std::uint16_t icbPartition_ = 0;
    ImageIndexLayout layout_;
    std::deque<PendingFolder> pending_;
    // Of the folder being read: its children, their identifiers (and the listing of them), the
    // sources of its folders, the entries wanted from the image.
    ImageIndexLayout::Children children_;
    std::vector<Identifier> idents_;
    IdentifierListing identifiers_{children_, idents_};
    std::vector<FolderSource> sources_;
    std::vector<Wanted> wanted_;
    std::vector<EntryPiece> pieces_;
    std::unordered_set<std::uint64_t> folders_; // the file entries of the folders read
    std::size_t entries_ = 0;
    bool tooMany_ = false;
    std::string why_;
};

} // namespace

bool ReadUdfTree(const ImageBlocks& image, ImageIndex& index, std::size_t maxEntries, bool& tooMany,
                 std::string& why, std::uint64_t deferAbove, const ImageIndex* part) {
    tooMany = false;
    TreeReader reader(image, maxEntries, deferAbove, part);
    return reader.Read(index, tooMany, why);
}
