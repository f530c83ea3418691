#include "startup/StartupPictures.h"

#include "browse/DiscFiles.h"
#include "disc/DiscAccess.h"

#include <QString>
#include <algorithm>
#include <functional>
#include <future>
#include <system_error>

namespace {

// How many lookups of pictures are under way at once on a folder disc.
constexpr std::size_t kConcurrentLookups = 4;

} // namespace

std::vector<std::string> SectionPicturePaths(const AppState& s,
                                             const StartupConfiguration& config) {
    std::vector<std::string> paths;
    for (const PlacedSectionButton& placed : config.placedButtons)
        paths.push_back(
            DiscPath(s, "buttons\\" + s.SectionImages[static_cast<size_t>(placed.index)]));
    return paths;
}

std::vector<std::string> ReachableHoverPictures(const AppState& s,
                                                const StartupConfiguration& config) {
    std::vector<std::string> reachable;
    for (const PlacedSectionButton& placed : config.placedButtons)
        reachable.push_back(s.HoverImages[static_cast<size_t>(placed.index)]);
    reachable.push_back(s.HoverImages[kHoverExit]);
    if (s.ShowHelpButton)
        reachable.push_back(s.HoverImages[kHoverHelp]);
    reachable.push_back(s.HoverImages[kHoverOpenInstall]);
    reachable.push_back(DiscPath(s, kInstallOverPicture));
    reachable.push_back(s.HoverImages[kHoverSave]);
    reachable.push_back(s.HoverImages[kHoverHome]);
    return reachable;
}

namespace {

// Runs each(i) for every i below `count`. On a folder disc each is a request of its own: a few at
// a time overlap their round trips, as a share or a drive's command queue lets them. An image
// answers from memory, on this thread.
void ForEachLookup(const DiscAccess& disc, std::size_t count,
                   const std::function<void(std::size_t)>& each) {
    const std::size_t threads =
        disc.IsImage() ? 1 : std::clamp<std::size_t>(count, 1, kConcurrentLookups);
    const auto share = [&](std::size_t first) {
        for (std::size_t i = first; i < count; i += threads)
            each(i);
    };
    std::vector<std::future<void>> others;
    for (std::size_t t = 1; t < threads; ++t) {
        try {
            others.push_back(std::async(std::launch::async, share, t));
        } catch (const std::system_error&) {
            share(t); // no thread to spare: this one does that share too
        }
    }
    share(0);
    for (std::future<void>& other : others)
        other.get();
}

} // namespace

std::vector<std::string> FindPictures(const AppState& s, const std::vector<std::string>& paths) {
    const auto disc = DiscOf(s);
    std::vector<std::string> found(paths.size());
    ForEachLookup(*disc, paths.size(), [&](std::size_t i) { found[i] = disc->Find(paths[i]); });
    return found;
}

std::vector<std::string> PicturesNotOnDisc(const AppState& s,
                                           const std::vector<std::string>& paths) {
    const auto disc = DiscOf(s);
    std::vector<char> held(paths.size());
    ForEachLookup(*disc, paths.size(),
                  [&](std::size_t i) { held[i] = disc->HoldsFile(disc->Find(paths[i])); });
    std::vector<std::string> absent;
    for (std::size_t i = 0; i < paths.size(); ++i)
        if (!held[i])
            absent.push_back(paths[i]);
    return absent;
}

std::vector<std::string> PicturesStartUpNames(const AppState& s, const StartupConfiguration& config,
                                              bool backgroundLoaded,
                                              const std::vector<StartupPicture>& set) {
    const auto in = [](const std::vector<std::string>& list, const std::string& path) {
        return std::find(list.begin(), list.end(), path) != list.end();
    };
    // The pictures not read yet, each asked of the disc once.
    std::vector<std::string> later, loaded;
    for (const StartupPicture& p : set)
        if (p.loaded)
            loaded.push_back(p.path);
        else if (!p.shown && !in(later, p.path))
            later.push_back(p.path);
    const std::vector<std::string> reachable = ReachableHoverPictures(s, config);
    for (const std::string& path : reachable)
        if (!in(later, path) && !in(loaded, path))
            later.push_back(path);
    const std::vector<std::string> absent = PicturesNotOnDisc(s, later);

    std::vector<std::string> named;
    if (!backgroundLoaded)
        named.push_back(DiscPath(s, kFixedPictures[0]));
    for (const StartupPicture& p : set)
        if (p.shown ? !p.loaded : in(absent, p.path))
            named.push_back(p.path);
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

MessageBoxRequest MakeMissingPicturesWarning(const std::vector<std::string>& missing) {
    std::string text = MissingPicturesLead(missing.size());
    text += "\r\n";
    for (const std::string& p : missing)
        text +=
            "\r\n" + QString::fromUtf8(p.data(), static_cast<qsizetype>(p.size())).toStdString();
    return {"Warning", text, MsgIcon::Exclamation, MsgButtons::Ok};
}

std::string PictureFindingText(const std::string& path, const std::string& why) {
    std::string reason = why.empty() ? std::string("not decodable") : why;
    if (reason[0] >= 'a' && reason[0] <= 'z')
        reason[0] = static_cast<char>(reason[0] - 'a' + 'A');
    if (reason.back() != '.')
        reason += '.';
    return MakeMissingPicturesWarning({path}).text + "\r\n\r\n" + reason;
}
