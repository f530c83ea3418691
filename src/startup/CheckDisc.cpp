#include "startup/CheckDisc.h"

#include "actions/CapitalLetters.h"
#include "actions/DiscOpen.h"
#include "browse/ChapterLists.h"
#include "browse/DiscFiles.h"
#include "browse/FolderWarning.h"
#include "browse/SectionFolders.h"
#include "config/ConfigReports.h"
#include "config/LoadConfiguration.h"
#include "controls/FolderLister.h"
#include "disc/DiscAccess.h"
#include "disc/DiscLocation.h"
#include "image/ImageCache.h"
#include "launch/ShellErrorText.h"
#include "launch/ShellOpen.h"
#include "pictures/PictureFile.h"
#include "startup/CheckDiscFiles.h"
#include "startup/StartupPictures.h"
#include "system/MessageBoxService.h"
#include "text/PathParts.h"
#include "views/HoverOverlay.h"
#include "views/Views.h"

#include <QCoreApplication>
#include <algorithm>
#include <cstdio>
#include <map>
#include <string_view>

namespace {

constexpr const char* kNoValue = "NoValue";

// Keeps every box start-up shows, answering OK.
class BoxRecorder : public MessageBoxService {
public:
    MsgAnswer Show(const MessageBoxRequest& box) override {
        shown.push_back(box);
        return MsgAnswer::Ok;
    }
    // In the order of showing, which Run keeps when it turns the boxes into findings.
    std::vector<MessageBoxRequest> shown;
};

class Checker {
public:
    Checker(const DiscLocation& location, std::shared_ptr<const DiscAccess> disc,
            Findings& findings)
        : location_(location), findings_(findings) {
        // The closing slash matters twice: Relative cuts this text off the front of paths, and
        // OnDisc appends file names straight to it. "/media/disc" is stored as "/media/disc/".
        s_.AppFolder = location.appFolder;
        if (s_.AppFolder.empty() || s_.AppFolder.back() != '/')
            s_.AppFolder += '/';
        s_.Disc = std::move(disc);
        // Must come after AppFolder is set, because Relative compares against it.
        iniName_ = Relative(location.configFile.native());
    }

    void Run() {
        // Start-up: the fixed pictures, the configuration with its reports, the section
        // pictures and the hover pictures; the pictures' warning comes last, as in the window.
        std::vector<std::pair<std::string, std::string>> missing;
        for (const char* rel : kFixedPictures)
            CheckPicture(DiscPath(s_, rel), missing);
        BoxRecorder boxes;
        const StartupConfiguration config =
            LoadConfiguration(location_.configFile, s_, boxes, *s_.Disc);
        for (const MessageBoxRequest& box : boxes.shown)
            findings_.Error(PlaceOfReport(box.text), box.text);
        for (const std::string& path : SectionPicturePaths(s_, config))
            CheckPicture(path, missing);
        s_.HoverImages = HoverImagePaths(s_, config.ninthButtonPlaced);
        for (const std::string& path : ReachableHoverPictures(s_, config))
            if (std::none_of(missing.begin(), missing.end(),
                             [&](const auto& m) { return m.first == path; }))
                CheckPicture(path, missing);
        // Every picture is decoded here, also those start-up only finds missing or not when
        // they are shown; each gets the words of start-up's box.
        for (const auto& [path, why] : missing)
            findings_.Error(Relative(path), PictureFindingText(path, why));

        for (const PlacedSectionButton& placed : config.placedButtons) {
            if (placed.index == AppState::kSections - 1 && s_.ShowCustomItems == 1)
                continue; // the ninth button shows the custom entries instead of a folder
            CheckSection(placed.index);
        }
        if (config.customEntriesRead)
            CheckCustomEntries();
        if (s_.ShowHelpButton)
            CheckHelpFile();
        CheckInstallers();
        CheckWebAddress();
    }

private:
    // A path below the disc folder as the place of a finding: relative to the disc folder,
    // escaped.
    std::string Relative(const std::string& path) const {
        // With the disc folder "/d/", the path "/d/pics/a.png" becomes "pics/a.png".
        if (path.compare(0, s_.AppFolder.size(), s_.AppFolder) == 0)
            return EscapeName(path.substr(s_.AppFolder.size()));
        // A path outside the disc folder keeps its full form.
        return EscapeName(path);
    }

