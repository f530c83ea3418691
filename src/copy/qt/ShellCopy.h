#pragma once

// The folder copy/qt/ holds the copy operation's windows: the progress window, its questions and
// the bridge from termination signals to the event loop.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <sys/types.h>

class QWidget;
class MessageBoxService;
class CopyProgressWindow;
struct CopySourceData;
struct stat;

// What the copy operation reports back: its result (0 when it ran to its end or the user
// cancelled) and whether any part of it was aborted (a No, a Skip, a Cancel).
struct CopyOutcome {
    int result = 0;
    bool anyOperationsAborted = false;
};

// Ways in for the caller. The program passes only sourceAllowed, openSource, openFile, statFile
// and readInDiscOrder; the rest serve tests and benchmarks.
struct CopyOperationHooks {
    // On the copying thread, before each source is opened: false makes it fail as a missing
    // file.
    std::function<bool(const std::string& source)> sourceAllowed;
    // On the copying thread, the source's bytes when it is not a file of the file system (a file
    // inside a disc image): see CopyOptions::openSource.
    std::function<bool(const std::string& source, CopySourceData&, int& err)> openSource;
    // On the copying thread, opens a source of the file system for reading in place of opening it
    // by its path: see CopyOptions::openFile.
    std::function<int(const std::string& source)> openFile;
    // On the copying thread, before the first file: the facts of a source of the file system for
    // the sizes the progress shows, in place of opening it: see CopyOptions::statFile.
    std::function<int(const std::string& source, struct stat&)> statFile;
    // On the user-interface thread, once the progress window is shown.
    std::function<void(CopyProgressWindow&)> windowShown;
    // On the copying thread, after each piece of data written (bytes done of the current file).
    std::function<void(uint64_t fileBytes)> bytesDone;
    // Largest piece of data between two progress reports; 0 for the usual size.
    size_t pieceBytes = 0;
    // Temporary files with a hidden name from the start, as on file systems without unnamed files.
    bool namedTempFiles = false;
    // Whether the sources are read in the order their data lies on the disc: see
    // CopyOptions::readInDiscOrder.
    bool readInDiscOrder = false;
    // On the copying thread, every read of a source's data: see SourceReader (CopyData.h).
    std::function<ssize_t(int fd, char* buf, size_t n, uint64_t offset)> readSource;
};

// The copy operation: copies every file of sources (paths each ended by a NUL, then one more
// NUL) into the folder destination (its path, then two NULs). A progress window owned by owner
// shows how far it has come and lets the user cancel; the replace question and the error windows
// go through messages. The work runs on a copying thread while this (user-interface) thread keeps
// the windows live; the call returns when the operation has ended: by itself, or by a Cancel or
// a signal to end the program. A cancelled copy that does not stop within a quarter of a second
// (a read of the disc that stalls) has ended for the user all the same: the call returns with
// the operation aborted, the copying thread names no file any more, and it drops its temporary
// file when the read returns.
CopyOutcome RunCopyOperation(const std::string& sources, const std::string& destination,
                             QWidget* owner, MessageBoxService& messages,
                             const CopyOperationHooks& hooks = {});

// Runs the copy operation and shows "Operation Failed" when it returned 0 with some part
// aborted.
void ShellCopyFile(const std::string& sources, const std::string& destination, QWidget* owner,
                   MessageBoxService& messages, const CopyOperationHooks& hooks = {});
