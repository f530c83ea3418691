/*
 * Keeps a disc image's directory tree as flat arrays: entries in one vector, names and link
 * targets in one string, and the children of a folder as a sorted run of consecutive ids. Lookups
 * walk that tree by path, with or without case, and follow links only inside it. Two producers
 * build it: one takes whole paths in arbitrary order and lays them out at the end, the other takes
 * the children of one folder at a time, in breadth-first order. An index may cover just part of
 * the tree; Extend renumbers the whole tree so that ids already given out keep their meaning.
 */
#include "image/ImageIndex.h"

#include "system/CaseFold.h"

#include <algorithm>
#include <limits>

namespace {

// Links followed at most on one lookup, as the kernel limits symbolic-link chains.
constexpr int kMaxLinkHops = 40;

// Empty parts are dropped, so "/a//b/" split at "/" gives "a" and "b". The views point into
// `text`, which must outlive them.
std::vector<std::string_view> Split(std::string_view text, std::string_view separators) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find_first_of(separators, start);
        if (end == std::string_view::npos)
            end = text.size();
        if (end > start)
            parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

} // namespace

// An id past this index's own entries was given out by the whole tree, so the whole tree answers.
// The view points into that index's arena and holds only as long as the arena is unchanged.
std::string_view ImageIndex::Name(std::uint32_t id) const {
    if (id >= entries_.size())
        return Whole().Name(id);
    const ImageEntry& e = entries_[id];
    return std::string_view(arena_).substr(e.name, e.nameLength);
}

std::string_view ImageIndex::LinkTarget(std::uint32_t id) const {
    if (id >= entries_.size())
        return Whole().LinkTarget(id);
    // For a link, first and count are the offset and length of its target in the arena; for a
    // folder they are a run of child ids. The kind must therefore be checked before either is
    // used.
    const ImageEntry& e = entries_[id];
    if (e.kind != ImageEntryKind::Link)
        return {};
    return std::string_view(arena_).substr(e.first, e.count);
}

// Climbs the parents up to the root, then joins the names in reverse: x in folder a gives "a/x".
// The root itself gives an empty string.
std::string ImageIndex::PathOf(std::uint32_t id) const {
    std::vector<std::string_view> names;
    for (std::uint32_t at = id; at != kRoot; at = At(at).parent)
        names.push_back(Name(at));
    std::string path;
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        if (!path.empty())
            path += '/';
        path += *it;
    }
    return path;
}

ImageChildren ImageIndex::Children(std::uint32_t folder) const {
    const ImageEntry& f = At(folder);
    if (f.kind != ImageEntryKind::Folder)
        return {};
    // The children of an unread folder have ids only in the whole tree. Its own first and count
    // are not to be used here.
    if (f.unread)
        return Whole().Children(folder);
    return {f.first, f.count};
}

std::optional<std::uint32_t> ImageIndex::Child(std::uint32_t folder, std::string_view name) const {
    const ImageEntry& f = At(folder);
    if (f.kind != ImageEntryKind::Folder)
        return std::nullopt;
    if (f.unread)
        return Whole().Child(folder, name);
    // Binary search for the first child whose name is not less than `name`. It relies on the
    // children being sorted by name bytes, so "B" comes before "a". With first 5 and count 4 the
    // range is [5, 9) and the first probe is 7.
    std::uint32_t lo = f.first;
    std::uint32_t hi = f.first + f.count;
    while (lo < hi) {
        const std::uint32_t mid = lo + (hi - lo) / 2;
        if (Name(mid) < name)
            lo = mid + 1;
        else
            hi = mid;
    }
    // The search stops at the next greater name, or at the end of the run, when the name is
    // absent, so both must be ruled out.
    if (lo < f.first + f.count && Name(lo) == name)
        return lo;
    return std::nullopt;
}

std::optional<std::uint32_t> ImageIndex::ChildIgnoringCase(std::uint32_t folder,
                                                           std::string_view name) const {
    // The exact name wins, at the price of a binary search. Otherwise all the children are
    // scanned, and among names that fold alike the first in byte order is returned.
    if (const auto exact = Child(folder, name))
        return exact;
    const ImageChildren f = Children(folder);
    const std::string wanted = CaseFold(name);
    for (std::uint32_t c = f.first; c < f.first + f.count; ++c)
        if (CaseFold(Name(c)) == wanted)
            return c;
    return std::nullopt;
}