    // Gives places such as "disc.ini [INIT] URL".
    std::string Setting(const std::string& section, const std::string& key) const {
        return iniName_ + " [" + section + "] " + key;
    }

    void CheckPicture(const std::string& path,
                      std::vector<std::pair<std::string, std::string>>& missing) const {
        std::string why;
        if (!CanLoadPicture(FindOnDisc(s_, path), &why, s_.Disc.get()))
            missing.emplace_back(path, why);
    }

    // The setting a start-up box is about, from the box's own text.
    std::string PlaceOfReport(const std::string& text) const {
        static const std::map<ConfigReport, std::string> keys = {
            {ConfigReport::B, "Book"},
            {ConfigReport::D, "DefaultFolder"},
            {ConfigReport::I, "ISBNID"},
            {ConfigReport::U, "URL"},
            {ConfigReport::S, "Show_Oka#"},
            {ConfigReport::M, "Oka#_Image"},
            {ConfigReport::A, "Oka#_Abbreviation"},
            {ConfigReport::F, "Oka#_Folder"},
            {ConfigReport::H, "Oka#_Heading"},
            {ConfigReport::W1, "welcome_text1"},
            {ConfigReport::W2, "welcome_text2"},
        };
        for (const auto& [report, key] : keys) {
            // The text is found by building each report for each section number and comparing the
            // whole of it. A report whose text does not depend on the number matches at n = 0
            // already.
            for (int n = 0; n < AppState::kSections; ++n) {
                if (MakeConfigReport(report, n).text != text)
                    continue;
                // Only keys with a "#" take the number: for n = 3, "Oka#_Image" becomes
                // "Oka3_Image", while "URL" stays as it is.
                std::string name = key;
                if (const auto hash = name.find('#'); hash != std::string::npos)
                    name.replace(hash, 1, std::to_string(n));
                return Setting("INIT", name);
            }
        }
        // "The value V of KEY in the INI file is outside the range ..."
        constexpr std::string_view lead = "The value ";
        // The key is what stands between the two markers. In "The value 7 of KEY in the INI file
        // is outside", `of` is 11 and `in` is 18, so three characters from position 15 are taken:
        // "KEY".
        const auto of = text.find(" of ");
        const auto in = text.find(" in the INI file is outside");
        if (text.starts_with(lead) && of != std::string::npos && in != std::string::npos && of < in)
            return Setting("INIT", text.substr(of + 4, in - of - 4));
        if (text.starts_with("The INI file holds more than"))
            return iniName_ + " [ITEM_n]";
        // A text that fits none of the patterns is still reported, against the configuration file
        // as a whole.
        return iniName_;
    }

    // Lists a folder as the window's lists do; false with the window's warning as an error.
    bool List(FolderLister& lister, const std::string& folder) {
        if (lister.SetFolder(folder, s_.Disc.get()))
            return true;
        findings_.Error(Relative(folder), UnreadableFolderText(folder, lister.Error()));
        return false;
    }

    // The files one entry of a list shows, counted, with the extensions the viewer installers
    // are offered for.
    void CountFiles(const FolderLister& lister) {
        const NameList& files = lister.Files();
        for (size_t i = 0; i < files.size(); ++i) {
            ++sectionFiles_;
            const std::string n(files[i]);
            std::string ext = GetPathPart(n, '.', CountPathParts(n, '.'));
            // Only A to Z are lowered, whatever the locale, so "PPT" and "ppt" share one count
            // under the lower-case key that CheckInstallers looks up.
            std::transform(ext.begin(), ext.end(), ext.begin(), [](char c) {
                return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
            });
            ++extensions_[ext];
        }
    }

    void WarnUnlistedFiles(const FolderLister& lister, const std::string& folder,
                           const char* beside) {
        // These files are left out of sectionFiles_ and extensions_, so they neither raise the
        // section's total nor lead to a warning about an installer.
        const std::size_t n = lister.Files().size();
        if (n > 0)
            findings_.Warning(Relative(folder),
                              std::to_string(n) + (n == 1 ? " file lies" : " files lie") +
                                  " in this folder beside its " + beside +
                                  ": the launcher does not list " + (n == 1 ? "it." : "them."));
    }

