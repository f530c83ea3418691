#pragma once

#include "copy/qt/CopyProgressWindow.h"

#include <atomic>
#include <cstdint>
#include <functional>

class QWidget;

// How a task run with the copy's progress window ended.
enum class TaskEnd {
    Done,      // the work ran to its end by itself
    Cancelled, // the user pressed Cancel (the work was told to stop)
    Ending,    // the program is being ended (a termination signal): the work was told to stop
};

// Runs `work` on a worker thread while this (user-interface) thread keeps the windows live. When
// the work takes more than `showAfterMs`, the copy's progress window owned by `owner` shows
// `what` with the figures bytesDone of bytesTotal, and its Cancel (the Escape key, the close box)
// sets `cancel`; until then user input waits. When the program is asked to end meanwhile (see
// EndOnSignals.h), `cancel` is set too. Returns Done when the work has returned by itself. After
// a cancel the work is waited for a quarter of a second at most: a read of a scratched disc or a
// stalled share may hold it for a minute, and it is then left to end by itself on its thread,
// after the call has returned, and even after the program has ended its event loop. So `work`
// must own everything it uses, the three figures included (shared state captured by value,
// never a reference into the caller's frame), must touch no window, and must drop whatever it
// leaves unfinished once it sees `cancel`. Its results may only be read when Done is returned.
TaskEnd RunWithProgress(QWidget* owner, const CopyProgressView& what,
                        const std::atomic<std::uint64_t>& bytesDone,
                        const std::atomic<std::uint64_t>& bytesTotal, std::atomic<bool>& cancel,
                        std::function<void()> work, int showAfterMs = 300);
