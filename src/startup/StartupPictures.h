#pragma once

#include "config/AppState.h"
#include "config/FixedButtons.h"
#include "config/LoadConfiguration.h"
#include "system/MessageBoxService.h"

#include <array>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The fixed pictures start-up loads before it reads the configuration, in its order: the main
// window's background, then Exit, Help, Open, Save and the highlighted Home button.
inline constexpr std::array<const char*, 6> kFixedPictures = {
    kBackgroundPicture, kExitPicture, kHelpPicture, kOpenPicture, kSavePicture, kHomeOverPicture,
};

// The picture of each placed section button, in the order the buttons are placed (full paths).
std::vector<std::string> SectionPicturePaths(const AppState& s, const StartupConfiguration& config);

// The hover pictures the user can reach once start-up is done (s.HoverImages built): those of
// the placed section buttons, Exit, Help when it is shown, Open and Install, Save and Home.
std::vector<std::string> ReachableHoverPictures(const AppState& s,
                                                const StartupConfiguration& config);

// The pictures of `paths` (full paths, as DiscPath builds them) that the disc does not hold as
// files, in their order: each looked up as loading it would (its name exactly, else without
// regard to letter case, from the folder's listing) and told from the disc's records of what
// that name is; no picture file is opened. A file that is there but does not decode is not
// among them: it is found when it is shown, and by the check of the disc.
std::vector<std::string> PicturesNotOnDisc(const AppState& s,
                                           const std::vector<std::string>& paths);

// The test of the reachable hover pictures (PicturesNotOnDisc), begun as soon as the
// configuration has been read: on a folder disc it runs on a thread of its own while start-up
// reads the first frame's pictures, so that its requests to the disc overlap theirs.
class HoverPicturesTest {
public:
    HoverPicturesTest(const AppState& s, const StartupConfiguration& config);
    ~HoverPicturesTest();
    // The reachable hover pictures that the disc does not hold, in their order; waits for the
    // test.
    const std::vector<std::string>& Absent();

private:
    std::shared_ptr<const DiscAccess> disc_;
    std::vector<std::string> paths_;
    std::future<std::vector<std::string>> running_;
    std::optional<std::vector<std::string>> absent_;
};

// A picture start-up sets (its path as DiscPath builds it), whether the first frame shows it
// (then start-up loaded it) and whether that load succeeded.
struct StartupPicture {
    std::string path;
    bool shown = false;
    bool loaded = false;
};

// The pictures start-up's "Warning" names, in its order: the background when it did not load;
// of `set` (the fixed pictures, then the section pictures) each shown one that did not load and
// each other one that the disc does not hold; then each reachable hover picture that the disc
// does not hold (as `hovers` found). Whether a picture that is there decodes is found when it is
// shown.
std::vector<std::string> PicturesStartUpNames(const AppState& s, const StartupConfiguration& config,
                                              bool backgroundLoaded,
                                              const std::vector<StartupPicture>& set,
                                              HoverPicturesTest& hovers);

// What the window shows next, once its first frame is there (full paths): the reachable hover
// pictures, then the pictures of Open, Install, Save and the normal Home button.
std::vector<std::string> PicturesShownNext(const AppState& s, const StartupConfiguration& config);

// The first line of the "Warning" box for `count` pictures that could not be loaded.
std::string MissingPicturesLead(std::size_t count);

// What the check of a disc says of one picture that cannot be loaded: the words of start-up's
// "Warning" box for that picture (its full path), then the reason as a sentence of its own.
std::string PictureFindingText(const std::string& path, const std::string& why);

// The one "Warning" box that names every picture start-up could not load (full paths, in the
// order they were tried).
MessageBoxRequest MakeMissingPicturesWarning(const std::vector<std::string>& missing);
