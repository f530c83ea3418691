#include "actions/DiscOpen.h"

#include "browse/DiscFiles.h"
#include "forms/frmMainForm.h"
#include "launch/ShellOpen.h"

namespace {
constexpr int kShowNormal = 1;
} // namespace

DiscOpenResult OpenOnDisc(frmMainForm& f, const std::string& file, const std::string& folder,
                          bool withFolder) {
    const auto disc = DiscOf(f.state);
    if (!disc->IsImage())
        return {ShellOpen(f.Handle(), file, "", folder, kShowNormal), {}};

    std::string onDisc = folder;
    if (onDisc.empty() || onDisc.back() != '/')
        onDisc += '/';
    onDisc = disc->Find(onDisc + file);
    if (file.empty() || file.front() == '/' || !disc->Exists(onDisc)) {
        // Nothing of that name on the disc: a web address still opens, anything else is missing.
        if (!file.empty() && IsWebAddress(file))
            return {ShellOpen(f.Handle(), file, "", "", kShowNormal), {}};
        return {kShellFileNotFound, {}};
    }
    std::string error;
    const auto real = disc->RealPath(onDisc, withFolder, error);
    if (!real)
        return {0, error.empty() ? std::string("The file cannot be read.") : error};
    return {ShellOpen(f.Handle(), real->filename().native(), "", real->parent_path().native(),
                      kShowNormal),
            {}};
}
