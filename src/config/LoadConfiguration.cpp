#include "config/LoadConfiguration.h"

#include "config/ConfigReports.h"
#include "config/CustomEntries.h"
#include "config/IniReaders.h"
#include "disc/DiscBounds.h"
#include "ini/IniFile.h"
#include "system/DirectoryEntry.h"
#include "system/MessageBoxService.h"
#include "system/RegularFile.h"

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>

namespace {

constexpr const char* kInit = "INIT";
// A setting whose text is literally "NoValue" is treated as missing too.
constexpr const char* kNoValue = "NoValue";

// The decimal text of ReadIniInt as a 16-bit integer; nullopt when it does not fit.
std::optional<int16_t> ToInt16(const std::string& text) {
    long value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end check refuses trailing text, and the range is tested before the cast, which could
    // otherwise change the value: "32767" passes, "32768" gives nullopt.
    if (ec != std::errc() || end != text.data() + text.size() ||
        value < std::numeric_limits<int16_t>::min() || value > std::numeric_limits<int16_t>::max())
        return std::nullopt;
    return static_cast<int16_t>(value);
}

class ConfigLoader {
public:
    ConfigLoader(const std::filesystem::path& iniPath, AppState& state, MessageBoxService& boxes)
        : iniPath_(iniPath), state_(state), boxes_(boxes) {}

    StartupConfiguration Run(const DiscAccess* disc) {
        // The file is read once, with one sentence for a file that is there but cannot be read;
        // every setting then comes from those bytes. Without readable bytes every read gives its
        // default, as for a missing file.
        std::string bytes;
        std::string reason;
        if (disc && disc->IsImage()) {
            result_.iniFileFound = disc->Exists(iniPath_.native());
            if (!result_.iniFileFound)
                boxes_.Show(MakeMissingIniWarning());
            else if (!disc->Read(iniPath_.native(), kIniMaxFileBytes, bytes, reason))
                FailedWhileReading(reason);
        } else {
            // A configuration that is a link leading off the disc is not the disc's: it is
            // refused with that reason, and nothing of it is read.
            const bool offDisc =
                disc && DirectoryEntryExists(iniPath_) && !disc->StaysOnDisc(iniPath_.native());
            result_.iniFileFound = DirectoryEntryExists(iniPath_) && !offDisc;
            std::uint64_t size = 0;
            const auto read = [&] {
                return disc ? disc->Read(iniPath_.native(), kIniMaxFileBytes, bytes, reason)
                            : ReadRegularFile(iniPath_.native(), kIniMaxFileBytes, bytes, reason);
            };
            if (offDisc) {
                boxes_.Show(MakeUnreadableIniWarning(iniPath_.string(), kLeadsOffTheDisc));
            } else if (!result_.iniFileFound) {
                boxes_.Show(MakeMissingIniWarning());
                // The search does not see a hidden file, but the reader still reads it.
                if (!read())
                    bytes.clear();
            } else if (const auto kind = IniFileKindReason(iniPath_, &size)) {
                boxes_.Show(MakeUnreadableIniWarning(iniPath_.string(), *kind));
            } else if (size > kIniMaxFileBytes) {
                // One rule for both kinds of disc: a configuration larger than the reader takes
                // is refused with its name, never read in part.
                boxes_.Show(MakeUnreadableIniWarning(iniPath_.string(), std::strerror(EFBIG)));
            } else if (!read()) {
                FailedWhileReading(reason);
            }
        }
        reader_.UseFixedBytes(iniPath_, bytes);

        result_.bookName = ReadRequired("Book", ConfigReport::B);
        state_.DefaultFolder = ReadRequired("DefaultFolder", ConfigReport::D);
        state_.IsbnId = ReadRequired("ISBNID", ConfigReport::I);
        state_.BookUrl = ReadRequired("URL", ConfigReport::U);

        state_.ShowHelpButton = ReadIniInt(reader_, iniPath_, kInit, "show_help", 1) != "0";
        result_.showHelpButton = state_.ShowHelpButton;
        state_.HelpFileName = ReadIniString(reader_, iniPath_, kInit, "helpname", "oka_help.chm");

        for (int n = 0; n < AppState::kSections; ++n)
            ReadSection(n);

        result_.welcomeText1 = ReadWelcomeText("welcome_text1", ConfigReport::W1);
        result_.welcomeText2 = ReadWelcomeText("welcome_text2", ConfigReport::W2);
        return std::move(result_);
    }

private:
    // A file that is there but fails while it is read (an input/output error, a disc that
    // stalls and gives up) gets one sentence with its name and the reason. Its settings are
    // not missing from it: no report names them.
    void FailedWhileReading(const std::string& reason) {
        boxes_.Show(MakeUnreadableIniWarning(iniPath_.string(), reason));
        readFailed_ = true;
    }

