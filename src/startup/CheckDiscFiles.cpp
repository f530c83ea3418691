/*
 * Finds problem entries on a disc by one of two walks and words them alike. A folder disc is
 * walked by WalkFolderDisc, which calls back with each folder's names and each entry; an image is
 * walked here, over its index, with an explicit stack. Both walks send a folder's names through
 * CheckNames, and both use kProgramText. Paths stay raw and relative to the disc folder during the
 * walk and are escaped when a finding is written. Findings go straight into the caller's object in
 * the order of the walk, and nothing is kept between calls.
 */
#include "startup/CheckDiscFiles.h"

#include "disc/DirectoryListing.h"
#include "disc/DiscWalk.h"
#include "image/DiscImage.h"
#include "image/ImageCache.h"
#include "launch/ProgramType.h"
#include "system/CaseFold.h"
#include "system/DisplayText.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

namespace {

// The shift is done in 64 bits because the result, 4294967296, does not fit a 32-bit int.
constexpr std::uint64_t kFourGiB = std::uint64_t{4} << 30;

// DisplayText replaces what is not valid UTF-8, so a name that comes back unchanged was valid.
bool ValidUtf8(std::string_view name) {
    return DisplayText(name) == name;
}

// UTF-16 code units of a name; its bytes when it is not UTF-8.
std::size_t Utf16Length(std::string_view name) {
    if (!ValidUtf8(name))
        return name.size();
    std::size_t units = 0;
    for (const char ch : name) {
        const unsigned char c = static_cast<unsigned char>(ch);
        // Continuation bytes (10xxxxxx) add nothing, so each character counts once, at its first
        // byte. A first byte from 0xF0 up starts a four-byte character, which UTF-16 stores as a
        // surrogate pair: C3 A9 counts 1, F0 9F 98 80 counts 2.
        if ((c & 0xC0) != 0x80)
            units += c >= 0xF0 ? 2 : 1;
    }
    return units;
}

// The disc folder itself has the empty path, so its entries get no leading slash: "" and "a" give
// "a", "docs" and "a" give "docs/a".
std::string Joined(const std::string& folder, std::string_view name) {
    return folder.empty() ? std::string(name) : folder + "/" + std::string(name);
}

std::string Quoted(std::string_view bytes) {
    return "\"" + EscapeName(bytes) + "\"";
}

// The checks of names that hold for every disc: UTF-8, and letter case within one folder.
// `names` are the visible entries of the folder `rel` (relative to the disc folder).
void CheckNames(const std::string& rel, const std::vector<std::string>& names, bool joliet,
                Findings& findings) {
    // Keyed by the folded name, so names that differ only in case meet in one list, and these
    // findings come out in the order of the folded names.
    std::map<std::string, std::vector<std::string>> byFold;
    for (const std::string& name : names) {
        // Most names are plain ASCII: nothing to decode.
        const bool ascii = std::all_of(name.begin(), name.end(),
                                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        const bool valid = ascii || ValidUtf8(name);
        if (!valid)
            findings.Warning(EscapeName(Joined(rel, name)),
                             "The name is not valid UTF-8: the launcher lists it with "
                             "replacement characters (written here with \\xNN for each such "
                             "byte).");
        // A name never has more UTF-16 units than bytes, so the cheap byte count rules out most
        // names before the units are counted. Forty two-byte letters are 80 bytes and pass the
        // first test, but are 40 units and are not reported.
        if (joliet && name.size() > kJolietNameLimit && Utf16Length(name) > kJolietNameLimit)
            findings.Warning(EscapeName(Joined(rel, name)),
                             "The name has " + std::to_string(Utf16Length(name)) +
                                 " characters: Joliet names hold at most " +
                                 std::to_string(kJolietNameLimit) +
                                 ", so an ISO 9660 image with Joliet names cannot hold "
                                 "it as it is.");
        byFold[CaseFold(name)].push_back(name);
    }
    for (auto& [fold, same] : byFold) {
        if (same.size() < 2)
            continue;
        // Byte order makes the result independent of the order in which the folder was read, and
        // puts "README" before "readme". The first name is the one the finding is filed under and
        // names as the one taken.
        std::sort(same.begin(), same.end());
        std::string list;
        // The last name is joined with " and ", those between with a comma: three names read "A",
        // "B" and "C", two read "A" and "B".
        for (std::size_t i = 0; i < same.size(); ++i)
            list += (i == 0 ? "" : i + 1 == same.size() ? " and " : ", ") + Quoted(same[i]);
        findings.Warning(EscapeName(Joined(rel, same.front())),
                         "The names " + list +
                             " differ only in letter case: a system that ignores letter case "
                             "reaches only one of them, and where the launcher looks a name up "
                             "without regard to letter case it takes " +
                             Quoted(same.front()) + ".");
    }
}

const char* kProgramText =
    "The file would be started as a program when opened (its name says program, it has an "
    "execute bit and it begins like a program); every other file opens with the desktop's "
    "program for its type.";

const char* SpecialText(WalkedEntry::Kind kind) {
    switch (kind) {
    case WalkedEntry::Kind::Fifo:
        return "a FIFO (named pipe)";
    case WalkedEntry::Kind::CharDevice:
        return "a character device";
    case WalkedEntry::Kind::BlockDevice:
        return "a block device";
    case WalkedEntry::Kind::Socket:
        return "a socket";
    default:
        return nullptr;
    }
}

void CheckWalkedEntry(const WalkedEntry& e, Findings& findings) {
    const std::string where = EscapeName(e.rel);
    switch (e.kind) {
    case WalkedEntry::Kind::LinkNowhere:
        findings.Warning(where, "The symbolic link leads nowhere (its target is " +
                                    Quoted(e.linkTarget) + "): the launcher leaves it out.");
        return;
    case WalkedEntry::Kind::LinkOffDisc:
        findings.Warning(where, "The symbolic link leads off the disc, to " + Quoted(e.resolved) +
                                    " (its target is " + Quoted(e.linkTarget) +
                                    "): the launcher neither lists, opens, runs nor copies it.");
        return;
    case WalkedEntry::Kind::File:
        // The limit itself is included: 4294967295 bytes pass, 4294967296 are reported. There is
        // no return after this finding, so a file that is both this large and a program gets both
        // warnings.
        if (e.size >= kFourGiB)
            findings.Warning(where, "The file has " + std::to_string(e.size) +
                                        " bytes: an ISO 9660 image holds files of 4 GiB or more "
                                        "only in several extents, which many systems cannot "
                                        "read.");
        if (e.startsAsProgram)
            findings.Warning(where, kProgramText);
        return;
    default:
        findings.Warning(where, std::string("The entry is ") + SpecialText(e.kind) +
                                    ", not a file: the launcher leaves it out.");
    }
}

} // namespace

void CheckFolderDiscFiles(const std::string& appFolder, Findings& findings) {
    DiscWalkVisitor visit;
    visit.folder = [&](const std::string& rel, const std::vector<std::string>& names) {
        CheckNames(rel, names, true, findings);
    };
    // The error number is an errno value, turned into words by strerror. An unreadable folder
    // counts as a warning here, while damage in an image counts as an error.
    visit.unreadable = [&](const std::string& rel, int err) {
        findings.Warning(EscapeName(rel),
                         std::string("The folder cannot be read (") + std::strerror(err) + ").");
    };
    visit.entry = [&](const WalkedEntry& e) { CheckWalkedEntry(e, findings); };
    WalkFolderDisc(appFolder, visit);
}

void CheckImageDiscFiles(const DiscImage& image, const std::string& innerFolder,
                         Findings& findings) {
    const ImageIndex& index = image.Index();
    const auto start = innerFolder.empty() ? std::optional<std::uint32_t>(ImageIndex::kRoot)
                                           : index.FindExact(innerFolder);
    // A disc folder that the index does not hold ends the check with no finding.
    if (!start)
        return;
    // Each item pairs a folder's index number with its path below the disc folder, which starts
    // out empty even when innerFolder is not. The list serves as a stack, so deep nesting costs no
    // recursion.
    std::vector<std::pair<std::uint32_t, std::string>> pending = {{*start, ""}};
    while (!pending.empty()) {
        // The pair is moved into its own variables before pop_back destroys the element.
        const auto [folder, rel] = std::move(pending.back());
        pending.pop_back();
        const ImageChildren f = index.Children(folder);
        // A folder left unread when the image opened is read now; damage found there is the
        // image's, and what lies below it is unknown.
        if (index.At(folder).unread && !image.TreeError().empty()) {
            findings.Error(EscapeName(rel), image.TreeError());
            continue;
        }
        std::vector<std::uint32_t> children;
        // The children of a folder are numbered in one run: first 10 and count 3 mean entries 10,
        // 11 and 12. A hidden folder dropped here never reaches the stack, so everything below it
        // is left out too.
        for (std::uint32_t c = f.first; c < f.first + f.count; ++c)
            if (!index.Name(c).starts_with("."))
                children.push_back(c);
        std::sort(children.begin(), children.end(), [&](std::uint32_t a, std::uint32_t b) {
            return NameLess(index.Name(a), index.Name(b));
        });
        std::vector<std::string> names;
        for (const std::uint32_t c : children)
            names.emplace_back(index.Name(c));
        // The Joliet length limit is off because it concerns names that still have to go into an
        // image, and these are in one already.
        CheckNames(rel, names, false, findings);

        std::vector<std::pair<std::uint32_t, std::string>> folders;
        for (const std::uint32_t c : children) {
            const ImageEntry& e = index.At(c);
            // A function rather than a string, so that the path is built and escaped just for
            // entries that get a finding.
            const auto where = [&] { return EscapeName(Joined(rel, index.Name(c))); };
            if (e.kind == ImageEntryKind::Folder) {
                folders.emplace_back(c, Joined(rel, index.Name(c)));
            } else if (e.kind == ImageEntryKind::Link) {
                if (!index.Resolve(c))
                    findings.Warning(where(), "The symbolic link leads nowhere in the image (its "
                                              "target is " +
                                                  Quoted(index.LinkTarget(c)) +
                                                  "): the launcher leaves it out.");
            } else if (const std::string damage = image.KnownDamage(c); !damage.empty()) {
                // Known damage is tested before the execute bits, so a damaged file gets this one
                // error and its data is not read.
                findings.Error(where(), ImageDataFault(damage));
            } else if ((e.mode & 0111) != 0) {
                // Any one of the three execute bits is enough: 0755 leads here, 0644 does not, and
                // its data stays unread.
                std::string head;
                std::string error;
                image.ReadFile(
                    c,
                    [&](const char* data, std::size_t size) {
                        // Data may come in pieces of any size, so each adds at most what is
                        // missing from four bytes. Pieces of 3 and 2048 bytes add 3 and then 1,
                        // and the second call returns false to ask for no more.
                        head.append(data, std::min<std::size_t>(size, 4 - head.size()));
                        return head.size() < 4;
                    },
                    error);
                if (StartsAsProgram(std::string(index.Name(c)), e.mode, head))
                    findings.Warning(where(), kProgramText);
            }
        }
        // Pushed in reverse so that the first folder by name is on top of the stack: with a and b,
        // a is taken next, and the folders below a come before b.
        pending.insert(pending.end(), folders.rbegin(), folders.rend());
    }
}
