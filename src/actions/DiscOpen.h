#pragma once

#include <cstdint>
#include <string>

class frmMainForm;

// What opening a file of the disc gave: ShellOpen's result, or, for a file of a disc image that
// could not be taken out of the image, the reason (the result is then not set).
struct DiscOpenResult {
    int32_t result = 0;
    std::string extractError;
};

// Opens `file`, named relative to `folder` of the disc (or a web address), with the desktop's
// program for it, as ShellOpen does. A file of a disc image is first extracted into the cache,
// with the files of its folder when withFolder is set (a page's links to its siblings then
// work), and the extracted file is opened in its cache folder.
DiscOpenResult OpenOnDisc(frmMainForm& f, const std::string& file, const std::string& folder,
                          bool withFolder);