    void Report(const MessageBoxRequest& box) {
        if (!readFailed_)
            boxes_.Show(box);
    }

    // A string setting with default "NoValue", reported when the default comes back.
    std::string ReadRequired(const std::string& key, ConfigReport report, int n = 0) {
        std::string value = ReadIniString(reader_, iniPath_, kInit, key, kNoValue);
        if (value == kNoValue)
            Report(MakeConfigReport(report, n));
        return value;
    }

    // A 16-bit setting. A value outside the 16-bit range is reported and gives `fallback`.
    int16_t ReadInt16(const std::string& key, int32_t defaultValue, int16_t fallback,
                      const std::string& example) {
        const std::string text = ReadIniInt(reader_, iniPath_, kInit, key, defaultValue);
        const std::optional<int16_t> value = ToInt16(text);
        if (value)
            return *value;
        Report(MakeOutOfRangeReport(key, text, example));
        return fallback;
    }

    void ReadSection(int n) {
        const std::string num = std::to_string(n);
        const std::string prefix = "Oka" + num;
        // Out of range counts as "present, but not 1": the picture name is read, the button
        // stays hidden.
        const int16_t show = ReadInt16("Show_Oka" + num, -1, 0, "Show_Oka" + num + " = 1 [or 0]");
        if (show == -1) {
            Report(MakeConfigReport(ConfigReport::S, n));
            return;
        }
        state_.SectionImages[n] =
            ReadIniString(reader_, iniPath_, kInit, prefix + "_Image", kNoValue);
        if (show != 1)
            return;

        if (state_.SectionImages[n] != kNoValue) {
            result_.placedButtons.push_back({n, nextTop_});
            nextTop_ += kButtonStep;
            if (n == AppState::kSections - 1)
                PlaceNinthButton();
        } else {
            Report(MakeConfigReport(ConfigReport::M, n));
        }
        state_.SectionAbbreviations[n] = ReadRequired(prefix + "_Abbreviation", ConfigReport::A, n);
        state_.SectionFolders[n] = ReadRequired(prefix + "_Folder", ConfigReport::F, n);
        state_.SectionHeadings[n] = ReadRequired(prefix + "_Heading", ConfigReport::H, n);
    }

    void PlaceNinthButton() {
        result_.ninthButtonPlaced = true;
        // Read before the ninth section's abbreviation, folder and heading, so its reports come
        // ahead of theirs. A missing or out-of-range value counts as 0, and only 1 loads the
        // entries.
        state_.ShowCustomItems = ReadInt16("show_custom_items", 0, 0, "show_custom_items=1");
        if (state_.ShowCustomItems == 1) {
            state_.CustomEntries = ReadCustomEntries(reader_, iniPath_, boxes_);
            result_.customEntriesRead = true;
        }
    }

    std::optional<std::string> ReadWelcomeText(const std::string& key, ConfigReport report) {
        std::string value = ReadIniString(reader_, iniPath_, kInit, key, "error");
        if (value == "error") {
            Report(MakeConfigReport(report));
            return std::nullopt;
        }
        return value;
    }

    const std::filesystem::path& iniPath_;
    AppState& state_;
    MessageBoxService& boxes_;
    IniReader reader_;
    StartupConfiguration result_;
    int nextTop_ = kFirstButtonTop;
    bool readFailed_ = false;
};

} // namespace

StartupConfiguration LoadConfiguration(const std::filesystem::path& iniPath, AppState& state,
                                       MessageBoxService& boxes, const DiscAccess& disc) {
    return ConfigLoader(iniPath, state, boxes).Run(&disc);
}

StartupConfiguration LoadConfiguration(const std::filesystem::path& iniPath, AppState& state,
                                       MessageBoxService& boxes) {
    return ConfigLoader(iniPath, state, boxes).Run(nullptr);
}