    void CheckSection(int n) {
        // GetSectionFolder is given nothing but the state, so the section has to be chosen here
        // first. The name counts from one: index 0 is "Oka_1".
        s_.CurrentSection = "Oka_" + std::to_string(n + 1);
        const std::string& heading = s_.SectionHeadings[static_cast<size_t>(n)];
        const std::string folder = GetSectionFolder(s_);
        // sectionFiles_ runs on through all sections, so this section's share is a difference: 40
        // before and 52 after means 12 files.
        const std::size_t before = sectionFiles_;
        int chapters = 0;
        int entries = 0;
        FolderLister lister;
        if (!List(lister, folder))
            return;
        // Without sub-folders the section shows its own files. With them it shows chapters
        // instead, and files lying beside them are only warned about.
        if (lister.Count() == 0) {
            CountFiles(lister);
            if (lister.Files().empty())
                // The window's designed answer for a section a disc leaves empty: worth
                // knowing, but nothing is broken.
                findings_.Warning(Relative(folder), EmptySectionText(heading));
        } else {
            WarnUnlistedFiles(lister, folder, "chapters");
            const std::vector<std::string> names = SubFolderNames(lister);
            chapters = static_cast<int>(names.size());
            for (const std::string& chapter : names)
                entries += CheckChapter(folder + "/" + chapter);
        }
        const std::size_t files = sectionFiles_ - before;
        // Built up piece by piece, leaving out what is zero: "The section "Audio" lists 12 files
        // in 3 chapters and 4 sub-chapter entries."
        std::string text = "The section \"" + heading + "\" lists " + std::to_string(files) +
                           (files == 1 ? " file" : " files");
        if (chapters > 0)
            text += " in " + std::to_string(chapters) + (chapters == 1 ? " chapter" : " chapters");
        if (entries > 0)
            text += " and " + std::to_string(entries) +
                    (entries == 1 ? " sub-chapter entry" : " sub-chapter entries");
        // Given for an empty section too, beside its warning, but not for a folder that could not
        // be read, where the error stands alone.
        findings_.Note(Relative(folder), text + ".");
    }

    // One chapter as LoadChapter shows it; returns the number of sub-chapter entries.
    int CheckChapter(const std::string& chapterFolder) {
        FolderLister lister;
        if (!List(lister, chapterFolder))
            return 0;
        if (lister.Count() == 0) {
            if (lister.Files().empty())
                findings_.Warning(Relative(chapterFolder),
                                  "The chapter is listed empty: it holds no file the launcher "
                                  "lists.");
            CountFiles(lister);
            return 0;
        }
        WarnUnlistedFiles(lister, chapterFolder, "sub-chapters");
        // The sub-chapter list is flat but covers two levels. A folder A that holds A1 gives the
        // entries "A" and "A/A1", each checked on its own.
        std::vector<std::string> paths;
        for (const std::string& name : SubFolderNames(lister)) {
            const std::string folder = chapterFolder + "/" + name;
            paths.push_back(folder);
            FolderLister inner;
            // The result is not looked at here because the same folder is already in `paths`:
            // CheckSubChapter lists it again and reports the failure once.
            inner.SetFolder(folder, s_.Disc.get());
            for (const std::string& sub : SubFolderNames(inner))
                paths.push_back(folder + "/" + sub);
        }
        for (const std::string& folder : paths)
            CheckSubChapter(folder, chapterFolder);
        // Counts the entries as the list shows them, so empty and unreadable ones are included.
        return static_cast<int>(paths.size());
    }

    // One entry of the sub-chapter list as LoadSubChapter shows it.
    void CheckSubChapter(const std::string& folder, const std::string& chapterFolder) {
        FolderLister lister;
        if (!List(lister, folder))
            return;
        CountFiles(lister);
        if (lister.Files().empty())
            findings_.Warning(Relative(folder),
                              "The sub-chapter entry is listed empty: it holds no file the "
                              "launcher lists.");
        // Entries two levels below the chapter list only their files.
        const bool deepest =
            folder.compare(0, chapterFolder.size() + 1, chapterFolder + "/") == 0 &&
            folder.find('/', chapterFolder.size() + 1) != std::string::npos;
        // For the chapter "/d/S/C" the search for a slash starts at position 7: "/d/S/C/A/B" has
        // one after that and is deepest, "/d/S/C/A" has none. Folders inside the latter are
        // entries themselves, so they call for no warning.
        if (deepest && lister.Count() > 0)
            findings_.Warning(Relative(folder),
                              std::to_string(lister.Count()) +
                                  (lister.Count() == 1 ? " folder lies" : " folders lie") +
                                  " deeper than the launcher's lists reach: what " +
                                  (lister.Count() == 1 ? "it holds" : "they hold") +
                                  " is never listed.");
    }

