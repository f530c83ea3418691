/*
 * Turns a click on the hover overlay into an action: normal button pictures are put back first,
 * then HoverCode in the shared state selects a section view or one of the fixed actions. A key
 * press takes the same path by lending its own code to HoverCode around the overlay's click. The
 * click finds its target through HoverCode alone, so that field must be set before Press is
 * called.
 */
#include "views/ButtonDispatch.h"

#include "actions/HelpAndLinks.h"
#include "actions/OpenFiles.h"
#include "actions/SaveFiles.h"
#include "browse/DiscFiles.h"
#include "browse/FileSelection.h"
#include "config/FixedButtons.h"
#include "controls/Geometry.h"
#include "forms/frmMainForm.h"
#include "views/HoverOverlay.h"
#include "views/Views.h"

void DispatchButtonClick(frmMainForm& f) {
    AppState& s = f.state;
    for (size_t n = 0; n < 8; ++n)
        LoadDiscPicture(s, f.imgOka[n], DiscPath(s, "buttons\\" + s.SectionImages[n]));
    LoadDiscPicture(s, f.imgHelp, DiscPath(s, kHelpPicture));
    LoadDiscPicture(s, f.imgHome, DiscPath(s, kHomePicture));
    if (Shown(f.imgOka[8]))
        LoadDiscPicture(s, f.imgOka[8], DiscPath(s, "buttons\\" + s.SectionImages[8]));

    if (!s.AtHome)
        ResetOpenInstallButton(f);

    const int16_t code = s.HoverCode;
    if (code >= 0 && code <= 8) {
        const size_t n = static_cast<size_t>(code);
        // This has to follow the loop above, which would put the normal picture back: the opened
        // section's button keeps its hover picture until a later click restores it.
        if (n < s.HoverImages.size())
            LoadDiscPicture(s, f.imgOka[n], s.HoverImages[n]);
        s.CurrentHeading = s.SectionHeadings[n];
        // Ids count from 1 and codes from 0: code 3 takes SectionHeadings[3] and opens "Oka_4".
        const std::string id = "Oka_" + std::to_string(code + 1);
        if (code == 8 && s.ShowCustomItems == 1)
            ShowCustomSection(f, id);
        else
            ShowSection(f, id);
        return;
    }
    switch (code) {
    case kHoverExit:
        f.close();
        break;
    case kHoverHelp:
        ShowHelp(f);
        break;
    case kHoverOpenInstall:
        if (s.CurrentSection == "Oka_9" && s.ShowCustomItems == 1)
            OpenCustomEntry(f);
        else
            OpenSelectedFiles(f);
        break;
    case kHoverSave:
        SaveSelectedFiles(f);
        break;
    case kHoverHome:
        ShowHome(f);
        break;
    default:
        break;
    }
}

namespace {

// The picture button of a hover code.
ImageControl* ButtonOf(frmMainForm& f, int16_t code) {
    if (code >= 0 && static_cast<size_t>(code) < f.imgOka.size())
        return f.imgOka[static_cast<size_t>(code)];
    switch (code) {
    case 9:
        return f.imgExitApp;
    case 10:
        return f.imgHelp;
    case 11:
        return f.imgOpenInstall;
    case 12:
        return f.imgSave;
    case 13:
        return f.imgHome;
    default:
        return nullptr;
    }
}

} // namespace

void PressButton(frmMainForm& f, int16_t code) {
    AppState& s = f.state;
    const int16_t pointed = s.HoverCode;
    s.HoverCode = code;
    f.imgButton->Press(); // the overlay's click
    // Unless the pointer reached another button meanwhile (a modal window's own loop).
    if (s.HoverCode != code)
        return;
    // With the pointer on Help (10) and Save (12) pressed, HoverCode goes 10, 12, 10.
    s.HoverCode = pointed;
    // The view the press opened may have hidden the button beneath the overlay (Save and Open
    // at home): no button is under the pointer then.
    const ImageControl* beneath = ButtonOf(f, pointed);
    // ShowHoverOverlay gives the overlay the exact place and size of its button, so equal geometry
    // means it still covers this one.
    if (beneath && Shown(f.imgButton) && !Shown(beneath) &&
        f.imgButton->geometry() == beneath->geometry())
        HideHoverOverlay(f);
}
