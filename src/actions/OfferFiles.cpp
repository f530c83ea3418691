#include "actions/OfferFiles.h"

#include "actions/CapitalLetters.h"
#include "actions/CopiedFilesData.h"
#include "actions/DiscOpen.h"
#include "browse/DiscFiles.h"
#include "copy/qt/ProgressTask.h"
#include "disc/DiscFileOpener.h"
#include "forms/frmMainForm.h"
#include "image/ImageCache.h"
#include "launch/ShellErrorText.h"
#include "launch/ShellOpen.h"
#include "system/DisplayText.h"

#include <QClipboard>
#include <QDrag>
#include <QGuiApplication>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>

namespace {

// A file to offer: its path on the disc, and its name as the warnings give it.
struct Candidate {
    std::string path;
    std::string name;
};

struct Refusal {
    std::string name;
    std::string reason;
};

struct Gathered {
    std::vector<std::string> paths; // the paths to hand over
    std::vector<Refusal> refused;
    bool cancelled = false;
};

QString Display(const std::string& text) {
    return QString::fromStdString(DisplayText(text));
}

// Why Save would not copy a file of a folder disc, or nothing when it would: the copy opens it
// through the disc's file opener, which refuses a way off the disc, and copies regular files only.
std::optional<std::string> FolderRefusal(DiscFileOpener& opener, const std::string& path) {
    switch (const int err = opener.Copyable(path)) {
    case 0:
        return std::nullopt;
    case ENOENT:
        return ShellErrorText(kShellFileNotFound);
    case EISDIR:
    case EINVAL:
        return std::string("It is not an ordinary file (it is a folder, a pipe or a device), so "
                           "it cannot be copied.");
    default:
        return std::string(std::strerror(err)) + ".";
    }
}

// The files as they may leave the disc: from a folder, each that Save would copy, under its
// checked path; from an image, each taken out into the cache (on a worker thread, with the
// progress window and its Cancel when that takes longer than a moment).
Gathered Gather(frmMainForm& f, const std::vector<Candidate>& files, const OfferHooks& hooks) {
    Gathered g;
    const auto disc = DiscOf(f.state);
    if (!disc->IsImage()) {
        const auto opener = disc->NewFileOpener();
        for (const Candidate& c : files) {
            const auto refusal =
                opener ? FolderRefusal(*opener, c.path)
                       : std::optional<std::string>(ShellErrorText(kShellFileNotFound));
            if (refusal)
                g.refused.push_back({c.name, *refusal});
            else
                g.paths.push_back(c.path);
        }
        return g;
    }
    if (files.empty())
        return g;
    // Shared with the worker thread, which a cancelled extraction whose read stalls outlives
    // this call.
    struct Extraction {
        ExtractProgress progress;
        std::vector<std::string> paths;
        std::vector<std::optional<std::filesystem::path>> real;
        std::vector<std::string> errors;
        std::function<void()> beforeExtract;
    };
    const auto job = std::make_shared<Extraction>();
    for (const Candidate& c : files)
        job->paths.push_back(c.path);
    job->real.resize(files.size());
    job->errors.resize(files.size());
    job->beforeExtract = hooks.beforeExtract;
    CopyProgressView what;
    const std::filesystem::path shown(files.front().path);
    what.fileName = Display(shown.filename().native());
    what.fromFolder = Display(shown.parent_path().native());
    what.toFolder = Display(DefaultResourceCache().root.native());
    what.filesTotal = static_cast<int>(files.size());
    const TaskEnd end = RunWithProgress(
        &f, what, job->progress.bytesDone, job->progress.bytesTotal, job->progress.cancel,
        [job, disc] {
            for (size_t i = 0; i < job->paths.size() && !job->progress.cancel; ++i) {
                if (job->beforeExtract)
                    job->beforeExtract();
                // The bar shows each file's own way out of the image.
                job->progress.bytesDone = 0;
                job->real[i] = disc->RealPath(job->paths[i], false, job->errors[i], &job->progress);
            }
        },
        hooks.showAfterMs);
    if (end != TaskEnd::Done) {
        g.cancelled = true;
        return g;
    }
    for (size_t i = 0; i < files.size(); ++i) {
        if (job->real[i])
            g.paths.push_back(job->real[i]->native());
        else
            g.refused.push_back({files[i].name, job->errors[i].empty() ? "The file cannot be read."
                                                                       : job->errors[i]});
    }
    return g;
}

void ShowRefusals(frmMainForm& f, const std::vector<Refusal>& refused) {
    for (const Refusal& r : refused)
        f.messages.Show({"Warning", "File: " + CapitalLetters(r.name) + "\r\n\r\n" + r.reason,
                         MsgIcon::Exclamation, MsgButtons::Ok});
}

std::vector<Candidate> SelectedFiles(const frmMainForm& f) {
    const FileListControl& list = *f.flbFileList;
    std::vector<Candidate> files;
    const std::string& folder = list.Folder().native();
    for (int i = 0; i < list.Count(); ++i)
        if (list.IsSelected(i)) {
            std::string name(list.Name(i));
            files.push_back({folder + "/" + name, name});
        }
    return files;
}

// The selected entry's file, when it names a file on the disc (relative to the disc folder, as
// Open takes it); none for a web address, an empty or absolute value, or what is not there.
std::vector<Candidate> EntryFile(const frmMainForm& f) {
    const int selected = f.lstCustomEntries->SelectedIndex();
    const std::vector<CustomEntry>& entries = f.state.CustomEntries;
    if (selected < 0 || static_cast<size_t>(selected) >= entries.size())
        return {};
    const std::string& file = entries[static_cast<size_t>(selected)].file;
    if (file.empty() || file.front() == '/' || file.front() == '\\')
        return {};
    const auto disc = DiscOf(f.state);
    const std::string path = disc->Find(DiscPath(f.state, file));
    if (!disc->Exists(path))
        return {};
    if (!disc->IsImage() && !LiesOnFolderDisc(*disc, path))
        return {{"", file}}; // refused below as off the disc
    return {{path, file}};
}

// Refuses a candidate without a path (one that leads off the disc) before anything is read.
Gathered GatherFiles(frmMainForm& f, std::vector<Candidate> files, const OfferHooks& hooks) {
    std::vector<Refusal> off;
    std::erase_if(files, [&](const Candidate& c) {
        if (!c.path.empty())
            return false;
        off.push_back({c.name, ShellErrorText(kShellFileNotFound)});
        return true;
    });
    Gathered g = Gather(f, files, hooks);
    g.refused.insert(g.refused.begin(), off.begin(), off.end());
    return g;
}

// Starts the drag from `source` while the button that began it is still held: a press that
// ended while the files were taken out of an image drags nothing.
void Drag(frmMainForm& f, QObject* source, std::vector<Candidate> files, const OfferHooks& hooks) {
    if (files.empty())
        return;
    const Gathered g = GatherFiles(f, std::move(files), hooks);
    if (g.cancelled)
        return;
    if (!g.paths.empty() && (QGuiApplication::mouseButtons() & Qt::LeftButton)) {
        // Qt deletes the drag once it has ended.
        auto* drag = new QDrag(source);
        drag->setMimeData(CopiedFilesData(g.paths, false).release());
        drag->exec(Qt::CopyAction, Qt::CopyAction);
    }
    ShowRefusals(f, g.refused);
}

void Copy(frmMainForm& f, std::vector<Candidate> files, const OfferHooks& hooks) {
    if (files.empty())
        return;
    const Gathered g = GatherFiles(f, std::move(files), hooks);
    if (g.cancelled)
        return;
    if (!g.paths.empty())
        QGuiApplication::clipboard()->setMimeData(CopiedFilesData(g.paths, true).release());
    ShowRefusals(f, g.refused);
}

} // namespace

void DragSelectedFiles(frmMainForm& f, const OfferHooks& hooks) {
    Drag(f, f.flbFileList, SelectedFiles(f), hooks);
}

void CopySelectedFilesToClipboard(frmMainForm& f, const OfferHooks& hooks) {
    Copy(f, SelectedFiles(f), hooks);
}

void DragCustomEntry(frmMainForm& f, const OfferHooks& hooks) {
    Drag(f, f.lstCustomEntries, EntryFile(f), hooks);
}

void CopyCustomEntryToClipboard(frmMainForm& f, const OfferHooks& hooks) {
    Copy(f, EntryFile(f), hooks);
}
