#pragma once

#include <QMimeData>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Files offered to other programs in the forms a file manager uses for copied files.

// The URI of an absolute path: "file://" and the path's bytes, each byte other than an
// unreserved character (letters, digits, "-", ".", "_", "~") and "/" percent-encoded in capitals,
// so that names that are not UTF-8 keep their exact bytes.
std::string FileUri(std::string_view path);

// The data that offers the files at `paths`: text/uri-list (each URI followed by CR LF),
// x-special/gnome-copied-files ("copy", then the URIs, one a line), and
// application/x-kde-cutselection "0" (a copy, not a cut); with plainText, text/plain with the
// paths one a line as well.
std::unique_ptr<QMimeData> CopiedFilesData(const std::vector<std::string>& paths, bool plainText);
