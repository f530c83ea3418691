#include "actions/HelpAndLinks.h"

#include "actions/DiscOpen.h"
#include "forms/frmMainForm.h"
#include "launch/ShellErrorText.h"
#include "launch/ShellOpen.h"

namespace {
constexpr int kShowNormal = 1;
} // namespace

void OpenLink(frmMainForm& f, const std::string& target) {
    const int32_t result = ShellOpen(f.Handle(), target, "", "", kShowNormal);
    const std::string text = ShellErrorText(result);
    if (!text.empty())
        f.messages.Show({"Error", "NOTE: " + text, MsgIcon::Exclamation, MsgButtons::Ok});
}

void ShowHelp(frmMainForm& f) {
    // A help file that is missing or has no program leaves the launcher silent; so does one that
    // is a symbolic link leading off the disc, which OpenOnDisc never opens.
    const AppState& s = f.state;
    // From a disc image the page comes with the files of its folder, so that its links work.
    OpenOnDisc(f, s.HelpFileName, s.AppFolder, true);
}
