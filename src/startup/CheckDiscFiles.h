#pragma once

#include "startup/CheckFindings.h"

#include <string>

class DiscImage;

// Looks at every entry below the disc folder (hidden names, which the launcher never lists,
// left out) for what the trust rules hide or refuse: symbolic links that lead off the disc or
// nowhere (with their target), files that would start as programs, FIFOs, devices and sockets,
// names that are not valid UTF-8; and names that differ only in letter case within one folder.
// A folder disc (appFolder ends with '/') is also checked for what an ISO 9660 image with
// Joliet names cannot hold as it is: names over kJolietNameLimit characters, files of 4 GiB or
// more. Reads names, modes and at most four bytes of a file with an execute bit; writes nothing.
void CheckFolderDiscFiles(const std::string& appFolder, Findings& findings);

// The same for the disc folder `innerFolder` ("" for the root) of a disc image, from its index.
void CheckImageDiscFiles(const DiscImage& image, const std::string& innerFolder,
                         Findings& findings);

// Joliet names hold at most this many UTF-16 code units.
inline constexpr std::size_t kJolietNameLimit = 64;
