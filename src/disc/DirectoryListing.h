#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

struct DiscBounds;

// The two kinds of entries the lists show.
enum class EntryKind { Files, Folders };

// Names kept in one block of bytes, one byte a name beyond the name itself and four for its
// place, so that a folder of 100,000 files is listed without 100,000 allocations.
class NameList {
public:
    size_t size() const { return places_.size(); }
    bool empty() const { return places_.empty(); }
    std::string_view operator[](size_t i) const {
        const uint32_t at = places_[i];
        return {bytes_.data() + at + 1, static_cast<unsigned char>(bytes_[at])};
    }
    // Makes room for about `names` names of `bytes` bytes in all, so that the block is not moved
    // while a folder is read. Room never written costs no memory.
    void Reserve(size_t bytes, size_t names);
    // Adds a name. Returns false, adding nothing, for a name longer than a folder entry's name
    // can be (255 bytes) or when the block is full (4 GiB).
    bool Add(std::string_view name);
    // Puts the names in NameLess order.
    void Sort();

private:
    // For each name: its length, then its bytes.
    std::string bytes_;
    std::vector<uint32_t> places_;
};

// The entries of one folder as the launcher's lists show them: hidden entries (names starting
// with ".") are left out, names are their exact bytes, and each kind is sorted by NameLess.
struct FolderEntries {
    NameList files;   // ordinary files
    NameList folders; // sub-folders
};

// Reads folder in one pass. A symbolic link counts as what it points to; with disc given, a link
// is listed only when it ends on the disc. Other kinds of entries (devices, pipes, sockets,
// dangling links) are left out. Returns false, with no entries, and sets error to the system's
// reason when the folder cannot be read.
bool ListFolder(const std::filesystem::path& folder, const DiscBounds* disc, FolderEntries& entries,
                std::string& error);

// Name order: letters compared without regard to ASCII case, ties broken by the exact bytes.
bool NameLess(std::string_view a, std::string_view b);
