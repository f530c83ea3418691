#pragma once

// The folder copy/ holds the copy operation without windows: the engine, its temporary files and
// its writing thread; copy/qt/ holds its windows.

#include "copy/CopyData.h"

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

// The copy operation without its windows: copies many files into one folder, asks its observer
// before it replaces a file and when a file fails, and loses nothing. The destination folder is
// opened once and every step happens relative to it, so a folder renamed or swapped for a link
// meanwhile cannot redirect a file. Every file is written to a temporary file (see
// CopyTempFile.h) and gets its name, or replaces its target, only when complete; a failure or a
// cancel removes the temporary file and leaves the old target as it was. A target that is the
// source itself (same device and inode) is never written. New files get the user's ordinary
// mode, with execute bits only for programs, and the source's modification time. Before the
// operation ends, what it copied is on the disk. A source may also be a range of bytes of an
// open descriptor (CopyOptions::openSource), such as a file inside a disc image; it is copied
// with the same guarantees. The sources may be read in the order their data lies on the disc, as
// far as the file system or the image tells it (see ReadOrder.h, readInDiscOrder); the replace
// questions keep the list's order, each asked after every file before it in the list and before
// any after it. The
// data of small new files is written on a second thread (see CopyAhead.h) while the next sources
// are opened; seen from outside, and in its questions, the copy keeps its order all the same.

enum class ReplaceAnswer { Yes, YesToAll, No, Cancel };
enum class ErrorAnswer { Skip, Retry, Cancel };

// Told about the operation from the copying thread. The questions block that thread until they
// are answered.
class CopyObserver {
public:
    virtual ~CopyObserver() = default;
    // Once, before the first file: how many files and bytes there are to copy.
    virtual void OperationStarted(int /*files*/, uint64_t /*bytes*/) {}
    // A file starts (index: its place in the list, counting from 0; the files may start in
    // another order, see above).
    virtual void FileStarted(int /*index*/, const std::filesystem::path& /*source*/,
                             uint64_t /*size*/) {}
    // After each piece of data written: bytes done of this file and of the whole operation.
    virtual void BytesDone(uint64_t /*fileBytes*/, uint64_t /*allBytes*/) {}
    // A file is finished, copied or not; filesDone counts the files dealt with so far.
    virtual void FileEnded(int /*filesDone*/) {}
    // Asked between pieces of data: whether the user wants to stop.
    virtual bool CancelRequested() { return false; }
    // Around the step that gives a finished file its name (or puts it in place of the old one):
    // BeginNaming answers false when the operation is cancelled, and nothing is named then;
    // EndNaming follows every BeginNaming that answered true. An observer that gives up waiting
    // for a copy whose read stalls relies on it: once its cancel is set, no file is named.
    virtual bool BeginNaming() { return !CancelRequested(); }
    virtual void EndNaming() {}
    // target exists and is not the source: replace it?
    virtual ReplaceAnswer AskReplace(const std::filesystem::path& source,
                                     const std::filesystem::path& target) = 0;
    // source could not be copied into destFolder for the given reason (the system's words).
    virtual ErrorAnswer AskError(const std::filesystem::path& source,
                                 const std::filesystem::path& destFolder,
                                 const std::string& reason) = 0;
};

struct CopyResult {
    // 0 when the operation ran to its end or was cancelled by the user; otherwise an errno value
    // for an operation that could not start.
    int result = 0;
    // Set when any part was not done: a No to a replace question, a Skip, a Cancel.
    bool anyOperationsAborted = false;
    int filesCopied = 0;
};

// Where the bytes of a source come from when the source is not a file of the file system (a file
// inside a disc image): a descriptor that the engine owns and closes, the place of the data in it,
// and what the copy keeps of the file.
struct CopySourceData {
    int fd = -1;
    uint64_t offset = 0;
    uint64_t size = 0;
    struct timespec mtime {};
    bool program = false; // the copy keeps execute bits (0755-style) only for programs
    // The device and inode of the file that fd reads, when the provider knows them (then the
    // copy does not ask the file system for them); both 0 when not.
    uint64_t device = 0, inode = 0;
    // When set (and the copy has no readSource of its own), the data is read through it, given
    // fd, rather than straight from fd: a disc image's blocks that are kept in memory.
    SourceReader read;
    // When the source cannot be read: words for the error window in place of the system's
    // words for err (a phrase, as the system's are).
    std::string failure;
};

struct CopyOptions {
    // Largest piece of data copied between two progress reports and cancel checks.
    size_t pieceBytes = size_t{8} << 20;
    // Whether to write files without a name where the file system allows it; off, every file
    // gets a hidden temporary name, as on file systems that do not allow it.
    bool unnamedTempFiles = true;
    // When set, a source for which it answers false is never opened: it fails as a missing file
    // would, with that reason in its error window. Asked again at each Retry, and only about
    // sources of the file system (see openSource).
    std::function<bool(const std::filesystem::path&)> sourceAllowed;
    // When set, asked first for every source (again at each Retry): true with data filled for a
    // source it holds; false with err 0 for a source of the file system (opened as today); false
    // with an errno value in err for a source it holds that cannot be read (the copy's error
    // window shows that reason). It is also asked once for every source before the first file,
    // for the sizes the progress shows; the descriptor it gives then is closed at once.
    std::function<bool(const std::filesystem::path&, CopySourceData&, int& err)> openSource;
    // When set, opens a source of the file system for reading in place of opening it by its path
    // (sourceAllowed is then not asked): a descriptor the engine owns, or minus an errno value,
    // whose reason its error window shows (a refused source answers minus ENOENT).
    std::function<int(const std::filesystem::path&)> openFile;
    // When set, gives the facts of a source of the file system for the sizes the progress shows,
    // asked once for every source before the first file, in place of opening it (openFile) or
    // asking about it and reading them by its path (sourceAllowed): 0 with st filled, or an errno
    // value for a source that counts 0. It answers about the file that openFile would open.
    std::function<int(const std::filesystem::path&, struct stat&)> statFile;
    // When set, every read of a source's data goes through it (see SourceReader).
    SourceReader readSource;
    // Whether the sources are read in the order their data lies on the disc (see above) rather
    // than in the list's order. The Save of the program sets it.
    bool readInDiscOrder = false;
};

// Copies every source file into destFolder under its own name.
CopyResult CopyFilesInto(const std::vector<std::filesystem::path>& sources,
                         const std::filesystem::path& destFolder, CopyObserver& observer,
                         const CopyOptions& options = {});

// Splits a list of texts, each ended by a NUL, the whole ended by one more NUL (so a single NUL
// is the empty list); reading stops at that final NUL. Returns false when the list has no end.
bool SplitNulList(std::string_view list, std::vector<std::string>& items);
// The same, straight into paths: one allocation a path, no copy in between.
bool SplitNulList(std::string_view list, std::vector<std::filesystem::path>& items);

// The source list of the copy: each path followed by a NUL, then one more NUL.
std::string JoinNulList(const std::vector<std::string>& items);

// The reason given when a target is the source itself.
inline constexpr const char* kSameFileReason = "The source and destination file are the same";
