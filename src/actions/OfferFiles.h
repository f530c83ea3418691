#pragma once

#include <functional>
#include <string>
#include <vector>

class frmMainForm;

// Files of the disc offered to other programs, by a drag out of the window or on the clipboard,
// in the forms a file manager uses for copied files. Only what Save would copy is offered: a
// regular file whose way keeps to the disc (a link off the disc, a FIFO, a device is left out and
// named in a "Warning" box afterwards), under the path that was checked. From a disc image each
// file is first taken out into the image cache, read-only, as for Open, and offered from there;
// a cancel of that offers nothing. The offer is always a copy: the disc is never changed.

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
