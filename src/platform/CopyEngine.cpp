/*
 * Copies a list of files into one folder, reporting progress and putting questions to a
 * CopyObserver, and converts between string vectors and NUL-separated lists. CopyFilesInto adds up
 * the sizes, then gives the sources one by one to a single Copier, which carries the byte count
 * and a "yes to all" answer from file to file. The data goes into a hidden temporary file in the
 * destination folder and takes its final name by a rename once complete, so a failed or cancelled
 * copy leaves an existing target as it was.
 */
#include "platform/CopyEngine.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// NotCopied lets the operation go on with the next file; Cancelled ends it.
enum class Outcome { Copied, NotCopied, Cancelled };

// A file descriptor closed when it goes out of scope.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() { Reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    // Closes now and returns the result of close (0 or an errno value).
    int Close() {
        int err = 0;
        if (fd_ >= 0 && close(fd_) != 0)
            err = errno;
        // The number is forgotten even when close fails, because Linux may already have released
        // it and a second close could hit an unrelated file. A later Reset thus does nothing.
        fd_ = -1;
        return err;
    }
    void Reset() { (void)Close(); }

private:
    int fd_;
};

// A new temporary file in the destination folder, removed unless it was renamed into place.
class TempFile {
public:
    ~TempFile() { Discard(); }
    // Creates the file with O_EXCL under a fresh hidden name. Returns 0 or an errno value.
    int Create(const fs::path& folder, mode_t mode, std::mt19937_64& rng) {
        static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::string name = ".qvcopy-";
            // Twelve characters from the 36 in kChars; the 1 taken off leaves out the string's
            // closing NUL. With prefix and suffix the name has 8 + 12 + 5 = 25 characters.
            for (int i = 0; i < 12; ++i)
                name.push_back(kChars[rng() % (sizeof kChars - 1)]);
            name += ".part";
            fs::path p = folder / name;
            const int fd = open(p.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
            if (fd >= 0) {
                fd_ = std::make_unique<Fd>(fd);
                path_ = std::move(p);
                return 0;
            }
            // Only a name clash is worth another attempt. A full disk or a missing permission
            // would fail the same way under the next name.
            if (errno != EEXIST)
                return errno;
        }
        return EEXIST;
    }
    // Valid only after Create has returned 0; before that fd_ is null.
    int fd() const { return fd_->get(); }
    const fs::path& path() const { return path_; }
    int Close() { return fd_->Close(); }
    // The file is in place: nothing to remove any more.
    void Keep() { path_.clear(); }
    // Can be called repeatedly: afterwards the descriptor is closed and the path empty, so the
    // destructor finds nothing left to do.
    void Discard() {
        if (fd_)
            fd_->Reset();
        if (!path_.empty())
            (void)unlink(path_.c_str()); // best effort: nothing more can be done here
        path_.clear();
    }

private:
    std::unique_ptr<Fd> fd_;
    fs::path path_;
};

// Errors after which plain read and write may still succeed, for example EXDEV between two file
// systems. Others, such as ENOSPC or EIO, end the copy with that error.
bool KernelCopyUnsupported(int err) {
    return err == EXDEV || err == ENOSYS || err == EINVAL || err == EOPNOTSUPP || err == EBADF ||
           err == EPERM || err == ETXTBSY;
}

