/*
 * Turns the bytes of an initialization file into sections and keys, and answers lookups of
 * strings, integers and section names from them. Bytes are first decoded to UTF-8, then cut into
 * lines and indexed by folded name; a lookup folds the names it is given in the same way. A reader
 * keeps the bytes, the parse and the identity of the last file it loaded, and consults them at the
 * start of each lookup to decide whether that parse still holds. When nothing can be loaded,
 * lookups fall back to the caller's default, shaped by the same rules as a found value.
 */
#include "ini/IniFile.h"

#include "system/FileDescriptor.h"

#include "system/CaseFold.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace {

// ---- encodings -------------------------------------------------------------------------

// Length of the valid UTF-8 sequence at s[i], or 0 when the bytes there are not one.
std::size_t Utf8SequenceLength(std::string_view s, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = byte(i);
    const std::size_t left = s.size() - i;
    // The bound `k < left` is tested before the byte is read, so a sequence cut off by the end of
    // the text gives 0 instead of reading past it.
    const auto cont = [&](std::size_t k, unsigned char lo, unsigned char hi) {
        return k < left && byte(i + k) >= lo && byte(i + k) <= hi;
    };
    if (c < 0x80)
        return 1;
    // 0xC0 and 0xC1 are left out because they could only encode values below 0x80, which must take
    // one byte.
    if (c >= 0xC2 && c <= 0xDF)
        return cont(1, 0x80, 0xBF) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        // After 0xE0 a second byte below 0xA0 would be an overlong form; after 0xED one above 0x9F
        // would encode a surrogate (ED A0 80 is U+D800). Both count as invalid.
        const unsigned char lo = c == 0xE0 ? 0xA0 : 0x80;
        const unsigned char hi = c == 0xED ? 0x9F : 0xBF;
        return cont(1, lo, hi) && cont(2, 0x80, 0xBF) ? 3 : 0;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        // The same narrowing for four bytes: F0 80-8F would be overlong, and F4 90 and up would
        // pass U+10FFFF.
        const unsigned char lo = c == 0xF0 ? 0x90 : 0x80;
        const unsigned char hi = c == 0xF4 ? 0x8F : 0xBF;
        return cont(1, lo, hi) && cont(2, 0x80, 0xBF) && cont(3, 0x80, 0xBF) ? 4 : 0;
    }
    return 0;
}

// Walks sequence by sequence and stops at the first bad one. Empty text and plain ASCII are valid.
bool IsValidUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t n = Utf8SequenceLength(s, i);
        if (n == 0)
            return false;
        i += n;
    }
    return true;
}

// Picks the shortest UTF-8 form by range and does not check `cp`, so callers keep surrogates and
// values above 0x10FFFF out. U+20AC takes the third branch and becomes E2 82 AC.
void AppendCodePoint(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

constexpr uint32_t kReplacement = 0xFFFD;

// UTF-8 with every byte that starts no valid sequence replaced by U+FFFD.
std::string SanitizeUtf8(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t n = Utf8SequenceLength(s, i);
        if (n == 0) {
            AppendCodePoint(out, kReplacement);
            // Only one byte is skipped, so a valid character right after a bad byte survives: FF
            // 41 gives U+FFFD and then "A".
            ++i;
        } else {
            out.append(s.substr(i, n));
            i += n;
        }
    }
    return out;
}