namespace {

// Follows links from `id` with a shared budget of hops; nullopt when the chain leads nowhere,
// out of the image, or runs too long.
std::optional<std::uint32_t> ResolveWithin(const ImageIndex& index, std::uint32_t id, int& hops) {
    // Each round replaces `id` by what its target names and goes on while that is a link too. A
    // link to itself or a ring of links ends when the hops run out.
    while (index.At(id).kind == ImageEntryKind::Link) {
        if (++hops > kMaxLinkHops)
            return std::nullopt;
        const std::string_view target = index.LinkTarget(id);
        if (target.empty() || target.front() == '/')
            return std::nullopt; // an absolute target names something off the disc
        // A relative target starts from the folder that holds the link. For a link in folder x
        // with target "../b/c", `at` goes from x to the root, then to b, and `next` ends as c.
        std::uint32_t at = index.At(id).parent;
        const std::vector<std::string_view> parts = Split(target, "/");
        std::optional<std::uint32_t> next = at;
        for (std::size_t i = 0; i < parts.size(); ++i) {
            const std::string_view part = parts[i];
            if (part == ".")
                continue;
            if (part == "..") {
                // A target that climbs above the root would leave the image, so it is refused
                // instead of staying at the root.
                if (at == ImageIndex::kRoot)
                    return std::nullopt;
                at = index.At(at).parent;
                next = at;
                continue;
            }
            const auto child = index.Child(at, part);
            if (!child)
                return std::nullopt;
            // The last part is taken as it is, link or not: the outer loop resolves it, and unlike
            // the parts before it, it need not be a folder.
            if (i + 1 == parts.size()) {
                next = child;
                break;
            }
            // A link in the middle of a target is resolved by recursion. Passing on the same
            // `hops` bounds the total work and the depth, since a nested call that meets a link
            // uses up a hop.
            const auto folder = ResolveWithin(index, *child, hops);
            if (!folder || index.At(*folder).kind != ImageEntryKind::Folder)
                return std::nullopt;
            at = *folder;
            next = at;
        }
        id = *next;
    }
    return id;
}

} // namespace

// An entry that is not a link resolves to itself. Every call starts with a fresh budget of hops.
std::optional<std::uint32_t> ImageIndex::Resolve(std::uint32_t id) const {
    int hops = 0;
    return ResolveWithin(*this, id, hops);
}

// Matches case exactly and resolves links after each part, the last included, so the result is
// never a link. An empty path gives the root.
std::optional<std::uint32_t> ImageIndex::FindExact(std::string_view relative) const {
    std::optional<std::uint32_t> at = ImageIndex::kRoot;
    std::size_t start = 0;
    while (start <= relative.size()) {
        std::size_t end = relative.find_first_of("\\/", start);
        if (end == std::string_view::npos)
            end = relative.size();
        const std::string_view part = relative.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == ".")
            continue;
        if (At(*at).kind != ImageEntryKind::Folder)
            return std::nullopt;
        // `at` is already resolved here, so ".." after a link to a folder leads to the parent of
        // the folder it points to, not to the folder holding the link.
        at = part == ".." ? At(*at).parent : Child(*at, part);
        if (!at)
            return std::nullopt;
        at = Resolve(*at);
        if (!at)
            return std::nullopt;
    }
    return at;
}

// Unlike FindExact, this ignores case where no exact name exists and resolves a part only when
// another one follows. A path that ends in a link therefore returns the link itself.
std::optional<std::uint32_t> ImageIndex::Find(std::string_view relative) const {
    std::uint32_t at = kRoot;
    for (const std::string_view part : Split(relative, "\\/")) {
        if (part == ".")
            continue;
        const auto folder = Resolve(at);
        if (!folder || At(*folder).kind != ImageEntryKind::Folder)
            return std::nullopt;
        if (part == "..") {
            at = At(*folder).parent;
            continue;
        }
        const auto child = ChildIgnoringCase(*folder, part);
        if (!child)
            return std::nullopt;
        at = *child;
    }
    return at;
}