// Writes all of buf. Returns 0 or an errno value.
int WriteAll(int fd, const char* buf, size_t n) {
    while (n > 0) {
        const ssize_t w = write(fd, buf, n);
        if (w < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        // write may take less than it was given: of 10 bytes it may accept 6, and the next pass
        // sends the remaining 4.
        buf += w;
        n -= static_cast<size_t>(w);
    }
    return 0;
}

// One copy operation's state across its files.
class Copier {
public:
    // A piece size of 0 is raised to 1, since a read of zero bytes returns 0 and would look like
    // the end of the file.
    Copier(const fs::path& dest, CopyObserver& observer, const CopyOptions& options)
        : dest_(dest), observer_(observer), piece_(options.pieceBytes ? options.pieceBytes : 1),
          rng_(std::random_device{}()) {}

    Outcome CopyOne(const fs::path& source);
    // Bytes copied so far over the whole operation; CopyOne sets it back when it repeats a file.
    uint64_t allBytes = 0;

private:
    // What the user chose at an error window.
    Outcome AskError(const fs::path& source, const std::string& reason, bool& retry);
    // Copies the data of src into dst. Returns 0, ECANCELED for a cancel, or an errno value.
    int CopyData(int src, int dst, uint64_t expected);

    // A reference, so the folder's path must outlive the Copier.
    const fs::path& dest_;
    CopyObserver& observer_;
    size_t piece_;
    std::mt19937_64 rng_;
    // Set by "yes to all" and kept for the remaining files of this operation.
    bool replaceAll_ = false;
    // Allocated at the first plain read and reused for later files; it stays null while the kernel
    // copy does the work.
    std::unique_ptr<char[]> buffer_;
};

// Turns the observer's answer into an outcome. When retry comes back true, the returned NotCopied
// is no result yet and the caller should start the file again.
Outcome Copier::AskError(const fs::path& source, const std::string& reason, bool& retry) {
    retry = false;
    switch (observer_.AskError(source, dest_, reason)) {
    case ErrorAnswer::Retry:
        retry = true;
        return Outcome::NotCopied;
    case ErrorAnswer::Skip:
        return Outcome::NotCopied;
    case ErrorAnswer::Cancel:
        break;
    }
    return Outcome::Cancelled;
}

int Copier::CopyData(int src, int dst, uint64_t expected) {
    uint64_t done = 0;
    const uint64_t startAll = allBytes;
    bool kernel = true;
    for (;;) {
        // Asked before each piece, so a cancel waits for at most the piece in progress.
        if (observer_.CancelRequested())
            return ECANCELED;
        ssize_t n;
        if (kernel) {
            // Null offsets make the kernel use and advance the descriptors' own positions. That
            // lets the plain read below take over in the middle of a file without losing or
            // repeating data.
            n = copy_file_range(src, nullptr, dst, nullptr, piece_, 0);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                if (!KernelCopyUnsupported(errno))
                    return errno;
                kernel = false; // nothing was copied by the failed call; go on from here
                continue;
            }
            // expected serves only for this check and does not limit the copy. With 10 expected
            // and pieces of 4, the calls give 4, 4, 2 and 0, and the last ends the copy because
            // done is 10. A 0 after 8 bytes would switch to plain reads instead.
            if (n == 0 && done < expected) {
                // Some file systems report no data through the kernel copy; read to be sure.
                kernel = false;
                continue;
            }
        } else {
            if (!buffer_)
                buffer_ = std::make_unique<char[]>(piece_);
            n = read(src, buffer_.get(), piece_);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                return errno;
            }
            if (n > 0) {
                if (const int err = WriteAll(dst, buffer_.get(), static_cast<size_t>(n)))
                    return err;
            }
        }
        if (n == 0)
            return 0;
        done += static_cast<uint64_t>(n);
        allBytes = startAll + done;
        observer_.BytesDone(done, allBytes);
    }
}

Outcome Copier::CopyOne(const fs::path& source) {
    const uint64_t startAll = allBytes;
    for (bool retry = true; retry;) {
        retry = false;
        // Drops the bytes counted by a failed attempt, or the overall progress would count them
        // twice.
        allBytes = startAll;
        if (observer_.CancelRequested())
            return Outcome::Cancelled;
        const fs::path name = source.filename();
        if (name.empty())
            return AskError(source, std::strerror(EISDIR), retry);

        // O_NONBLOCK keeps the open of a named pipe from waiting for a writer; the type check
        // below then turns the pipe down. O_NOCTTY keeps a terminal device from becoming the
        // controlling terminal.
        Fd src(open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
        struct stat ss;
        if (src.get() < 0 || fstat(src.get(), &ss) != 0) {
            const Outcome o = AskError(source, std::strerror(errno), retry);
            if (retry)
                continue;
            return o;
        }
        if (!S_ISREG(ss.st_mode)) {
            const Outcome o =
                AskError(source, std::strerror(S_ISDIR(ss.st_mode) ? EISDIR : EINVAL), retry);
            if (retry)
                continue;
            return o;
        }

        const fs::path target = dest_ / name;
        bool replacing = false;
        struct stat ts;
        // lstat also sees a symbolic link that leads nowhere. Such a target counts as existing, so
        // the user is asked, and the rename replaces the link itself.
        if (lstat(target.c_str(), &ts) == 0) {
            struct stat rs;
            const bool resolved = stat(target.c_str(), &rs) == 0;
            // Equal device and inode mean the same file even under another name, through a
            // symbolic or hard link.
            if (resolved && rs.st_dev == ss.st_dev && rs.st_ino == ss.st_ino) {
                const Outcome o = AskError(source, kSameFileReason, retry);
                if (retry)
                    continue;
                return o;
            }
            // A link to a directory is turned down too, because stat follows it.
            if (resolved && S_ISDIR(rs.st_mode)) {
                const Outcome o = AskError(source, std::strerror(EISDIR), retry);
                if (retry)
                    continue;
                return o;
            }
            if (!replaceAll_) {
                switch (observer_.AskReplace(source, target)) {
                case ReplaceAnswer::No:
                    return Outcome::NotCopied;
                case ReplaceAnswer::Cancel:
                    return Outcome::Cancelled;
                case ReplaceAnswer::YesToAll:
                    replaceAll_ = true;
                    break;
                case ReplaceAnswer::Yes:
                    break;
                }
            }
            replacing = true;
        } else if (errno != ENOENT) {
            const Outcome o = AskError(source, std::strerror(errno), retry);
            if (retry)
                continue;
            return o;
        }

        TempFile tmp;
        // The mask passes on the read, write and execute bits but not set-user-id, set-group-id or
        // sticky; the process's umask applies as well. A source without write permission is no
        // obstacle, since the mode does not affect the descriptor that creates the file.
        int err = tmp.Create(dest_, ss.st_mode & 0777, rng_);
        if (err == 0) {
            (void)posix_fadvise(src.get(), 0, 0, POSIX_FADV_SEQUENTIAL); // a hint only
            err = CopyData(src.get(), tmp.fd(), static_cast<uint64_t>(ss.st_size));
        }
        if (err == 0) {
            // Keep the source's modification time, as the desktop's copy does; a failure here
            // costs only the time stamp.
            const struct timespec times[2] = {ss.st_atim, ss.st_mtim};
            (void)futimens(tmp.fd(), times);
            // The old file is only replaced once the new data is safely on the disk.
            if (replacing && fsync(tmp.fd()) != 0)
                err = errno;
        }
        // close can report a write error that was held back until now, so it has to succeed before
        // the file gets its final name.
        if (err == 0)
            err = tmp.Close();
        // Last chance to cancel: after the rename the file counts as copied.
        if (err == 0 && observer_.CancelRequested())
            err = ECANCELED;
        if (err == 0) {
            if (replacing) {
                // Both names lie in the same folder, so the rename swaps the file in one step and
                // other programs see either the old or the new one.
                if (rename(tmp.path().c_str(), target.c_str()) != 0)
                    err = errno;
            } else if (renameat2(AT_FDCWD, tmp.path().c_str(), AT_FDCWD, target.c_str(),
                                 RENAME_NOREPLACE) != 0) {
                err = errno;
                if (err == EINVAL || err == ENOSYS) {
                    // The file system cannot refuse to replace: the check above has to do.
                    err = rename(tmp.path().c_str(), target.c_str()) != 0 ? errno : 0;
                } else if (err == EEXIST) {
                    // A file of that name appeared meanwhile: start over and ask about it.
                    tmp.Discard();
                    // The next pass finds the new file with lstat and goes through the replace
                    // question, unless "yes to all" was given.
                    retry = true;
                    continue;
                }
            }
        }
        // The temporary file is removed by its destructor here, without an error window.
        if (err == ECANCELED)
            return Outcome::Cancelled;
        if (err != 0) {
            // Removed before the question, so that no partial file takes up space while the window
            // is open.
            tmp.Discard();
            const Outcome o = AskError(source, std::strerror(err), retry);
            if (retry)
                continue;
            return o;
        }
        // Without this the destructor would try to unlink the temporary name, which no longer
        // belongs to this copy.
        tmp.Keep();
        return Outcome::Copied;
    }
    return Outcome::NotCopied;
}

} // namespace

