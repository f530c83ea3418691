#include "actions/DiscOpen.h"

#include "browse/DiscFiles.h"
#include "copy/qt/ProgressTask.h"
#include "disc/DiscBounds.h"
#include "forms/frmMainForm.h"
#include "image/ImageCache.h"
#include "launch/ShellOpen.h"
#include "system/DisplayText.h"

#include <filesystem>
#include <memory>
#include <optional>

namespace {

constexpr int kShowNormal = 1;

QString Display(const std::string& text) {
    return QString::fromStdString(DisplayText(text));
}

} // namespace

bool LiesOnFolderDisc(const DiscAccess& disc, const std::string& path) {
    std::error_code ec;
    const std::filesystem::path real = std::filesystem::weakly_canonical(path, ec);
    return !ec && IsOnDisc(FindDiscBounds(disc.AppFolder()), real.native()) &&
           disc.StaysOnDisc(path);
}

DiscOpenPlan PlanOpenOnDisc(const DiscAccess& disc, const std::string& file,
                            const std::string& folder) {
    if (file.empty())
        return {kShellFileNotFound, {}, {}};

    // A file: URL and an absolute path name a path, which must lie on the disc like any other
    // (a web address is no path and is judged by ShellOpen).
    std::string path = file;
    if (IsFileUrl(file)) {
        const auto local = PathOfFileUrl(file);
        if (!local)
            return {kShellFileNotFound, {}, {}};
        path = *local;
    }
    const bool absolute = path.front() == '/';
    std::string onDisc = path;
    if (!absolute) {
        onDisc = folder;
        if (onDisc.empty() || onDisc.back() != '/')
            onDisc += '/';
        onDisc += path;
    }
    onDisc = disc.Find(onDisc);
    if (!disc.StaysOnDisc(onDisc))
        return {kShellFileNotFound, {}, {}};
    if (!disc.IsImage()) {
        // Whatever way it is named ("..", an absolute path, a link), it must end on the disc.
        if (!LiesOnFolderDisc(disc, onDisc))
            return {kShellFileNotFound, {}, {}};
        DiscOpenPlan plan;
        plan.shell = PlanShellOpen(path, folder);
        plan.failure = plan.shell.code;
        return plan;
    }
    if (!disc.Exists(onDisc)) {
        // Nothing of that name on the disc: a web address still opens, anything else is missing.
        if (!absolute && !IsFileUrl(file) && IsWebAddress(file))
            return {0, {}, {}};
        return {kShellFileNotFound, {}, {}};
    }
    return {0, onDisc, {}};
}

DiscOpenResult OpenOnDisc(frmMainForm& f, const std::string& file, const std::string& folder,
                          bool withFolder) {
    const auto disc = DiscOf(f.state);
    const DiscOpenPlan plan = PlanOpenOnDisc(*disc, file, folder);
    if (plan.failure)
        return {plan.failure, {}};
    if (!disc->IsImage())
        return {ShellOpenAsPlanned(plan.shell, ""), {}};
    if (plan.inImage.empty())
        return {ShellOpen(f.Handle(), file, "", "", kShowNormal), {}};
    const std::string& onDisc = plan.inImage;

    // Taken out of the image on a worker thread; the window shows how far it has come and can
    // cancel it when it takes more than a moment. A cancelled extraction whose read stalls is
    // left to its thread, which owns all it works with.
    struct Extraction {
        ExtractProgress progress;
        std::optional<std::filesystem::path> real;
        std::string error;
    };
    const auto job = std::make_shared<Extraction>();
    CopyProgressView what;
    const std::filesystem::path shown(onDisc);
    what.fileName = Display(shown.filename().native());
    what.fromFolder = Display(shown.parent_path().native());
    what.toFolder = Display(DefaultResourceCache().root.native());
    what.filesTotal = 1;
    const TaskEnd end = RunWithProgress(&f, what, job->progress.bytesDone, job->progress.bytesTotal,
                                        job->progress.cancel, [job, disc, onDisc, withFolder] {
                                            job->real = disc->RealPath(onDisc, withFolder,
                                                                       job->error, &job->progress);
                                        });
    if (end != TaskEnd::Done)
        return {0, {}, true};
    const auto& real = job->real;
    if (!real)
        return {0, job->error.empty() ? std::string("The file cannot be read.") : job->error};
    return {ShellOpen(f.Handle(), real->filename().native(), "", real->parent_path().native(),
                      kShowNormal),
            {}};
}
