/*
 * Decides which pictures of the disc start-up reports as missing, and words the report. The hover
 * pictures the user can reach are listed from the configuration and looked up on the disc, on a
 * second thread or on demand. That answer is merged with the load results start-up passes in, and
 * the paths left over become the lines of one warning text. Paths are matched as exact strings, so
 * the lists compared must build them the same way.
 */
#include "startup/StartupPictures.h"

#include "browse/DiscFiles.h"
#include "disc/DiscAccess.h"
#include "views/HoverOverlay.h"

#include <QString>
#include <algorithm>
#include <system_error>

std::vector<std::string> SectionPicturePaths(const AppState& s,
                                             const StartupConfiguration& config) {
    std::vector<std::string> paths;
    // The index of a placed button is used unchecked, so it must lie within the table of section
    // images.
    for (const PlacedSectionButton& placed : config.placedButtons)
        paths.push_back(
            DiscPath(s, "buttons\\" + s.SectionImages[static_cast<size_t>(placed.index)]));
    return paths;
}

namespace {

// The reachable hover pictures, of the table of hover pictures `hover` (HoverImagePaths).
std::vector<std::string> ReachableOf(const AppState& s, const StartupConfiguration& config,
                                     const std::vector<std::string>& hover) {
    std::vector<std::string> reachable;
    for (const PlacedSectionButton& placed : config.placedButtons)
        reachable.push_back(hover[static_cast<size_t>(placed.index)]);
    reachable.push_back(hover[kHoverExit]);
    if (s.ShowHelpButton)
        reachable.push_back(hover[kHoverHelp]);
    reachable.push_back(hover[kHoverOpenInstall]);
    reachable.push_back(DiscPath(s, kInstallOverPicture));
    reachable.push_back(hover[kHoverSave]);
    reachable.push_back(hover[kHoverHome]);
    return reachable;
}

// The name found on the disc serves only for the test. The path goes back as it was given, so that
// callers can look it up in their own lists.
std::vector<std::string> NotOnDisc(const DiscAccess& disc, const std::vector<std::string>& paths) {
    std::vector<std::string> absent;
    for (const std::string& path : paths)
        if (!disc.HoldsFile(disc.Find(path)))
            absent.push_back(path);
    return absent;
}

} // namespace

std::vector<std::string> ReachableHoverPictures(const AppState& s,
                                                const StartupConfiguration& config) {
    return ReachableOf(s, config, s.HoverImages);
}

// The hover table is computed here instead of being taken from s.HoverImages, so the test does not
// depend on that member being filled already.
HoverPicturesTest::HoverPicturesTest(const AppState& s, const StartupConfiguration& config)
    : disc_(DiscOf(s)),
      paths_(ReachableOf(s, config, HoverImagePaths(s, config.ninthButtonPlaced))) {
    // An image answers from its index in memory, when asked.
    if (disc_->IsImage())
        return;
    try {
        // The task captures its own share of the disc and a copy of the paths, so it touches no
        // member of this object while it runs.
        running_ = std::async(std::launch::async,
                              [disc = disc_, paths = paths_] { return NotOnDisc(*disc, paths); });
    } catch (const std::system_error&) {
        // No thread to spare: the test runs when its answer is asked for.
    }
}

// Once Absent has fetched the result the future is no longer valid, and there is nothing left to
// wait for.
HoverPicturesTest::~HoverPicturesTest() {
    if (running_.valid())
        running_.wait();
}

// A future yields its result only once, so the first call stores it and later calls return the
// stored list. Without a running task the disc is asked here, on the calling thread. An exception
// thrown in the task comes out of get() here.
const std::vector<std::string>& HoverPicturesTest::Absent() {
    if (!absent_)
        absent_ = running_.valid() ? running_.get() : NotOnDisc(*disc_, paths_);
    return *absent_;
}

std::vector<std::string> PicturesNotOnDisc(const AppState& s,
                                           const std::vector<std::string>& paths) {
    return NotOnDisc(*DiscOf(s), paths);
}

std::vector<std::string> PicturesStartUpNames(const AppState& s, const StartupConfiguration& config,
                                              bool backgroundLoaded,
                                              const std::vector<StartupPicture>& set,
                                              HoverPicturesTest& hovers) {
    const auto in = [](const std::vector<std::string>& list, const std::string& path) {
        return std::find(list.begin(), list.end(), path) != list.end();
    };
    // The pictures not read yet, each asked of the disc once: those of the controls not shown
    // now, then the reachable hover pictures, which `hovers` asked.
    std::vector<std::string> later, loaded;
    // A shown picture that failed to load enters neither list: its failed load is enough to name
    // it, without asking the disc.
    for (const StartupPicture& p : set)
        if (p.loaded)
            loaded.push_back(p.path);
        else if (!p.shown && !in(later, p.path))
            later.push_back(p.path);
    std::vector<std::string> absent = PicturesNotOnDisc(s, later);
    const std::vector<std::string> reachable = ReachableHoverPictures(s, config);
    // Paths in `later` have just been answered by PicturesNotOnDisc, and those in `loaded` were
    // read, so the hover test adds only what neither list covers.
    for (const std::string& path : hovers.Absent())
        if (!in(later, path) && !in(loaded, path))
            absent.push_back(path);

    std::vector<std::string> named;
    if (!backgroundLoaded)
        named.push_back(DiscPath(s, kFixedPictures[0]));
    for (const StartupPicture& p : set)
        if (p.shown ? !p.loaded : in(absent, p.path))
            named.push_back(p.path);
    // A hover picture that is also in `set` may have been named above, and is not named twice.
    for (const std::string& path : reachable)
        if (in(absent, path) && !in(named, path))
            named.push_back(path);
    return named;
}

std::vector<std::string> PicturesShownNext(const AppState& s, const StartupConfiguration& config) {
    std::vector<std::string> next = ReachableHoverPictures(s, config);
    for (const char* rel : {"buttons\\btn_open.gif", "buttons\\btn_install.gif",
                            "buttons\\btn_save.gif", "buttons\\btn_home.gif"})
        next.push_back(DiscPath(s, rel));
    return next;
}

std::string MissingPicturesLead(std::size_t count) {
    return count == 1 ? "This picture of the disc could not be loaded:"
                      : "These pictures of the disc could not be loaded:";
}

// The lead ends with one line break and each path starts with another, which leaves a blank line
// below the lead. The trip through QString replaces bytes that are not valid UTF-8, as a path may
// hold them.
MessageBoxRequest MakeMissingPicturesWarning(const std::vector<std::string>& missing) {
    std::string text = MissingPicturesLead(missing.size());
    text += "\r\n";
    for (const std::string& p : missing)
        text +=
            "\r\n" + QString::fromUtf8(p.data(), static_cast<qsizetype>(p.size())).toStdString();
    return {"Warning", text, MsgIcon::Exclamation, MsgButtons::Ok};
}

// The reason is given a capital and a full stop: "file is cut short" becomes "File is cut short."
// and an empty one "Not decodable." The fallback also ensures there is a first and a last
// character to look at.
std::string PictureFindingText(const std::string& path, const std::string& why) {
    std::string reason = why.empty() ? std::string("not decodable") : why;
    if (reason[0] >= 'a' && reason[0] <= 'z')
        reason[0] = static_cast<char>(reason[0] - 'a' + 'A');
    if (reason.back() != '.')
        reason += '.';
    return MakeMissingPicturesWarning({path}).text + "\r\n\r\n" + reason;
}
