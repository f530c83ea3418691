// libFuzzer target for the initialization-file reader and the segment functions: any bytes
// must parse, every read must return well-formed UTF-8 of at most 254 characters, and nothing
// may crash, hang or leak.
#include "ini/IniFile.h"
#include "text/PathParts.h"

#include <cstddef>
#include <cstdint>
#include <glib.h>
#include <string>
#include <string_view>

namespace {

void Check(bool ok) {
    if (!ok)
        __builtin_trap();
}

void CheckValue(const std::string& value) {
    Check(g_utf8_validate_len(value.data(), value.size(), nullptr)); // no NUL either
    std::size_t chars = 0;
    for (const char c : value)
        chars += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    Check(chars <= kIniMaxValueChars);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const IniDocument doc = IniDocument::Parse(bytes);

    static const char* const kSections[] = {"INIT", "ITEM_1", "ITEM_2", "init", " Init ", ""};
    static const char* const kKeys[] = {"Book",      "URL",        "Show_Oka3", "name",
                                        "show_help", "Oka8_Image", ""};
    for (const char* section : kSections) {
        for (const char* key : kKeys) {
            CheckValue(doc.GetString(section, key, "NoValue"));
            (void)doc.GetInt(section, key, -1);
        }
    }
    // Names taken from the input itself reach the case folding with arbitrary bytes.
    const std::string_view head = bytes.substr(0, std::min<std::size_t>(size, 16));
    const std::string_view tail = bytes.substr(size - std::min<std::size_t>(size, 16));
    CheckValue(doc.GetString(head, tail, "d"));
    (void)doc.HasSection(head);
    (void)IniParseInt(bytes);

    const std::string text(bytes.substr(0, 4096));
    for (const char delimiter : {'\\', '.'}) {
        const int n = CountPathParts(text, delimiter);
        const std::string last = GetPathPart(text, delimiter, n);
        Check(last.size() <= text.size());
        (void)GetPathPart(text, delimiter, 1);
        (void)GetPathPart(text, delimiter, n + 1);
    }
    return 0;
}