std::string Utf16ToUtf8(std::string_view s, bool bigEndian) {
    std::string out;
    out.reserve(s.size());
    const std::size_t units = s.size() / 2; // an odd last byte is ignored
    const auto unit = [&](std::size_t k) -> uint32_t {
        const auto a = static_cast<unsigned char>(s[2 * k]);
        const auto b = static_cast<unsigned char>(s[2 * k + 1]);
        return bigEndian ? (a << 8) | b : (b << 8) | a;
    };
    for (std::size_t k = 0; k < units; ++k) {
        const uint32_t u = unit(k);
        if (u >= 0xD800 && u <= 0xDBFF && k + 1 < units) {
            const uint32_t low = unit(k + 1);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // Each half of the pair carries ten bits. For D83D DE00: 0x3D << 10 is 0xF400,
                // plus 0x10000 plus 0x200 gives U+1F600.
                AppendCodePoint(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
                // Steps over the low half here; the loop's own increment steps over the high half.
                ++k;
                continue;
            }
        }
        // A surrogate without its partner becomes U+FFFD. The unit after it is not consumed and is
        // read on its own in the next round.
        AppendCodePoint(out, u >= 0xD800 && u <= 0xDFFF ? kReplacement : u);
    }
    return out;
}

// Windows-1252 bytes 0x80-0x9F; the five unassigned ones map to the C1 control of that value,
// as Windows itself converts them.
constexpr uint16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Every byte maps to some character, so this cannot fail and suits text that no other encoding
// fits. From 0xA0 up the byte value is the code point: E9 becomes C3 A9.
std::string Cp1252ToUtf8(std::string_view s) {
    std::string out;
    out.reserve(s.size() + s.size() / 4);
    for (const char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80)
            out += ch;
        else if (c < 0xA0)
            AppendCodePoint(out, kCp1252High[c - 0x80]);
        else
            AppendCodePoint(out, c);
    }
    return out;
}

// ---- lines and names -------------------------------------------------------------------

bool IsTrimmed(char c) {
    return c == ' ' || (c >= 0x09 && c <= 0x0D) || c == 0x1A;
}

// Returns a view into the same buffer, even when nothing is left; Parse relies on that to compute
// a value's offset from its pointer.
std::string_view Trim(std::string_view s) {
    std::size_t b = 0;
    std::size_t e = s.size();
    while (b < e && IsTrimmed(s[b]))
        ++b;
    while (e > b && IsTrimmed(s[e - 1]))
        --e;
    return s.substr(b, e - b);
}

// Cuts `s` to at most kIniMaxValueChars characters of UTF-8.
std::string CutToMaxChars(std::string_view s) {
    std::size_t chars = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        // Continuation bytes (10xxxxxx) are not counted, so the limit is met at the first byte of
        // the character that is one too many, and the cut falls before it, never inside a
        // sequence.
        if ((c & 0xC0) != 0x80 && ++chars > kIniMaxValueChars)
            return std::string(s.substr(0, i));
    }
    return std::string(s);
}

std::string_view StripQuotes(std::string_view s) {
    // The size test keeps a lone quote as it is, since it would otherwise match itself as both
    // ends. Only one pair goes: ""a"" becomes "a" with its inner quotes, and mixed quotes stay.
    if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front())
        return s.substr(1, s.size() - 2);
    return s;
}

int64_t Nanoseconds(const struct timespec& t) {
    return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// How long after its last change a file's times are trusted to tell every later change.
// Two seconds cover the coarsest time stamps in use (FAT).
constexpr int64_t kTimestampSlackNs = 2'000'000'000;

// Reads the whole regular file behind `fd`, at most kIniMaxFileBytes. False on a read error.
// `expected` is the size the file had when it was opened: a read that returns less than it
// asked for after exactly that many bytes is the end of the file, so an unchanged file costs
// one read.
bool ReadAll(int fd, std::size_t expected, std::string& out) {
    // One byte more than expected is asked for, so that reading an unchanged file comes back
    // short. With 100 bytes expected, 101 are asked for; getting 100 ends the loop without a
    // second read.
    out.resize(std::min(expected + 1, kIniMaxFileBytes));
    std::size_t got = 0;
    while (got < kIniMaxFileBytes) {
        // Reached when the file holds more than `expected`: the buffer is full, and a read of zero
        // bytes would look like the end of the file.
        if (got == out.size())
            out.resize(std::min(out.size() * 2 + 4096, kIniMaxFileBytes));
        const std::size_t asked = out.size() - got;
        const ssize_t n = read(fd, out.data() + got, asked);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            out.clear();
            return false;
        }
        got += static_cast<std::size_t>(n);
        // A short read at any other count proves nothing, so the loop goes on until a read returns
        // 0 or the cap is reached.
        if (n == 0 || (static_cast<std::size_t>(n) < asked && got == expected))
            break;
    }
    out.resize(got);
    return true;
}

} // namespace

