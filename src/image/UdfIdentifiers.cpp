#include "image/UdfIdentifiers.h"

#include "image/UdfStructures.h"
#include "text/Utf16.h"

#include <algorithm>

namespace udf {

namespace {

// File identifier characteristics.
constexpr std::uint8_t kHidden = 1;
constexpr std::uint8_t kDirectory = 2;
constexpr std::uint8_t kDeleted = 4;
constexpr std::uint8_t kParent = 8;

// A CS0 name (OSTA compressed unicode) in the form libudfread gives its names: each 16-bit
// unit on its own as UTF-8, appended to `out`. False (with `out` as it may have become) for a
// name that is no such name.
bool NameOf(const unsigned char* p, std::size_t length, std::string& out) {
    if (length < 1 || (p[0] != 8 && p[0] != 16))
        return false;
    const bool wide = p[0] == 16;
    const std::size_t units = wide ? (length - 1) / 2 : length - 1;
    const std::size_t start = out.size();
    // Room for the longest form (three bytes a unit at most), cut to what was written.
    out.resize(start + units * (wide ? 3 : 2));
    char* w = out.data() + start;
    for (std::size_t i = 0; i < units; ++i) {
        const unsigned c = wide ? (p[1 + 2 * i] << 8 | p[2 + 2 * i]) : p[1 + i];
        if (c == 0)
            return false;
        w = PutUtf16Unit(w, static_cast<std::uint16_t>(c));
    }
    out.resize(static_cast<std::size_t>(w - out.data()));
    return true;
}

} // namespace

void IdentifierListing::Begin(std::uint64_t size) {
    children_.Clear();
    idents_.clear();
    carry_.clear();
    skip_ = 0;
    // An identifier takes 40 bytes at least, and its name fewer bytes than it; room for
    // more than the largest folders of a disc is made only as they come.
    const auto most = static_cast<std::size_t>(std::min<std::uint64_t>(size / 40, 1u << 17));
    children_.list.reserve(most);
    idents_.reserve(most);
    children_.text.reserve(most * 40);
}

bool IdentifierListing::List(std::string_view piece) {
    const auto* p = reinterpret_cast<const unsigned char*>(piece.data());
    std::size_t at = std::min<std::size_t>(skip_, piece.size());
    skip_ -= at;
    // An identifier begun in the piece before is completed first.
    if (!carry_.empty()) {
        const std::size_t header =
            std::min(38 - std::min<std::size_t>(carry_.size(), 38), piece.size() - at);
        carry_.append(piece.substr(at, header));
        at += header;
        if (carry_.size() < 38)
            return true;
        const std::size_t need = IdentifierBytes(carry_);
        const std::size_t more = std::min(need - carry_.size(), piece.size() - at);
        carry_.append(piece.substr(at, more));
        at += more;
        if (carry_.size() < need)
            return true;
        if (!TakeIdentifier(reinterpret_cast<const unsigned char*>(carry_.data())))
            return false;
        const std::size_t padding = Padded(need) - need;
        const std::size_t skipped = std::min(padding, piece.size() - at);
        at += skipped;
        skip_ = padding - skipped;
        carry_.clear();
    }
    while (at < piece.size()) {
        const std::size_t left = piece.size() - at;
        if (left < 38 || IdentifierBytes(piece.substr(at, 38)) > left) {
            carry_.assign(piece.substr(at));
            return carry_.size() < 38 || TagId(p + at, left) == kTagFileIdentifier;
        }
        const std::size_t need = IdentifierBytes(piece.substr(at, 38));
        if (!TakeIdentifier(p + at))
            return false;
        const std::size_t padded = Padded(need);
        skip_ = padded - std::min(padded, left);
        at += std::min(padded, left);
    }
    return true;
}

std::size_t IdentifierListing::IdentifierBytes(std::string_view head) {
    const auto* p = reinterpret_cast<const unsigned char*>(head.data());
    return 38u + U16(p + 36) + p[19];
}

bool IdentifierListing::TakeIdentifier(const unsigned char* p) {
    if (TagId(p, 38) != kTagFileIdentifier)
        return false;
    const std::uint8_t characteristics = p[18];
    if (characteristics & (kParent | kDeleted))
        return true;
    // The name straight into the children's text, taken back when it names nothing.
    std::string& text = children_.text;
    const std::size_t nameAt = text.size();
    const bool named = NameOf(p + 38 + U16(p + 36), p[19], text);
    const std::string_view name = std::string_view(text).substr(nameAt);
    if (!named || name.empty() || name == "." || name == ".." ||
        name.find('/') != std::string_view::npos) {
        text.resize(nameAt);
        return true;
    }
    ImageIndexLayout::Child c;
    c.entry.kind = characteristics & kDirectory ? ImageEntryKind::Folder : ImageEntryKind::File;
    c.entry.hidden = (characteristics & kHidden) != 0;
    c.nameAt = static_cast<std::uint32_t>(nameAt);
    c.nameLength = static_cast<std::uint32_t>(name.size());
    c.targetAt = static_cast<std::uint32_t>(text.size());
    c.tag = idents_.size();
    children_.list.push_back(c);
    idents_.push_back({U32(p + 24), U16(p + 28), characteristics});
    return true;
}

} // namespace udf
