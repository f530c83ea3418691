#pragma once

#include <string>
#include <string_view>
#include <vector>

// What a check of a disc finds: one finding a problem, with its place on the disc.
enum class Severity { Error, Warning, Note };

struct Finding {
    Severity severity = Severity::Note;
    std::string where; // the setting, section or path on the disc (names escaped by EscapeName)
    std::string text;  // the launcher's own text where it has one (lines separated by CR LF)
    bool operator==(const Finding&) const = default;
};

class Findings {
public:
    void Add(Severity severity, std::string where, std::string text) {
        list_.push_back({severity, std::move(where), std::move(text)});
    }
    void Error(std::string where, std::string text) {
        Add(Severity::Error, std::move(where), std::move(text));
    }
    void Warning(std::string where, std::string text) {
        Add(Severity::Warning, std::move(where), std::move(text));
    }
    void Note(std::string where, std::string text) {
        Add(Severity::Note, std::move(where), std::move(text));
    }
    const std::vector<Finding>& List() const { return list_; }
    int Count(Severity severity) const;

private:
    std::vector<Finding> list_;
};

// A file name or path (exact bytes) as text that gives the bytes back: valid UTF-8 stays as it
// is; a byte that starts no valid UTF-8 sequence, a control character and DEL are written as
// \xNN (two upper-case hex digits), and the backslash itself as \\.
std::string EscapeName(std::string_view bytes);

// A box's text on one line: each run of line breaks becomes one blank.
std::string OneLine(std::string_view text);

// One line a finding ("error: WHERE: TEXT"), then a line with the counts. What could drive a
// terminal or reorder the line is escaped: a control character left in WHERE or TEXT as \xNN,
// a C1 control character (U+0080-U+009F) or a bidirectional embedding, override or isolate
// (U+202A-U+202E, U+2066-U+2069) as \u{NNNN} (four upper-case hex digits). The JSON keeps them.
std::string FindingsAsLines(const std::vector<Finding>& findings);

// The findings as one JSON document: an array of {"severity", "where", "text"}.
std::string FindingsAsJson(const std::vector<Finding>& findings);

// "error", "warning" or "note".
const char* SeverityName(Severity severity);