// Counts capacity, not size, since that is what is allocated, and adds the whole tree once it is
// attached.
std::size_t ImageIndex::MemoryBytes() const {
    return entries_.capacity() * sizeof(ImageEntry) + arena_.capacity() +
           (whole_ ? Whole().MemoryBytes() : 0);
}

namespace {

// Whether two entries of the same place in a tree agree (their places in their indexes aside).
bool SameEntry(const ImageIndex& a, std::uint32_t ia, const ImageIndex& b, std::uint32_t ib) {
    // The parent, first, count and name offset are left out because they depend on the order of
    // the index. Extend checks the parent and the child runs itself.
    const ImageEntry& x = a.At(ia);
    const ImageEntry& y = b.At(ib);
    return x.kind == y.kind && x.size == y.size && x.dataOffset == y.dataOffset &&
           x.mtime == y.mtime && x.mode == y.mode && x.data == y.data && x.hidden == y.hidden &&
           a.Name(ia) == b.Name(ib) && a.LinkTarget(ia) == b.LinkTarget(ib);
}

} // namespace

// Reorders `whole` so that its first ids are those of `part`, after checking that both describe
// the same tree. Every check comes before the first write to `whole`, so a refused call leaves it
// as it was.
bool ImageIndex::Extend(const ImageIndex& part, ImageIndex& whole, std::string* why) {
    const auto fail = [why](const char* reason) {
        if (why)
            *why = reason;
        return false;
    };
    const std::size_t partSize = part.entries_.size();
    const std::size_t size = whole.entries_.size();
    if (whole.whole_)
        return fail("the tree read again has unread folders itself");
    if (partSize == 0)
        return fail("the first reading holds no entry");
    if (partSize > size)
        return fail("the first reading holds more entries than the whole tree");
    // The entries of `whole` in their new order (order[n] is the entry that gets id n), laid out
    // as `part` is up to its end: breadth first, the children of each folder in one run.
    std::vector<std::uint32_t> order;
    order.reserve(size);
    order.push_back(kRoot);
    std::vector<std::uint32_t> unread; // new ids of folders unread in `part`
    const auto addChildren = [&](std::uint32_t w) {
        const ImageEntry& f = whole.entries_[w];
        for (std::uint32_t c = f.first; c < f.first + f.count; ++c)
            order.push_back(c);
    };
    // Walks `part` in id order while `order` grows with the matching entries of `whole`. A
    // folder's children are appended when the folder is reached, which is how `part` must have
    // been laid out for the ids to agree.
    for (std::size_t n = 0; n < partSize; ++n) {
        if (n >= order.size())
            return fail("the first reading holds entries below no folder of the whole tree");
        const std::uint32_t w = order[n];
        const ImageEntry& f = whole.entries_[w];
        const ImageEntry& p = part.entries_[n];
        // order[p.parent] turns the parent's id in `part` into its id in `whole`, so equal entries
        // in different folders are told apart. The root has no name to compare and is skipped.
        if (n > 0 && (!SameEntry(part, static_cast<std::uint32_t>(n), whole, w) ||
                      order[p.parent] != f.parent))
            return fail("an entry differs in name, kind, data or place");
        if (p.kind != ImageEntryKind::Folder)
            continue;
        // Its children are not in `part`, so they must not take ids among the entries of `part`.
        // They are appended after the last of those.
        if (p.unread) {
            unread.push_back(static_cast<std::uint32_t>(n));
            continue;
        }
        // The next free place in `order` is where this folder's children go, so `part` must have
        // its run start right there. An empty folder's `first` carries no meaning and is not
        // compared.
        if (p.count != f.count || (p.count > 0 && p.first != order.size()))
            return fail("a folder holds another number of entries");
        addChildren(w);
        if (order.size() > partSize)
            return fail("the first reading ends within a folder it read");
    }
    if (order.size() != partSize)
        return fail("the first reading holds entries below no folder it read");
    // From here on ids are new. The children of the unread folders come first, and the loop after
    // this one adds the contents of each folder among them, level by level, as `order` grows under
    // it.
    for (const std::uint32_t u : unread)
        addChildren(order[u]);
    for (std::size_t n = partSize; n < order.size(); ++n)
        if (whole.entries_[order[n]].kind == ImageEntryKind::Folder)
            addChildren(order[n]);
    // Each entry needs exactly one new place: the renumbering below would otherwise leave some
    // without a valid id.
    if (order.size() != size)
        return fail("the whole tree holds entries outside its folders");
    // The inverse of `order`: when order[1] is 2, newId[2] is 1.
    std::vector<std::uint32_t> newId(size);
    for (std::size_t n = 0; n < size; ++n)
        newId[order[n]] = static_cast<std::uint32_t>(n);
    // The entries moved to their new places in place, one cycle of the permutation at a time
    // (no second copy of a large index), then their links to others renumbered.
    std::vector<ImageEntry>& entries = whole.entries_;
    std::vector<bool> placed(size);
    for (std::size_t start = 0; start < size; ++start) {
        if (placed[start])
            continue;
        // Saves the entry that the cycle overwrites first. With order {0, 2, 1} and start 1, entry
        // 2 moves to place 1, and the saved entry then goes to place 2.
        const ImageEntry first = entries[start];
        std::size_t at = start;
        while (order[at] != start) {
            entries[at] = entries[order[at]];
            placed[at] = true;
            at = order[at];
        }
        entries[at] = first;
        placed[at] = true;
    }
    // Only now can the ids inside the entries be changed, as they still name old places.
    // Renumbering `first` alone is enough because each folder's children stayed together and in
    // order. A link's `first` is an arena offset and must stay untouched.
    for (std::size_t n = 0; n < size; ++n) {
        ImageEntry& e = entries[n];
        e.parent = n == 0 ? kRoot : newId[e.parent];
        if (e.kind == ImageEntryKind::Folder)
            e.first = e.count > 0 ? newId[e.first] : static_cast<std::uint32_t>(size);
    }
    return true;
}