// ---- public helpers --------------------------------------------------------------------

std::string IniDecodeText(std::string_view bytes) {
    // A byte-order mark settles the encoding and is dropped. Behind a UTF-8 mark, bad bytes become
    // U+FFFD instead of switching the file to Windows-1252.
    if (bytes.starts_with("\xEF\xBB\xBF"))
        return SanitizeUtf8(bytes.substr(3));
    if (bytes.starts_with("\xFF\xFE"))
        return Utf16ToUtf8(bytes.substr(2), false);
    if (bytes.starts_with("\xFE\xFF"))
        return Utf16ToUtf8(bytes.substr(2), true);
    // The test covers the whole text: a single invalid byte makes all of it Windows-1252,
    // including parts that would have been valid UTF-8.
    if (IsValidUtf8(bytes))
        return std::string(bytes);
    return Cp1252ToUtf8(bytes);
}

// Stored and requested names both pass through here, which makes a plain string comparison enough
// in Find.
std::string IniFoldName(std::string_view name) {
    return CaseFold(Trim(name));
}

std::string IniValueText(std::string_view value) {
    // Quotes go first, so they do not count towards the character limit.
    return CutToMaxChars(StripQuotes(value));
}

std::string IniDefaultText(std::string_view defaultValue) {
    // Only the space character is dropped, and before the quotes are looked at: a quoted default
    // followed by spaces still loses its quotes, while spaces inside them stay.
    while (!defaultValue.empty() && defaultValue.back() == ' ')
        defaultValue.remove_suffix(1);
    return IniValueText(defaultValue);
}

int32_t IniParseInt(std::string_view text) {
    std::size_t i = 0;
    // The cast matters where char is signed: bytes from 0x80 up would be negative and pass for
    // blanks.
    while (i < text.size() && static_cast<unsigned char>(text[i]) <= ' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    uint32_t base = 10;
    // The prefix is looked for after the sign, so "-0x10" gives -16. With an upper-case "0X" the
    // digits end at the X and the result is 0.
    if (i + 1 < text.size() && text[i] == '0' && text[i + 1] == 'x') {
        base = 16;
        i += 2;
    }
    uint32_t value = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        uint32_t digit;
        if (c >= '0' && c <= '9')
            digit = static_cast<uint32_t>(c - '0');
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = static_cast<uint32_t>(c - 'a' + 10);
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = static_cast<uint32_t>(c - 'A' + 10);
        else
            break;
        // 4294967297 comes out as 1, and text that starts with no digit leaves 0.
        value = value * base + digit; // wraps modulo 2^32 by design
    }
    if (negative)
        value = 0u - value;
    return static_cast<int32_t>(value);
}

namespace {

std::string SystemReason(int error) {
    return std::error_code(error, std::generic_category()).message();
}

} // namespace

// Follows symbolic links, since it uses stat. `size` is written only when nullopt is returned; on
// any reason it keeps its old value.
std::optional<std::string> IniFileKindReason(const std::filesystem::path& file,
                                             std::uint64_t* size) {
    struct stat st {};
    if (stat(file.c_str(), &st) != 0)
        return SystemReason(errno);
    if (S_ISDIR(st.st_mode))
        return SystemReason(EISDIR);
    if (S_ISFIFO(st.st_mode))
        return "it is a named pipe, not a file";
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
        return "it is a device, not a file";
    if (!S_ISREG(st.st_mode))
        return "it is not a regular file";
    if (size)
        *size = static_cast<std::uint64_t>(st.st_size);
    return std::nullopt;
}

