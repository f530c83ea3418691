#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

// The directory tree of a disc image, read once and kept compact: one fixed record per entry,
// every name in one shared byte arena, and the children of a folder as one run of consecutive
// records sorted by their exact name bytes. Entry 0 is the image's root folder.
//
// An index may hold only a first part of the tree: folders marked unread have their children
// in the whole index, which is read when first needed (by Children, a lookup below such a
// folder, Size, or an id past this part) and keeps this part's ids. Both parts are read-only
// once made, so that an index may be read from several threads.

enum class ImageEntryKind : std::uint8_t { File, Folder, Link };

// How the bytes of a file can be read.
enum class ImageData : std::uint8_t {
    InPlace,    // contiguous in the image at dataOffset
    Sequential, // only through the image reader (split data)
    Zisofs,     // zisofs-compressed at dataOffset, expanded to `size` bytes
    Missing,    // the image does not hold all of it (its extents lie past the image's data or
                // are shorter than the file): a damaged file
};

struct ImageEntry {
    std::uint64_t dataOffset = 0; // files: where the bytes start in the image
    std::uint64_t size = 0;       // files: length in bytes
    std::int64_t mtime = 0;       // seconds since the epoch
    std::uint32_t name = 0;       // offset of the name in the arena
    std::uint32_t parent = 0;
    // Folders: children are [first, first + count). Links: the target text in the arena.
    std::uint32_t first = 0;
    std::uint32_t count = 0;
    std::uint16_t nameLength = 0;
    std::uint16_t mode = 0; // permission bits
    ImageEntryKind kind = ImageEntryKind::File;
    ImageData data = ImageData::InPlace;
    // Marked hidden in the image itself (UDF's hidden flag); names starting with '.' are
    // hidden whatever this says.
    bool hidden = false;
    // Folders of an index that holds a part of the tree: the children are not in this part.
    bool unread = false;
};

// The children of a folder: ids [first, first + count).
struct ImageChildren {
    std::uint32_t first = 0;
    std::uint32_t count = 0;
};

class ImageIndex {
public:
    static constexpr std::uint32_t kRoot = 0;

    // Entries of the whole tree.
    std::size_t Size() const { return whole_ ? whole_().Size() : entries_.size(); }
    // An unread folder's entry (in a part of the tree) has no children: Children gives them.
    const ImageEntry& At(std::uint32_t id) const {
        return id < entries_.size() ? entries_[id] : whole_().At(id);
    }
    // The children of a folder (none for other entries), read first when they are unread.
    ImageChildren Children(std::uint32_t folder) const;
    std::string_view Name(std::uint32_t id) const;
    std::string_view LinkTarget(std::uint32_t id) const;
    // The path of an entry from the root, components joined with '/'.
    std::string PathOf(std::uint32_t id) const;

    // The child of `folder` named exactly `name`.
    std::optional<std::uint32_t> Child(std::uint32_t folder, std::string_view name) const;
    // The child named `name`, or else the first child in byte order whose name equals it
    // without regard to letter case.
    std::optional<std::uint32_t> ChildIgnoringCase(std::uint32_t folder,
                                                   std::string_view name) const;
    // What a link leads to inside the image (following chains of links); the entry itself when
    // it is no link; nullopt for a link that leads nowhere or out of the image.
    std::optional<std::uint32_t> Resolve(std::uint32_t id) const;
    // Looks a Windows-style relative path up ('\' and '/' separate, empty components and "."
    // are skipped, ".." goes up but never above the root): each component exactly, else
    // without regard to letter case; links on the way are followed, the last one is not.
    std::optional<std::uint32_t> Find(std::string_view relative) const;
    // The entry at `relative` as the file system finds it: every component exact and every
    // link followed, the last one too; ".." never leads above the root.
    std::optional<std::uint32_t> FindExact(std::string_view relative) const;

    // Bytes held by the index (records and names, with the room reserved for them), with those
    // of the whole index when this holds a part of the tree (which reads the whole tree).
    std::size_t MemoryBytes() const;

    // Whether this index holds a part of the tree only (it has unread folders).
    bool Partial() const { return static_cast<bool>(whole_); }
    // Makes this index, which has unread folders, a part of the tree whose whole index `whole`
    // gives (it is called from any thread and must give the same index each time).
    void SetWhole(std::function<const ImageIndex&()> whole) { whole_ = std::move(whole); }
    // Lays the index of the whole tree `whole` out again so that its first entries are those of
    // `part` with the same ids (the children of the folders unread in `part` follow, breadth
    // first). False, with `whole` left as it is and the reason in `why`, when `part` is not a
    // part of that tree: an entry differs in name, kind, size, data, time, permissions, link
    // target or place, or the two hold other numbers of entries.
    static bool Extend(const ImageIndex& part, ImageIndex& whole, std::string* why = nullptr);
    // A copy of the part `part` whose unread folders are taken for empty: the whole tree when
    // what lies below them cannot be read.
    static ImageIndex WithoutUnread(const ImageIndex& part);

private:
    const ImageIndex& Whole() const { return whole_(); }
    friend class ImageIndexBuilder;
    friend class ImageIndexLayout;
    std::vector<ImageEntry> entries_;
    std::string arena_;
    std::function<const ImageIndex&()> whole_;
};

