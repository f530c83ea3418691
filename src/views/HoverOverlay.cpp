/*
 * One overlay control stands in for whichever button the pointer is on. A table of picture paths
 * indexed by hover code is built into the state first; showing the overlay then looks its picture
 * up there, fits the overlay to the button and records the code that the next click acts on.
 */
#include "views/HoverOverlay.h"

#include "browse/DiscFiles.h"
#include "config/FixedButtons.h"
#include "forms/frmMainForm.h"
#include "text/PathParts.h"

std::vector<std::string> HoverImagePaths(const AppState& s, bool ninthShown) {
    std::vector<std::string> paths(AppState::kHoverCodes);
    const int sections = ninthShown ? 9 : 8;
    // Part 1 at '.' is the name before its extension: "sec.gif" gives "buttons\sec_over.gif".
    for (int n = 0; n < sections; ++n)
        paths[static_cast<size_t>(n)] =
            DiscPath(s, "buttons\\" + GetPathPart(s.SectionImages[static_cast<size_t>(n)], '.', 1) +
                            "_over.gif");
    paths[kHoverExit] = DiscPath(s, kExitOverPicture);
    paths[kHoverHelp] = DiscPath(s, kHelpOverPicture);
    paths[kHoverOpenInstall] = DiscPath(s, kOpenOverPicture);
    paths[kHoverSave] = DiscPath(s, kSaveOverPicture);
    paths[kHoverHome] = DiscPath(s, kHomeOverPicture);
    return paths;
}

void PrepareHoverImages(frmMainForm& f, bool ninthShown) {
    f.state.HoverImages = HoverImagePaths(f.state, ninthShown);
}

void ShowHoverOverlay(frmMainForm& f, int16_t code, ImageControl* button) {
    AppState& s = f.state;
    ImageControl* overlay = f.imgButton;
    // Hidden while it moves and changes picture, so that the previous button's picture is not seen
    // at the new place.
    overlay->hide();
    overlay->Move(button->Left(), button->Top());
    const std::string picture = code >= 0 && static_cast<size_t>(code) < s.HoverImages.size()
                                    ? s.HoverImages[static_cast<size_t>(code)]
                                    : std::string();
    LoadDiscPicture(s, overlay, picture);
    // The overlay always covers exactly the button it stands for, also when its picture
    // cannot be loaded or has another size: what the user clicks is what HoverCode names.
    overlay->resize(button->size());
    overlay->show();
    overlay->setEnabled(true);
    // The overlay is shared, so a tip left from Exit, Help or Home would otherwise appear over a
    // section button.
    overlay->setToolTip(QString());
    if (button == f.imgExitApp)
        overlay->setToolTip(QStringLiteral(" Exit "));
    else if (button == f.imgHelp)
        overlay->setToolTip(QStringLiteral(" Help "));
    else if (button == f.imgHome)
        overlay->setToolTip(QStringLiteral(" Home "));
    s.HoverCode = code;
}

void HideHoverOverlay(frmMainForm& f) {
    // HoverCode stays as it is; ShowHoverOverlay enables the overlay again.
    f.imgButton->setEnabled(false);
    f.imgButton->hide();
}