CopyResult CopyFilesInto(const std::vector<fs::path>& sources, const fs::path& destFolder,
                         CopyObserver& observer, const CopyOptions& options) {
    CopyResult r;
    uint64_t total = 0;
    std::vector<uint64_t> sizes(sources.size(), 0);
    for (size_t i = 0; i < sources.size(); ++i) {
        struct stat st;
        // A source that is missing or not a regular file counts as 0 bytes here; its error is
        // raised later, when its turn comes in CopyOne.
        if (stat(sources[i].c_str(), &st) == 0 && S_ISREG(st.st_mode))
            sizes[i] = static_cast<uint64_t>(st.st_size);
        total += sizes[i];
    }
    observer.OperationStarted(static_cast<int>(sources.size()), total);
    Copier copier(destFolder, observer, options);
    for (size_t i = 0; i < sources.size(); ++i) {
        observer.FileStarted(static_cast<int>(i), sources[i], sizes[i]);
        const Outcome o = copier.CopyOne(sources[i]);
        // Reported after a skip or a cancel as well, with the number of files dealt with so far: 1
        // after the first.
        observer.FileEnded(static_cast<int>(i) + 1);
        if (o == Outcome::Copied) {
            ++r.filesCopied;
        } else {
            // Also set when the user answers "no" to replacing a file, although the remaining
            // files are still copied.
            r.anyOperationsAborted = true;
            if (o == Outcome::Cancelled)
                break;
        }
    }
    return r;
}

// Reads items up to the first empty one: "a", NUL, "b", NUL, NUL gives a and b, and whatever
// follows is ignored. Returns false if the list ends without that empty item, as an empty view
// does; items then holds what was found up to there.
bool SplitNulList(std::string_view list, std::vector<std::string>& items) {
    items.clear();
    size_t pos = 0;
    for (;;) {
        const size_t nul = list.find('\0', pos);
        if (nul == std::string_view::npos)
            return false;
        if (nul == pos)
            return true;
        items.emplace_back(list.substr(pos, nul - pos));
        pos = nul + 1;
    }
}

// The counterpart of SplitNulList; no items give a single NUL, which splits back into none. An
// empty string among the items would end the list early when it is split again.
std::string JoinNulList(const std::vector<std::string>& items) {
    std::string out;
    for (const std::string& s : items) {
        out += s;
        out.push_back('\0');
    }
    out.push_back('\0');
    return out;
}
