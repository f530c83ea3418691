#pragma once

#include "config/AppState.h"
#include "config/FixedButtons.h"
#include "config/LoadConfiguration.h"
#include "system/MessageBoxService.h"

#include <array>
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

// The one "Warning" box that names every picture start-up could not load (full paths, in the
// order they were tried).
MessageBoxRequest MakeMissingPicturesWarning(const std::vector<std::string>& missing);
