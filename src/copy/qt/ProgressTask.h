#pragma once

#include "copy/qt/CopyProgressWindow.h"

#include <atomic>
#include <cstdint>
#include <functional>

class QWidget;

// How a task run with the copy's progress window ended.
enum class TaskEnd {
    Done,      // the work ran to its end by itself
    Cancelled, // the user pressed Cancel (the work was told to stop and has returned)
    Ending,    // the program is being ended (a termination signal): the work was told to stop
};

// Runs `work` on a worker thread while this (user-interface) thread keeps the windows live. When
// the work takes more than `showAfterMs`, the copy's progress window owned by `owner` shows
// `what` with the figures bytesDone of bytesTotal, and its Cancel sets `cancel`; until then user
// input waits. When the program is asked to end meanwhile (see EndOnSignals.h), `cancel` is set
// too. Returns when the work has returned.
TaskEnd RunWithProgress(QWidget* owner, const CopyProgressView& what,
                        const std::atomic<std::uint64_t>& bytesDone,
                        const std::atomic<std::uint64_t>& bytesTotal, std::atomic<bool>& cancel,
                        const std::function<void()>& work, int showAfterMs = 300);
