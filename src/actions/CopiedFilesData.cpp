/*
 * Percent-encodes paths byte by byte and gathers them, in a single pass, into parallel texts that
 * one QMimeData then offers under several formats.
 */
#include "actions/CopiedFilesData.h"

namespace {

bool Unreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

} // namespace

std::string FileUri(std::string_view path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string uri = "file://";
    for (const char ch : path) {
        // Where char is signed, a byte such as 0xE9 would be negative and index before kHex;
        // unsigned, it gives 14 and 9, so "%E9".
        const auto c = static_cast<unsigned char>(ch);
        if (Unreserved(c) || c == '/') {
            uri += ch;
            continue;
        }
        uri += '%';
        uri += kHex[c >> 4];
        uri += kHex[c & 15];
    }
    return uri;
}

std::unique_ptr<QMimeData> CopiedFilesData(const std::vector<std::string>& paths, bool plainText) {
    QByteArray uris, gnome = "copy", plain;
    for (const std::string& p : paths) {
        const QByteArray uri = QByteArray::fromStdString(FileUri(p));
        uris += uri + "\r\n";
        // The newline goes before each URI, so the text ends without one, and an empty list leaves
        // just "copy".
        gnome += "\n" + uri;
        if (!plain.isEmpty())
            plain += '\n';
        // The path's own bytes, not percent-encoded.
        plain += QByteArray::fromStdString(p);
    }
    auto data = std::make_unique<QMimeData>();
    data->setData(QStringLiteral("text/uri-list"), uris);
    data->setData(QStringLiteral("x-special/gnome-copied-files"), gnome);
    data->setData(QStringLiteral("application/x-kde-cutselection"), QByteArrayLiteral("0"));
    if (plainText)
        data->setData(QStringLiteral("text/plain"), plain);
    return data;
}
