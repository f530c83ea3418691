/*
 * Turns isoinfo's text listing of a disc image into byte positions and sizes, and writes these out
 * one entry a line. The parser carries one piece of state from line to line: a heading sets the
 * current folder, and the entries after it are joined to that folder until the next heading.
 */
#include "DiscLayout.h"

#include "ChildProcess.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

std::vector<LayoutEntry> ReadIsoLayout(const fs::path& image, std::string* error) {
    std::string out;
    // RunChild returns a time, not an exit status, so a missing isoinfo shows up only as empty
    // output.
    if (RunChild("/usr/bin/isoinfo", {"-R", "-l", "-i", image.native()}, &out) < 0 || out.empty()) {
        if (error)
            *error = "isoinfo (Debian's genisoimage) cannot list " + image.native();
        return {};
    }
    // "Directory listing of /Manual/", then a line an entry:
    // "-rw-r--r--   1    0    0     3286 Jan  3 2027 [    151 00]  Name "
    std::vector<LayoutEntry> layout;
    std::istringstream lines(out);
    std::string line, folder;
    const std::string heading = "Directory listing of ";
    while (std::getline(lines, line)) {
        if (line.rfind(heading, 0) == 0) {
            folder = line.substr(heading.size());
            // "/Manual/" becomes "/Manual", while the root stays "/".
            if (folder.size() > 1 && folder.back() == '/')
                folder.pop_back();
            continue;
        }
        const auto open = line.find('['), close = line.find("]  ");
        if (folder.empty() || open == std::string::npos || close == std::string::npos)
            continue;
        long long size = 0, lba = 0;
        int flags = 0;
        // The size is the fifth field, so four are skipped; the block number and the hexadecimal
        // flags are read from the bracket on.
        if (std::sscanf(line.c_str(), "%*s %*s %*s %*s %lld", &size) != 1 ||
            std::sscanf(line.c_str() + open, "[ %lld %x]", &lba, &flags) != 2)
            continue;
        std::string name = line.substr(close + 3);
        if (!name.empty() && name.back() == ' ')
            name.pop_back();
        // Bit 2 of an ISO 9660 record's flags marks a directory.
        const bool isFolder = (flags & 2) != 0;
        if (name == "..")
            continue;
        if (name == ".") {
            // Blocks are 2048 bytes, so block 151 lies at byte 309248. The "." entry carries the
            // position of the folder's own data and is stored under the folder's path.
            layout.push_back({true, lba * 2048, size, folder});
            continue;
        }
        if (isFolder)
            continue; // its own listing gives its "." entry
        // The root is replaced by an empty text, which gives "/name" rather than "//name".
        layout.push_back({false, lba * 2048, size, (folder == "/" ? "" : folder) + "/" + name});
    }
    if (layout.empty() && error)
        *error = "isoinfo listed nothing of " + image.native();
    return layout;
}

bool WriteLayout(const std::vector<LayoutEntry>& layout, const fs::path& file) {
    std::ofstream out(file);
    for (const LayoutEntry& e : layout)
        out << (e.folder ? "d " : "f ") << e.position << ' ' << e.size << ' ' << e.path << '\n';
    // Flushing first lets a late write error show in the stream's state.
    return static_cast<bool>(out.flush());
}

const LayoutEntry* FindInLayout(const std::vector<LayoutEntry>& layout, const std::string& path) {
    for (const LayoutEntry& e : layout)
        if (e.path == path)
            return &e;
    return nullptr;
}