std::optional<std::string> IniFileUnreadableReason(const std::filesystem::path& file) {
    // The kind is settled before the open, because opening a pipe or a device can block or have
    // side effects.
    if (auto kind = IniFileKindReason(file))
        return kind;
    FileDescriptor fd(open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (fd.get() < 0)
        return SystemReason(errno);
    char byte;
    // Reads one byte because some errors show up only on reading. An empty file returns 0 and so
    // counts as readable; an interrupted read is tried again.
    while (read(fd.get(), &byte, 1) < 0) {
        if (errno != EINTR)
            return SystemReason(errno);
    }
    return std::nullopt;
}

// ---- IniDocument -----------------------------------------------------------------------

IniDocument IniDocument::Parse(std::string_view bytes) {
    IniDocument doc;
    doc.text_ = IniDecodeText(bytes);
    // Views and offsets below refer to this text, so `text_` must not change after this point.
    const std::string_view text = doc.text_;
    bool inSection = false;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        // Skips the whole run of line ends, so CR LF and blank lines yield no extra lines.
        pos = text.find_first_not_of("\r\n", end);
        if (pos == std::string_view::npos)
            pos = text.size();

        const std::size_t nul = line.find('\0');
        if (nul != std::string_view::npos)
            line = line.substr(0, nul);
        line = Trim(line);
        if (line.empty())
            continue;

        if (line.front() == '[') {
            const std::size_t close = line.rfind(']');
            if (close != std::string_view::npos) {
                // try_emplace leaves an earlier entry alone, so the first section of a name stays
                // the one found. `close` is at least 1 here because the line starts with '['.
                doc.firstSection_.try_emplace(IniFoldName(line.substr(1, close - 1)),
                                              doc.sections_.size());
                // A repeated section still gets its own entry, so its keys are not added to the
                // first one of that name. Keys are stored in file order, which makes each section
                // one contiguous range of `keys_`.
                doc.sections_.push_back(Section{doc.keys_.size(), 0});
                inSection = true;
                continue;
            }
        }
        // Key lines before the first section are dropped, which also guarantees that
        // `sections_.back()` exists below. A '[' line without ']' gets here too and is read as a
        // key line.
        if (line.front() == ';' || line.front() == '#' || !inSection)
            continue;

        Key key;
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos) {
            key.foldedName = IniFoldName(line);
        } else {
            key.foldedName = IniFoldName(line.substr(0, eq));
            const std::string_view value = Trim(line.substr(eq + 1));
            // An offset is stored, not a view, because moving or copying the document may move the
            // text to another address.
            key.valueOffset = static_cast<std::size_t>(value.data() - text.data());
            key.valueLength = value.size();
            key.hasValue = true;
        }
        doc.keys_.push_back(std::move(key));
        ++doc.sections_.back().keyCount;
    }
    return doc;
}

// The pointer refers into `keys_` and lasts only as long as the document stays unchanged. Later
// sections of the same name are not searched.
const IniDocument::Key* IniDocument::Find(std::string_view section, std::string_view key) const {
    const auto it = firstSection_.find(IniFoldName(section));
    if (it == firstSection_.end())
        return nullptr;
    const Section& s = sections_[it->second];
    const std::string wanted = IniFoldName(key);
    for (std::size_t i = s.firstKey; i < s.firstKey + s.keyCount; ++i) {
        if (keys_[i].foldedName == wanted)
            return &keys_[i];
    }
    return nullptr;
}

bool IniDocument::HasSection(std::string_view section) const {
    return firstSection_.contains(IniFoldName(section));
}

std::string IniDocument::GetString(std::string_view section, std::string_view key,
                                   std::string_view defaultValue) const {
    const Key* k = Find(section, key);
    // A line without '=' gives the default, whereas "key=" has a value and gives the empty string.
    if (!k || !k->hasValue)
        return IniDefaultText(defaultValue);
    return IniValueText(std::string_view(text_).substr(k->valueOffset, k->valueLength));
}