// Collects the entries of an image in any order (full paths with '/' between components; a
// folder may come after its contents, missing folders are made up) and lays the index out.
class ImageIndexBuilder {
public:
    ImageIndexBuilder();
    // The lookup of children refers to the builder itself.
    ImageIndexBuilder(const ImageIndexBuilder&) = delete;
    ImageIndexBuilder& operator=(const ImageIndexBuilder&) = delete;
    // Adds or completes the entry at `path`. Returns false for a path that names no entry
    // ("", ".", ".." components) or whose names are too long; such an entry is left out.
    bool Add(std::string_view path, const ImageEntry& attributes, std::string_view linkTarget = {});
    // The attributes of an entry added before, by path (for hard links).
    const ImageEntry* Get(std::string_view path) const;
    std::uint32_t Files() const { return files_; }
    ImageIndex Finish();

private:
    // An entry; its name (entry.nameLength bytes) and link target lie in names_.
    struct Node {
        ImageEntry entry;
        std::size_t nameAt = 0;
        std::size_t targetAt = 0;
        std::uint32_t targetLength = 0;
        std::vector<std::uint32_t> children;
    };
    // Every entry but the root, found by its parent and name.
    struct ChildKey {
        std::uint32_t parent;
        std::string_view name;
    };
    struct ChildHash {
        using is_transparent = void;
        const ImageIndexBuilder* builder;
        std::size_t operator()(const ChildKey& k) const {
            return std::hash<std::string_view>{}(k.name) * 31 + k.parent;
        }
        std::size_t operator()(std::uint32_t id) const { return (*this)(builder->KeyOf(id)); }
    };
    struct ChildEqual {
        using is_transparent = void;
        const ImageIndexBuilder* builder;
        static bool Same(const ChildKey& a, const ChildKey& b) {
            return a.parent == b.parent && a.name == b.name;
        }
        bool operator()(std::uint32_t a, std::uint32_t b) const { return a == b; }
        bool operator()(const ChildKey& a, std::uint32_t b) const {
            return Same(a, builder->KeyOf(b));
        }
        bool operator()(std::uint32_t a, const ChildKey& b) const {
            return Same(builder->KeyOf(a), b);
        }
    };
    std::string_view NameOf(std::uint32_t id) const;
    ChildKey KeyOf(std::uint32_t id) const { return {nodes_[id].entry.parent, NameOf(id)}; }
    std::optional<std::uint32_t> ChildOf(std::uint32_t parent, std::string_view name) const;
    // The entry at a clean path; with create, missing folders on the way are made up.
    std::optional<std::uint32_t> NodeFor(std::string_view path, bool create);
    std::optional<std::uint32_t> Lookup(std::string_view path) const;
    // The folder that holds the entry at `path`, made up when missing.
    std::optional<std::uint32_t> ParentFor(std::string_view path);
    std::uint32_t MakeNode(std::uint32_t parent, std::string_view name);
    void SortByName(std::vector<std::uint32_t>& children) const;
    std::vector<Node> nodes_;
    std::string names_;
    std::unordered_set<std::uint32_t, ChildHash, ChildEqual> byParentAndName_;
    // The folder of the entry added last: the reader gives a folder's entries one after another.
    std::string lastParentPath_;
    std::uint32_t lastParent_ = 0;
    std::uint32_t files_ = 0;
};

// Lays an index out in its final order as a tree is read folder by folder, breadth first: the
// children of each folder are given at once, for the folders in the order of their ids (the
// root first), so that no lookup of names is needed while the tree is read.
class ImageIndexLayout {
public:
    ImageIndexLayout();
    // One child of a folder; its name and link target lie in Children::text.
    struct Child {
        ImageEntry entry;
        std::uint32_t nameAt = 0;
        std::uint32_t nameLength = 0;
        std::uint32_t targetAt = 0;
        std::uint32_t targetLength = 0;
        std::uint64_t tag = 0; // the caller's own, left as it is
    };
    struct Children {
        std::vector<Child> list;
        std::string text;
        void Add(const ImageEntry& entry, std::string_view name, std::string_view target = {},
                 std::uint64_t tag = 0);
        void Clear() {
            list.clear();
            text.clear();
        }
    };
    // The id the next folder whose children are given must have.
    std::uint32_t NextFolder() const;
    // Gives the children of folder NextFolder() and returns the id of the first; they are
    // sorted here by their name bytes, in `children.list` too, so that list[i] gets id first + i.
    // Nullopt when two share a name or a name is empty, ".", "..", holds
    // '/' or is too long.
    std::optional<std::uint32_t> SetChildren(Children& children);
    std::size_t Size() const { return index_.entries_.size(); }
    ImageIndex Finish();

private:
    ImageIndex index_;
    std::vector<std::uint32_t> folders_; // folder ids in id order
    std::size_t nextFolder_ = 0;
};
