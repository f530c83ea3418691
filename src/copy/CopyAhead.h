#pragma once

#include "copy/CopyData.h"
#include "copy/CopyTempFile.h"
#include "system/FileDescriptor.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <sys/stat.h>
#include <thread>

// Writes the data of small new files on a thread of its own, ahead of the copying thread. The
// copying thread opens each source and checks its name, hands the file over, and later takes the
// written file back, in the order handed, to name it; so the two halves of the files' system calls
// run side by side. The data goes into an unnamed temporary file (see CopyTempFile), which
// vanishes unless the copying thread names it: nothing written here is seen under a name before
// that thread decides, and what is dropped leaves nothing behind. Every question, progress report
// and look at a cancel stays on the copying thread.
class CopyAhead {
public:
    struct File {
        size_t index = 0; // of the source in the operation
        FileDescriptor source;
        struct stat st {}; // of source, when opened
        mode_t mode = 0;   // the mode to create the copy with
        // Filled in by the writing thread:
        std::unique_ptr<CopyTempFile> tmp; // complete, with the source's times; null on failure
        uint64_t bytes = 0;                // bytes written
        int err = 0;                       // the failure, when tmp is null
    };
    // How many files may be handed over and not yet taken back.
    static constexpr unsigned kDepth = 32;

    // dir: the destination folder, open; support: the copy's (used only to name the files, on
    // the copying thread); piece: the largest piece of data copied at once; reader: the copy's
    // reader of sources, when it has one (see SourceReader).
    CopyAhead(int dir, CopyTempSupport& support, size_t piece,
              const SourceReader* reader = nullptr);
    // Stops the thread; files not taken back are dropped.
    ~CopyAhead();
    CopyAhead(const CopyAhead&) = delete;
    CopyAhead& operator=(const CopyAhead&) = delete;

    // Starts the writing thread; false when none can be made.
    bool Start();
    unsigned Pending() const { return handed_.load(std::memory_order_relaxed) - taken_; }
    // Hands a file over; needs Pending() < kDepth.
    void Hand(File file);
    // The file handed over first and not yet dropped, once it is written (waits for that); needs
    // Pending() > 0.
    File& Oldest();
    // Drops the oldest file: its temporary file vanishes unless it was named meanwhile.
    void Drop();

private:
    void Run();
    void Write(File& f);

    int dir_;
    CopyTempSupport& support_;
    size_t piece_;
    const SourceReader* reader_;
    File ring_[kDepth];
    // Files handed over and files written, counted from the start: a slot is the writing
    // thread's from its handing over until it is written, then the copying thread's again.
    std::atomic<unsigned> handed_{0};
    std::atomic<unsigned> written_{0};
    unsigned taken_ = 0; // dropped by the copying thread
    std::atomic<bool> stop_{false};
    std::unique_ptr<char[]> buffer_; // the writing thread's, when reading and writing is needed
    std::thread thread_;
};
