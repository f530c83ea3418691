#pragma once

#include <QMimeData>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class frmMainForm;

// Files of the disc offered to other programs, by a drag out of the window or on the clipboard,
// in the forms a file manager uses for copied files. Only what Save would copy is offered: a
// regular file whose way keeps to the disc (a link off the disc, a FIFO, a device is left out and
// named in a "Warning" box afterwards), under the path that was checked. From a disc image each
// file is first taken out into the image cache, read-only, as for Open, and offered from there;
// a cancel of that offers nothing. The offer is always a copy: the disc is never changed.

// The URI of an absolute path: "file://" and the path's bytes, each byte other than an
// unreserved character (letters, digits, "-", ".", "_", "~") and "/" percent-encoded in capitals,
// so that names that are not UTF-8 keep their exact bytes.
std::string FileUri(std::string_view path);

// The data that offers the files at `paths`: text/uri-list (each URI followed by CR LF),
// x-special/gnome-copied-files ("copy", then the URIs, one a line), and
// application/x-kde-cutselection "0" (a copy, not a cut); with plainText, text/plain with the
// paths one a line as well.
std::unique_ptr<QMimeData> CopiedFilesData(const std::vector<std::string>& paths, bool plainText);

// For tests: the progress window's delay, and a step run on the worker thread before each file
// of a disc image is taken out.
struct OfferHooks {
    int showAfterMs = 300;
    std::function<void()> beforeExtract;
};

// The selected files of the file list, dragged (the drag starts while the button is still held)
// or put on the clipboard.
void DragSelectedFiles(frmMainForm& f, const OfferHooks& hooks = {});
void CopySelectedFilesToClipboard(frmMainForm& f, const OfferHooks& hooks = {});
// The file of the selected custom entry, when it is a file on the disc.
void DragCustomEntry(frmMainForm& f, const OfferHooks& hooks = {});
void CopyCustomEntryToClipboard(frmMainForm& f, const OfferHooks& hooks = {});