// Gives a copy that stands on its own: unread folders become empty read ones, so lookups in them
// find nothing instead of turning to a whole tree.
ImageIndex ImageIndex::WithoutUnread(const ImageIndex& part) {
    ImageIndex index;
    index.entries_ = part.entries_;
    index.arena_ = part.arena_;
    for (ImageEntry& e : index.entries_)
        if (e.unread) {
            e.unread = false;
            e.count = 0;
        }
    return index;
}

// The set holds node ids only; its hash and equality get the builder to reach the parent and name
// behind an id. The root exists from the start, as node 0.
ImageIndexBuilder::ImageIndexBuilder() : byParentAndName_(64, ChildHash{this}, ChildEqual{this}) {
    Node root;
    root.entry.kind = ImageEntryKind::Folder;
    root.entry.mode = 0555;
    nodes_.push_back(std::move(root));
}

std::string_view ImageIndexBuilder::NameOf(std::uint32_t id) const {
    const Node& node = nodes_[id];
    return std::string_view(names_).substr(node.nameAt, node.entry.nameLength);
}

std::optional<std::uint32_t> ImageIndexBuilder::ChildOf(std::uint32_t parent,
                                                        std::string_view name) const {
    const auto it = byParentAndName_.find(ChildKey{parent, name});
    if (it == byParentAndName_.end())
        return std::nullopt;
    return *it;
}

// Appends a folder node under `parent` and returns its id. The node must be in nodes_ before its
// id goes into the set, which has nothing but the id to find the name by.
std::uint32_t ImageIndexBuilder::MakeNode(std::uint32_t parent, std::string_view name) {
    const auto id = static_cast<std::uint32_t>(nodes_.size());
    Node node;
    node.nameAt = names_.size();
    names_ += name;
    node.entry.nameLength = static_cast<std::uint16_t>(name.size());
    node.entry.kind = ImageEntryKind::Folder; // made up until the folder itself comes
    node.entry.mode = 0555;
    node.entry.parent = parent;
    nodes_.push_back(std::move(node));
    nodes_[parent].children.push_back(id);
    byParentAndName_.insert(id);
    return id;
}

// Walks a clean path from the root; an empty path is the root. With `create`, missing parts become
// folders. Only a part that exists and is no folder stops it, and nothing lies below a new folder,
// so a failed call has made no node.
std::optional<std::uint32_t> ImageIndexBuilder::NodeFor(std::string_view path, bool create) {
    std::uint32_t at = ImageIndex::kRoot;
    std::size_t start = 0;
    while (start < path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos)
            end = path.size();
        if (nodes_[at].entry.kind != ImageEntryKind::Folder)
            return std::nullopt;
        const std::string_view name = path.substr(start, end - start);
        if (const auto child = ChildOf(at, name))
            at = *child;
        else if (create)
            at = MakeNode(at, name);
        else
            return std::nullopt;
        start = end + 1;
    }
    return at;
}

