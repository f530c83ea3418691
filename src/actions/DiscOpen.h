#pragma once

#include "launch/ShellOpen.h"

#include <cstdint>
#include <string>

class DiscAccess;
class frmMainForm;

// What opening a file of the disc gave: ShellOpen's result, or, for a file of a disc image that
// could not be taken out of the image, the reason (one sentence; the result is then not set).
// cancelled: the user cancelled the extraction, or the program is being ended; nothing was
// started and nothing more should be.
struct DiscOpenResult {
    int32_t result = 0;
    std::string extractError;
    bool cancelled = false;
};

// Opens `file`, named relative to `folder` of the disc (or a web address), with the desktop's
// program for it, as ShellOpen does. A `file:` URL is taken as the path it names; that path, and
// any absolute path, is opened only when it lies on the disc (else the result is "file not
// found"), so that nothing off the disc is ever started. A file of a disc image is first
// extracted into the cache on a worker thread, with the copy's progress window and its Cancel
// when that takes more than a moment, with the files of its folder when withFolder is set (a
// page's links to its siblings then work), and the extracted file is opened in its cache folder.
DiscOpenResult OpenOnDisc(frmMainForm& f, const std::string& file, const std::string& folder,
                          bool withFolder);

// What opening `file` (as OpenOnDisc takes it) decides before anything starts: the failure, or
// where it goes on. OpenOnDisc acts on exactly this decision; `--check` asks it too.
struct DiscOpenPlan {
    // The code decided before anything starts: "file not found" for a link off the disc, for a
    // path off the disc and for what an image does not hold (but a web address), else
    // ShellOpen's own decision on a folder disc; 0 when it goes on.
    int32_t failure = 0;
    // The file's path inside an image (empty for a web address, which ShellOpen gets as it is).
    std::string inImage;
    // ShellOpen's plan for a file of a folder disc.
    ShellOpenPlan shell;
};
DiscOpenPlan PlanOpenOnDisc(const DiscAccess& disc, const std::string& file,
                            const std::string& folder);

// Whether the absolute path `path` of a folder disc, every link on its way followed, lies on the
// disc: what is opened by an absolute path must.
bool LiesOnFolderDisc(const DiscAccess& disc, const std::string& path);
