#pragma once

#include <memory>
#include <string>
#include <vector>

class DiscAccess;
class QWidget;

// Once `window` has painted its first frame, reads the pictures it shows next (full paths as
// DiscPath builds them) ahead, on a thread of its own, in the order they lie on the disc
// (DiscAccess::ReadAhead): the first hover of each button then finds its picture in the
// system's cache, or for a disc image in the blocks the image keeps. Every picture is still
// loaded from its file when it is set.
// The thread never holds the window, nor its end: a disc that stalls stalls only the thread.
void ReadAheadAfterFirstFrame(QWidget& window, std::shared_ptr<const DiscAccess> disc,
                              std::vector<std::string> paths);