std::optional<std::uint32_t> ImageIndexBuilder::Lookup(std::string_view path) const {
    // The const_cast holds because NodeFor changes nothing when `create` is false.
    return const_cast<ImageIndexBuilder*>(this)->NodeFor(path, false);
}

std::optional<std::uint32_t> ImageIndexBuilder::ParentFor(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    const std::string_view parentPath =
        slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
    std::optional<std::uint32_t> parent;
    // Entries of one folder often follow one another, so the last parent is remembered and the
    // walk skipped. Node ids do not change while the tree is built, which keeps the remembered one
    // good.
    if (parentPath == lastParentPath_) {
        parent = lastParent_;
    } else {
        parent = NodeFor(parentPath, true);
        if (parent) {
            lastParentPath_ = parentPath;
            lastParent_ = *parent;
        }
    }
    // NodeFor checks the parts it passes through but not the one it ends on, which may be a file
    // or a link.
    if (!parent || nodes_[*parent].entry.kind != ImageEntryKind::Folder)
        return std::nullopt;
    return parent;
}

namespace {

// Whether `path` is already as the index keeps it: components that are neither empty, nor "."
// or "..", nor too long.
bool IsCleanPath(std::string_view path) {
    // A trailing '/' leaves an empty last part, so "a/b/" is not clean, and neither is "/a".
    if (path.empty())
        return false;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos)
            end = path.size();
        const std::string_view part = path.substr(start, end - start);
        if (part.empty() || part == "." || part == ".." ||
            part.size() > std::numeric_limits<std::uint16_t>::max())
            return false;
        if (end == path.size())
            return true;
        start = end + 1;
    }
}

} // namespace

bool ImageIndexBuilder::Add(std::string_view path, const ImageEntry& attributes,
                            std::string_view linkTarget) {
    // The image reader gives "a/b/c", sometimes with a leading "./" or "/" or a trailing '/'.
    std::string cleaned;
    // A clean path is used without a copy. Otherwise `path` is pointed at `cleaned`, which is
    // declared outside this block because `name` below still refers to it.
    if (!IsCleanPath(path)) {
        for (const std::string_view part : Split(path, "/")) {
            // "." is dropped only at the front: "./a" becomes "a", while "a/./b" is refused. A
            // path that names just the root, such as "." or "/", comes out empty and is refused
            // too.
            if (part == "." && cleaned.empty())
                continue;
            if (part == "." || part == ".." ||
                part.size() > std::numeric_limits<std::uint16_t>::max())
                return false;
            if (!cleaned.empty())
                cleaned += '/';
            cleaned += part;
        }
        if (cleaned.empty())
            return false;
        path = cleaned;
    }
    const auto parent = ParentFor(path);
    if (!parent)
        return false;
    const std::size_t slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (const auto existing = ChildOf(*parent, name)) {
        // A folder made up for earlier contents gets its own attributes; any other repeat of a
        // path keeps the first entry.
        Node& node = nodes_[*existing];
        if (node.entry.kind == ImageEntryKind::Folder &&
            attributes.kind == ImageEntryKind::Folder) {
            node.entry.mtime = attributes.mtime;
            node.entry.mode = attributes.mode;
        }
        return true;
    }
    const std::uint32_t id = MakeNode(*parent, name);
    Node& node = nodes_[id];
    // Assigning the attributes overwrites the whole entry, so the name length and the parent set
    // by MakeNode have to be put back.
    const std::uint16_t nameLength = node.entry.nameLength;
    node.entry = attributes;
    node.entry.parent = *parent;
    node.entry.nameLength = nameLength;
    node.targetAt = names_.size();
    node.targetLength = static_cast<std::uint32_t>(linkTarget.size());
    names_ += linkTarget;
    // Links are counted as files here.
    if (attributes.kind != ImageEntryKind::Folder)
        ++files_;
    return true;
}