    // The file of a custom entry, the help file or an installer, as opening it finds it: on
    // the disc below the disc folder (letter case ignored where the exact name is missing).
    // True when it is there and can be opened without a link leading off the disc.
    bool OnDisc(const std::string& file, bool& offDisc) const {
        // Cleared before the early returns, so that a false result with offDisc still false means
        // missing, and with offDisc true means a link off the disc.
        offDisc = false;
        // An empty name would otherwise stand for the disc folder itself, and an absolute path
        // does not name something below it.
        if (file.empty() || file.front() == '/')
            return false;
        const std::string path = s_.Disc->Find(s_.AppFolder + file);
        if (!s_.Disc->Exists(path))
            return false;
        offDisc = !s_.Disc->StaysOnDisc(path);
        return !offDisc;
    }

    // The code with which opening a custom entry's file fails before anything starts: the
    // window's own decision (PlanOpenOnDisc). 0 when it would open.
    int32_t OpenFailure(const std::string& file) const {
        return PlanOpenOnDisc(*s_.Disc, file, s_.AppFolder).failure;
    }

    void CheckCustomEntries() {
        for (size_t k = 0; k < s_.CustomEntries.size(); ++k) {
            const CustomEntry& entry = s_.CustomEntries[k];
            // Entries are stored from 0 but named from 1: the first one is "ITEM_1".
            const std::string section = "ITEM_" + std::to_string(k + 1);
            // A failure code of 0 means the entry would open, and then nothing is reported.
            if (const int32_t failure = OpenFailure(entry.file))
                findings_.Error(Setting(section, "file"), "File: " + CapitalLetters(entry.file) +
                                                              "\r\n\r\n" + ShellErrorText(failure));
            // The value is compared exactly as stored, including its letter case.
            if (entry.button != "open" && entry.button != "install")
                findings_.Warning(Setting(section, "button"),
                                  "The button value \"" + entry.button +
                                      "\" is neither \"open\" nor \"install\": the Open/Install "
                                      "button keeps the picture it had.");
        }
    }

    void CheckHelpFile() {
        const std::string& help = s_.HelpFileName;
        bool offDisc = false;
        // The help setting may name a web address instead of a file, so absence from the disc
        // alone is no error. A link off the disc is one even if its name would pass as an address.
        if (OnDisc(help, offDisc) || (!offDisc && IsWebAddress(help)))
            return;
        findings_.Error(Setting("INIT", "helpname"),
                        offDisc ? "The help file \"" + help +
                                      "\" is a symbolic link that leads off the disc: the Help "
                                      "button does nothing."
                                : "The help file \"" + help +
                                      "\" is not on the disc: the Help button does nothing.");
    }

    void CheckInstallers() {
        static const std::pair<const char*, const char*> viewers[] = {
            {"ppt", "powerpoint_installer.exe"}, {"pdf", "acrobat_installer.exe"}};
        for (const auto& [ext, installer] : viewers) {
            // An installer matters only when the sections list at least one file of its type, so a
            // disc without such files gets no warning.
            const auto listed = extensions_.find(ext);
            if (listed == extensions_.end())
                continue;
            bool offDisc = false;
            if (OnDisc(installer, offDisc))
                continue;
            const std::size_t n = listed->second;
            findings_.Warning(EscapeName(installer),
                              "The sections list " + std::to_string(n) + " ." + ext +
                                  (n == 1 ? " file" : " files") + ", but \"" + installer +
                                  (offDisc ? "\" leads off the disc" : "\" is not on the disc") +
                                  ": when such a file cannot be opened, the launcher offers to "
                                  "install its viewer, and then nothing happens.");
        }
    }

    void CheckWebAddress() {
        const std::string& url = s_.BookUrl;
        if (url == kNoValue)
            return; // start-up reports it
        const std::string where = Setting("INIT", "URL");
        if (!IsWebAddress(url)) {
            findings_.Error(where, "The book's web address \"" + url +
                                       "\" is not a web address (it has no scheme such as "
                                       "\"https:\" and does not start with \"www.\"): the link "
                                       "on the home view cannot open it.");
            return;
        }
        // The cast keeps bytes from 0x80 up, as in UTF-8 letters, from turning negative where char
        // is signed and being taken for control characters.
        const bool blank = std::any_of(url.begin(), url.end(), [](char c) {
            return static_cast<unsigned char>(c) <= 0x20 || c == 0x7F;
        });
        const auto colon = url.find(':');
        const bool bare = url.starts_with("www.")
                              ? url.size() == 4
                              : url.find_first_not_of('/', colon + 1) == std::string::npos;
        if (blank || bare)
            findings_.Error(where, "The book's web address \"" + url + "\" is malformed: " +
                                       (blank ? "it holds a blank or a control character."
                                              : "nothing follows its scheme."));
    }