int32_t IniDocument::GetInt(std::string_view section, std::string_view key,
                            int32_t defaultValue) const {
    // With an empty default, a missing key, an empty value and a pair of quotes around nothing all
    // read as empty and give `defaultValue`. Other text is parsed, so "abc" gives 0 and not the
    // default.
    const std::string value = GetString(section, key, "");
    return value.empty() ? defaultValue : IniParseInt(value);
}

// ---- IniReader -------------------------------------------------------------------------

IniReader::Identity IniReader::IdentityOf(const struct stat& st) {
    return Identity{st.st_dev, st.st_ino, st.st_size, Nanoseconds(st.st_mtim),
                    Nanoseconds(st.st_ctim)};
}

// Setting `fixedFile_` switches Load to these bytes for good; from then on any other path loads as
// nullptr.
void IniReader::UseFixedBytes(const std::filesystem::path& file, std::string_view bytes) {
    fixedFile_ = file;
    bytes_.assign(bytes);
    document_ = IniDocument::Parse(bytes_);
    cached_ = true;
}

// The pointer is to `document_`, so it holds only until the next Load or UseFixedBytes replaces
// the contents.
const IniDocument* IniReader::Load(const std::filesystem::path& file) {
    if (fixedFile_)
        return file == *fixedFile_ ? &document_ : nullptr;
    // The check of every call: one stat of the path. Any write, replacement, removal or change
    // of rights shows in the identity (a change of rights moves the change time).
    struct stat st {};
    if (stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return nullptr;
    if (cached_ && IdentityOf(st) == identity_) {
        const int64_t newest = std::max(identity_.modifiedNs, identity_.changedNs);
        // Equal times are proof only if they are old enough: a second write within one time-stamp
        // step would leave them the same. A file changed 1 s before the last check is read again;
        // one changed 3 s before it is served from the kept parse.
        if (newest < verifiedAtNs_ - kTimestampSlackNs)
            return &document_;
    }

    // Read the bytes. The parse is kept whenever they are the bytes it came from (the file
    // was only touched, or its times are too recent to prove it unchanged).
    struct timespec now {};
    // Taken before the open and the read, so a write during the read cannot appear older than the
    // check.
    clock_gettime(CLOCK_REALTIME, &now);
    FileDescriptor fd(open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    // The path may name something else since the stat above, so the opened file is checked again;
    // O_NONBLOCK keeps the open from hanging on a pipe. `st` now describes the very file being
    // read.
    if (fd.get() < 0 || fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return nullptr;
    std::string bytes;
    if (!ReadAll(fd.get(), static_cast<std::size_t>(st.st_size), bytes)) {
        // Forces a fresh parse next time, even if the identity still matches.
        cached_ = false;
        return nullptr;
    }
    if (!cached_ || bytes != bytes_) {
        document_ = IniDocument::Parse(bytes);
        bytes_ = std::move(bytes);
        cached_ = true;
    }
    // This identity was taken before the bytes were read, so a later change shows up as a
    // difference at the next call. It is renewed even when the parse was kept, which lets a merely
    // touched file be served without reading again.
    identity_ = IdentityOf(st);
    verifiedAtNs_ = Nanoseconds(now);
    return &document_;
}

std::string IniReader::GetPrivateProfileString(const std::filesystem::path& file,
                                               std::string_view section, std::string_view key,
                                               std::string_view defaultValue) {
    const IniDocument* doc = Load(file);
    // Without a document the default still goes through IniDefaultText, so an absent file and an
    // absent key give the same text.
    return doc ? doc->GetString(section, key, defaultValue) : IniDefaultText(defaultValue);
}

int32_t IniReader::GetPrivateProfileInt(const std::filesystem::path& file, std::string_view section,
                                        std::string_view key, int32_t defaultValue) {
    const IniDocument* doc = Load(file);
    return doc ? doc->GetInt(section, key, defaultValue) : defaultValue;
}

bool IniReader::HasSection(const std::filesystem::path& file, std::string_view section) {
    const IniDocument* doc = Load(file);
    return doc && doc->HasSection(section);
}