// Accepts a trailing '/', and an empty path or "/" gives the root. The pointer leads into the
// builder's nodes and is dead once Finish has cleared them.
const ImageEntry* ImageIndexBuilder::Get(std::string_view path) const {
    while (!path.empty() && path.back() == '/')
        path.remove_suffix(1);
    if (!path.empty() && !IsCleanPath(path))
        return nullptr; // no entry is kept under such a path
    const auto id = Lookup(path);
    return id ? &nodes_[*id].entry : nullptr;
}

void ImageIndexBuilder::SortByName(std::vector<std::uint32_t>& children) const {
    // The reader mostly gives a folder's entries in name order already.
    const auto byName = [&](std::uint32_t a, std::uint32_t b) { return NameOf(a) < NameOf(b); };
    if (std::is_sorted(children.begin(), children.end(), byName))
        return;
    // Names side by side with their nodes, so that the comparisons stay in one block of memory.
    std::vector<std::pair<std::string_view, std::uint32_t>> keyed;
    keyed.reserve(children.size());
    for (const std::uint32_t c : children)
        keyed.emplace_back(NameOf(c), c);
    std::sort(keyed.begin(), keyed.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 0; i < keyed.size(); ++i)
        children[i] = keyed[i].second;
}

// Turns the nodes, numbered as they came, into the final index and empties the builder, its root
// included, so it is the last call.
ImageIndex ImageIndexBuilder::Finish() {
    // Lay the tree out breadth first, so that the children of each folder are consecutive and
    // sorted by their name bytes.
    std::vector<std::uint32_t> order; // new id -> node
    order.reserve(nodes_.size());
    std::vector<std::uint32_t> newId(nodes_.size());
    order.push_back(0);
    newId[0] = 0;
    std::vector<std::uint32_t> firstChild(nodes_.size(), 0);
    // `order` is both queue and result. For a root with folders a and b, and x in a, it becomes
    // root, a, b, x: the children of the root start at 1, those of a at 3.
    for (std::size_t i = 0; i < order.size(); ++i) {
        Node& node = nodes_[order[i]];
        SortByName(node.children);
        firstChild[order[i]] = static_cast<std::uint32_t>(order.size());
        for (const std::uint32_t c : node.children) {
            newId[c] = static_cast<std::uint32_t>(order.size());
            order.push_back(c);
        }
    }
    ImageIndex index;
    std::size_t arenaBytes = 0;
    for (const Node& node : nodes_)
        arenaBytes += node.entry.nameLength + node.targetLength;
    index.arena_.reserve(arenaBytes);
    index.entries_.reserve(order.size());
    // Names are copied in the new order, so siblings searched together also lie together in the
    // arena.
    for (const std::uint32_t n : order) {
        const Node& node = nodes_[n];
        ImageEntry e = node.entry;
        e.parent = newId[node.entry.parent];
        e.name = static_cast<std::uint32_t>(index.arena_.size());
        index.arena_ += NameOf(n);
        if (e.kind == ImageEntryKind::Folder) {
            e.first = firstChild[n];
            e.count = static_cast<std::uint32_t>(node.children.size());
        } else if (e.kind == ImageEntryKind::Link) {
            e.first = static_cast<std::uint32_t>(index.arena_.size());
            e.count = node.targetLength;
            index.arena_ += std::string_view(names_).substr(node.targetAt, node.targetLength);
        } else {
            e.first = e.count = 0;
        }
        index.entries_.push_back(e);
    }
    byParentAndName_.clear();
    nodes_.clear();
    names_.clear();
    return index;
}

// The root is entry 0 and the first folder waiting in folders_. Folders join that queue as their
// entries are made, which gives breadth-first order by itself.
ImageIndexLayout::ImageIndexLayout() {
    ImageEntry root;
    root.kind = ImageEntryKind::Folder;
    root.mode = 0555;
    index_.entries_.push_back(root);
    folders_.push_back(ImageIndex::kRoot);
}

