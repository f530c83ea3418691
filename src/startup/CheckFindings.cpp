/*
 * Turns findings into text, either lines for a terminal or a JSON array, and provides the escaping
 * that callers use on names before they store them. The two outputs clean the stored text again,
 * each for its own reader: lines go through DisplayText and TerminalText, JSON strings through
 * AppendJsonString. The findings themselves are not changed, so the same list can be written both
 * ways.
 */
#include "startup/CheckFindings.h"

#include "system/DisplayText.h"

#include <algorithm>
#include <cstdio>

namespace {

// Length of the valid UTF-8 sequence at s[i]; 0 when none starts there.
size_t Utf8Length(std::string_view s, size_t i) {
    return Utf8SequenceAt(s, i).length;
}

// The byte is passed unsigned so that 0xE9 prints as \xE9; a negative char would be widened to
// FFFFFFE9.
void AppendHex(std::string& out, unsigned char c) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "\\x%02X", c);
    out += buffer;
}

void AppendJsonString(std::string& out, std::string_view text) {
    // JSON text has to be valid Unicode, so bytes that are not UTF-8 are replaced before anything
    // is quoted.
    const std::string valid = DisplayText(text);
    out += '"';
    for (const char ch : valid) {
        // Compared as unsigned, the bytes of non-ASCII characters are 0x80 or more and reach the
        // last branch unchanged; as negative chars they would pass for control characters.
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += ch;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7F) {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\u%04X", c);
            out += buffer;
        } else {
            out += ch;
        }
    }
    out += '"';
}

// A text (valid UTF-8) as it may go to a terminal: the control characters that EscapeName has
// left or that a text from the disc holds are written as escapes, so that nothing in it can
// drive the terminal or reorder what is shown: C0 characters and DEL as \xNN, the C1 characters
// and the bidirectional controls as \u{NNNN}. Everything else stays as it is.
std::string TerminalText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const Utf8Sequence seq = Utf8SequenceAt(text, i);
        if (seq.length == 0) {
            AppendHex(out, static_cast<unsigned char>(text[i])); // not UTF-8 (DisplayText has none)
            ++i;
            continue;
        }
        if (!IsControlCharacter(seq.code)) {
            out.append(text.substr(i, seq.length));
        } else if (seq.length == 1) {
            AppendHex(out, static_cast<unsigned char>(seq.code));
        } else {
            char buffer[16];
            std::snprintf(buffer, sizeof buffer, "\\u{%04X}", static_cast<unsigned>(seq.code));
            out += buffer;
        }
        i += seq.length;
    }
    return out;
}

std::string Plural(int n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

} // namespace

int Findings::Count(Severity severity) const {
    return static_cast<int>(std::count_if(
        list_.begin(), list_.end(), [&](const Finding& f) { return f.severity == severity; }));
}

const char* SeverityName(Severity severity) {
    switch (severity) {
    case Severity::Error:
        return "error";
    case Severity::Warning:
        return "warning";
    case Severity::Note:
        return "note";
    }
    // Reached when the value is none of the three enumerators.
    return "note";
}

std::string EscapeName(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size();) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        // Doubling the backslash keeps the result unambiguous: a name that really contains the
        // four characters \xFF becomes \\xFF, while the single byte 0xFF becomes \xFF.
        if (c == '\\') {
            out += "\\\\";
            ++i;
            continue;
        }
        if (c < 0x20 || c == 0x7F) {
            AppendHex(out, c);
            ++i;
            continue;
        }
        const size_t n = Utf8Length(bytes, i);
        // Just one byte is skipped, so reading resumes at the next possible character: FF followed
        // by "b" gives \xFF and then a plain b.
        if (n == 0) {
            AppendHex(out, c);
            ++i;
            continue;
        }
        out.append(bytes.substr(i, n));
        i += n;
    }
    return out;
}

std::string OneLine(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // A break is remembered and written as one space when the next character arrives, so a run of
    // breaks gives a single space and breaks at either end give none: "a\r\n\r\nb" becomes "a b",
    // "\na\n" becomes "a".
    bool inBreak = false;
    for (const char c : text) {
        if (c == '\r' || c == '\n') {
            inBreak = true;
            continue;
        }
        if (inBreak && !out.empty())
            out += ' ';
        inBreak = false;
        out += c;
    }
    return out;
}

std::string FindingsAsLines(const std::vector<Finding>& findings) {
    std::string out;
    int counts[3] = {0, 0, 0};
    for (const Finding& f : findings) {
        // The severity is the index, so the enumerators must keep the values 0 to 2 in the order
        // error, warning, note that the last line prints.
        ++counts[static_cast<int>(f.severity)];
        out += SeverityName(f.severity);
        out += ": ";
        out += TerminalText(DisplayText(f.where));
        out += ": ";
        // Line breaks are joined first, since TerminalText would write them as \x0A.
        out += TerminalText(DisplayText(OneLine(f.text)));
        out += '\n';
    }
    // Written for an empty list too, as "0 errors, 0 warnings, 0 notes".
    out += Plural(counts[0], "error", "errors") + ", " + Plural(counts[1], "warning", "warnings") +
           ", " + Plural(counts[2], "note", "notes") + "\n";
    return out;
}

std::string FindingsAsJson(const std::vector<Finding>& findings) {
    std::string out = "[";
    for (size_t i = 0; i < findings.size(); ++i) {
        const Finding& f = findings[i];
        // The comma goes before every item but the first, so none trails after the last, and an
        // empty list closes as "[]".
        out += i == 0 ? "\n  " : ",\n  ";
        out += "{\"severity\": ";
        AppendJsonString(out, SeverityName(f.severity));
        out += ", \"where\": ";
        AppendJsonString(out, f.where);
        out += ", \"text\": ";
        // Line breaks in the text are kept here, as \n escapes, where the line output joins them.
        AppendJsonString(out, f.text);
        out += "}";
    }
    out += findings.empty() ? "]\n" : "\n]\n";
    return out;
}
