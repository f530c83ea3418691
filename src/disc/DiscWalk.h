#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// One entry below a folder disc that the trust rules hide or refuse, or a regular file, as
// WalkFolderDisc meets it. Links that stay on the disc are not entries of their own: what they
// lead to is met where it lies.
struct WalkedEntry {
    enum class Kind { File, LinkNowhere, LinkOffDisc, Fifo, CharDevice, BlockDevice, Socket };
    Kind kind = Kind::File;
    std::string rel;              // the path relative to the disc folder
    std::string linkTarget;       // a link's own text
    std::string resolved;         // where a link off the disc leads
    std::uint64_t size = 0;       // a file's bytes
    bool startsAsProgram = false; // a file that would start as a program (StartsAsProgram)
};

struct DiscWalkVisitor {
    // The visible names of each folder read (hidden ones left out), in NameLess order.
    std::function<void(const std::string& rel, const std::vector<std::string>& names)> folder;
    // A folder below the disc folder that cannot be opened or read, with the errno value.
    std::function<void(const std::string& rel, int err)> unreadable;
    std::function<void(const WalkedEntry&)> entry;
};

// Walks every folder below the disc folder `appFolder`, depth first in name order, without
// following links to folders (the disc folder itself may be reached through one). Reads names,
// modes and at most four bytes of a file with an execute bit; writes nothing.
void WalkFolderDisc(const std::string& appFolder, const DiscWalkVisitor& visit);