// Packs the name and target into one text and keeps offsets, so sorting the list moves no strings.
// The name length is kept in 32 bits so that SetChildren can refuse one too long for the entry's
// 16.
void ImageIndexLayout::Children::Add(const ImageEntry& entry, std::string_view name,
                                     std::string_view target, std::uint64_t tag) {
    Child c;
    c.tag = tag;
    c.entry = entry;
    c.nameAt = static_cast<std::uint32_t>(text.size());
    c.nameLength = static_cast<std::uint32_t>(name.size());
    text += name;
    c.targetAt = static_cast<std::uint32_t>(text.size());
    c.targetLength = static_cast<std::uint32_t>(target.size());
    text += target;
    list.push_back(c);
}

// kRoot is the answer for the first folder and also when none is left; SetChildren tells the two
// apart by returning nullopt in the latter case.
std::uint32_t ImageIndexLayout::NextFolder() const {
    return nextFolder_ < folders_.size() ? folders_[nextFolder_] : ImageIndex::kRoot;
}

// Gives `children` to the folder NextFolder names and sorts the list in place. The returned id
// belongs to the first child and the others follow in list order, so the child at position i, with
// its tag, has id first + i.
std::optional<std::uint32_t> ImageIndexLayout::SetChildren(Children& children) {
    if (nextFolder_ >= folders_.size())
        return std::nullopt;
    // The folder leaves the queue before the checks, so it is not offered again when its list is
    // refused.
    const std::uint32_t folder = folders_[nextFolder_++];
    const std::string_view text = children.text;
    const auto nameOf = [&](const Child& c) { return text.substr(c.nameAt, c.nameLength); };
    const auto byName = [&](const Child& a, const Child& b) { return nameOf(a) < nameOf(b); };
    if (!std::is_sorted(children.list.begin(), children.list.end(), byName))
        std::sort(children.list.begin(), children.list.end(), byName);
    // The names must be sorted by now: a duplicate is found only by comparing neighbours.
    for (std::size_t i = 0; i < children.list.size(); ++i) {
        const std::string_view name = nameOf(children.list[i]);
        if (name.empty() || name == "." || name == ".." ||
            name.find('/') != std::string_view::npos ||
            name.size() > std::numeric_limits<std::uint16_t>::max() ||
            (i > 0 && name == nameOf(children.list[i - 1])))
            return std::nullopt;
    }
    const auto first = static_cast<std::uint32_t>(index_.entries_.size());
    // Ids and arena offsets are 32 bits wide. Both sums are checked before anything is written, so
    // a refused list adds no entries.
    if (children.list.size() > std::numeric_limits<std::uint32_t>::max() - first ||
        index_.arena_.size() + text.size() > std::numeric_limits<std::uint32_t>::max())
        return std::nullopt;
    // `f` must be filled in before the loop below, as push_back may move the entries and leave the
    // reference dangling.
    ImageEntry& f = index_.entries_[folder];
    f.first = first;
    f.count = static_cast<std::uint32_t>(children.list.size());
    for (const Child& c : children.list) {
        ImageEntry e = c.entry;
        e.parent = folder;
        e.name = static_cast<std::uint32_t>(index_.arena_.size());
        e.nameLength = static_cast<std::uint16_t>(c.nameLength);
        index_.arena_ += nameOf(c);
        e.first = e.count = 0;
        if (e.kind == ImageEntryKind::Link) {
            e.first = static_cast<std::uint32_t>(index_.arena_.size());
            e.count = c.targetLength;
            index_.arena_ += text.substr(c.targetAt, c.targetLength);
        }
        // The size before push_back is the id this child is about to get.
        if (e.kind == ImageEntryKind::Folder)
            folders_.push_back(static_cast<std::uint32_t>(index_.entries_.size()));
        index_.entries_.push_back(e);
    }
    return first;
}

ImageIndex ImageIndexLayout::Finish() {
    // Folders whose children were never given stay empty.
    for (; nextFolder_ < folders_.size(); ++nextFolder_) {
        ImageEntry& f = index_.entries_[folders_[nextFolder_]];
        // An empty run at the end of the entries. The unread flag stays as given, so lookups in a
        // folder marked with it still go to the whole tree.
        f.first = static_cast<std::uint32_t>(index_.entries_.size());
        f.count = 0;
    }
    index_.entries_.shrink_to_fit();
    index_.arena_.shrink_to_fit();
    folders_.clear();
    // A member is not moved on return by itself; without std::move the whole index would be
    // copied.
    return std::move(index_);
}
