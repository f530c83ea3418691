#pragma once

// The folder ini/ holds the profile file reader that follows the Windows initialization-file rules.

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/types.h>
#include <unordered_map>
#include <vector>

// Reading of Windows initialization files (.ini), following the rules the Windows profile
// functions apply, so that existing discs read as they always did:
// - encoding: UTF-8 or UTF-16 (LE/BE) by byte-order mark; otherwise Windows-1252, except a
//   file that is valid UTF-8 throughout, which is read as UTF-8; values come out as UTF-8;
// - lines end at CR, LF or any run of them, are cut at a NUL and trimmed of blanks, 0x09-0x0D
//   and 0x1A;
// - "[name]" (to the last ']') starts a section, ';' and '#' start comment lines, a key line is
//   split at its first '='; names compare without regard to letter case; the first section of
//   a name and the first matching key in it win;
// - a value or default loses one pair of enclosing quotes (' or ") and is cut to 254
//   characters; trailing blanks of a default are dropped;
// - integers: blanks, sign, lower-case "0x" for hexadecimal, digits up to the first other
//   character, wrapping to 32 bits; a missing key or an empty value gives the default.

// Longest text a read returns, in characters.
inline constexpr std::size_t kIniMaxValueChars = 254;
// Bytes read from a file at most; anything behind them is ignored.
inline constexpr std::size_t kIniMaxFileBytes = 64u << 20;

// Why a configuration file that exists cannot be read, in the system's words ("Permission
// denied", "Is a directory", ...) or, for a pipe, a device or a socket, what it is ("it is a
// named pipe, not a file"); nullopt when it can be read. Never opens anything but a regular file,
// so it never blocks.
std::optional<std::string> IniFileUnreadableReason(const std::filesystem::path& file);
// The part of that test that looks only at what the path names (a folder, a pipe, a device, a
// missing entry), without opening it; with size given, a regular file's size is put there.
std::optional<std::string> IniFileKindReason(const std::filesystem::path& file,
                                             std::uint64_t* size = nullptr);

// The parsed contents of one file.
class IniDocument {
public:
    // Parses raw file bytes. Never fails: any bytes give some document.
    static IniDocument Parse(std::string_view bytes);

    bool HasSection(std::string_view section) const;
    std::string GetString(std::string_view section, std::string_view key,
                          std::string_view defaultValue) const;
    int32_t GetInt(std::string_view section, std::string_view key, int32_t defaultValue) const;

private:
    struct Key {
        std::string foldedName;
        std::size_t valueOffset = 0; // into text_
        std::size_t valueLength = 0;
        bool hasValue = false; // false for a line without '='
    };
    struct Section {
        std::size_t firstKey = 0;
        std::size_t keyCount = 0;
    };
    // The first key line of that name in the first section of that name, or nullptr.
    const Key* Find(std::string_view section, std::string_view key) const;

    std::string text_; // the file as UTF-8
    std::vector<Key> keys_;
    std::vector<Section> sections_;
    std::unordered_map<std::string, std::size_t> firstSection_; // folded name -> index
};

// The text a read returns for a found value: one pair of enclosing quotes removed, cut to
// kIniMaxValueChars characters (never inside a UTF-8 sequence).
std::string IniValueText(std::string_view value);
// The text a read returns for the default: trailing blanks dropped, then as IniValueText.
std::string IniDefaultText(std::string_view defaultValue);
// The integer reading of a value text (never empty when called).
int32_t IniParseInt(std::string_view text);
// Names as compared: trimmed and case-folded.
std::string IniFoldName(std::string_view name);
// The file's bytes as UTF-8 text, by the encoding rules above.
std::string IniDecodeText(std::string_view bytes);

// Reads values the way GetPrivateProfileString / GetPrivateProfileInt do. Every call checks the
// file anew; a missing or unreadable file gives the defaults. The parsed contents of the last
// file read are kept and reused only while the file is provably unchanged: same device, inode,
// size, modification and change times, and those times lie clearly before the moment the kept
// bytes were read (otherwise the bytes are read again, with one read, and compared). So no call
// ever sees a stale value, and many reads of one large file stay cheap.
class IniReader {
public:
    std::string GetPrivateProfileString(const std::filesystem::path& file, std::string_view section,
                                        std::string_view key, std::string_view defaultValue);
    int32_t GetPrivateProfileInt(const std::filesystem::path& file, std::string_view section,
                                 std::string_view key, int32_t defaultValue);
    // Whether the file can be read and holds a section of that name.
    bool HasSection(const std::filesystem::path& file, std::string_view section);
    // From now on `file` has these bytes and never changes (a file inside a disc image): reads
    // of it use them without looking at the file system.
    void UseFixedBytes(const std::filesystem::path& file, std::string_view bytes);

private:
    struct Identity {
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        int64_t modifiedNs = 0;
        int64_t changedNs = 0;
        bool operator==(const Identity&) const = default;
    };
    static Identity IdentityOf(const struct stat& st);
    // The current contents of the file, or nullptr when it cannot be read.
    const IniDocument* Load(const std::filesystem::path& file);

    bool cached_ = false;
    std::optional<std::filesystem::path> fixedFile_;
    Identity identity_;
    int64_t verifiedAtNs_ = 0; // wall-clock time just before the kept bytes were read
    std::string bytes_;
    IniDocument document_;
};
