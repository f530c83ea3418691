#include "actions/HelpAndLinks.h"

#include "forms/frmMainForm.h"
#include "platform/DiscBounds.h"
#include "platform/DiscPath.h"
#include "platform/ShellErrorText.h"
#include "platform/ShellOpen.h"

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
    // is a symbolic link leading off the disc, which is never opened.
    const AppState& s = f.state;
    if (!PathStaysOnDisc(FindDiscBounds(s.AppFolder),
                         ResolveDiscPath(s.AppFolder, s.HelpFileName).native()))
        return;
    ShellOpen(f.Handle(), f.state.HelpFileName, "", f.state.AppFolder, kShowNormal);
}