    const DiscLocation& location_;
    Findings& findings_;
    // The state the launcher's own functions work on. The constructor and LoadConfiguration fill
    // it, and CheckSection changes CurrentSection as it goes.
    AppState s_;
    std::string iniName_;
    // Files listed so far in all sections together; CheckSection takes differences of it.
    std::size_t sectionFiles_ = 0;
    // Number of listed files for each lower-case extension, over all sections. CountFiles writes
    // it and CheckInstallers reads it.
    std::map<std::string, std::size_t> extensions_;
};

} // namespace

// The Checker runs before the file-by-file checks, so findings about start-up and the sections are
// added ahead of those about single files. When the disc cannot be located, neither runs, and the
// result holds only status 2 and the sentence.
DiscCheck CheckDisc(const std::filesystem::path& executable,
                    const std::filesystem::path& argument) {
    DiscCheck check;
    const DiscLocationResult found = LocateDisc(executable, argument);
    if (!found.location) {
        check.status = 2;
        check.sentence = found.error;
        return check;
    }
    const DiscLocation& location = *found.location;
    std::shared_ptr<const DiscAccess> disc;
    if (location.image)
        // Nothing is extracted by a check: a cache below a file that is no folder can hold
        // nothing.
        disc = ImageDiscAccess(location.image, location.innerFolder,
                               ResourceCache{"/dev/null/qv-resources"});
    else
        disc = FolderDiscAccess(location.appFolder);

    Findings findings;
    // The disc pointer is copied into the Checker, not moved, because the folder branch below
    // still asks it for its folder.
    Checker(location, disc, findings).Run();
    if (location.image)
        CheckImageDiscFiles(*location.image, location.innerFolder, findings);
    else
        CheckFolderDiscFiles(disc->AppFolder(), findings);
    check.findings = findings.List();
    // Only errors raise the status: a disc with nothing but warnings and notes gives 0.
    check.status = findings.Count(Severity::Error) > 0 ? 1 : 0;
    return check;
}

namespace {

constexpr const char* kCheckUsage = "usage: QV_Resources --check [--json] DISC  (a disc folder, a "
                                    "disc image, or the disc's launcher or .ini file)";

// A check that cannot run: the sentence on standard error, and with --json also one JSON
// document on standard output, an array with the sentence as its one error, so that a script
// that reads the output always gets an answer. Returns the exit status.
int CannotCheck(bool json, const std::string& where, const std::string& sentence) {
    std::fprintf(stderr, "%s\n", sentence.c_str());
    if (json) {
        const std::string out = FindingsAsJson({{Severity::Error, where, sentence}});
        std::fwrite(out.data(), 1, out.size(), stdout);
        std::fflush(stdout);
    }
    return 2;
}

} // namespace

bool IsCheckCommand(int argc, char** argv) {
    // Starts at 1 because argv[0] is the program's name.
    for (int i = 1; i < argc; ++i)
        if (std::string_view(argv[i]) == "--check")
            return true;
    return false;
}

int RunCheckCommand(int argc, char** argv) {
    bool json = false;
    std::vector<std::string> discs;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--check")
            continue;
        if (arg == "--json")
            json = true;
        else
            discs.emplace_back(arg);
    }
    if (discs.size() != 1)
        return CannotCheck(json, "", kCheckUsage);
    // Pictures are decoded by the toolkit's image readers, which it finds as plug-ins; no
    // window system is needed for that.
    int coreArgc = 1;
    QCoreApplication core(coreArgc, argv);

    const auto executable = RunningExecutable();
    const DiscCheck check =
        CheckDisc(executable ? *executable : std::filesystem::path("/QV_Resources"), discs.front());
    if (check.status == 2)
        return CannotCheck(json, EscapeName(discs.front()), check.sentence);
    const std::string out = json ? FindingsAsJson(check.findings) : FindingsAsLines(check.findings);
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
    return check.status;
}
