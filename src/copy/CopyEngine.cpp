#include "copy/CopyEngine.h"

#include "system/FileDescriptor.h"

#include "copy/CopyAhead.h"
#include "copy/CopyData.h"
#include "copy/CopyTempFile.h"
#include "copy/ReadOrder.h"
#include "launch/ProgramType.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <numeric>
#include <random>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>

namespace {

namespace fs = std::filesystem;

enum class Outcome { Copied, NotCopied, Cancelled };

// The name a source is copied under: what follows its last slash, as a C string in place.
const char* NameOf(const fs::path& source) {
    const std::string& s = source.native();
    const size_t slash = s.rfind('/');
    return s.c_str() + (slash == std::string::npos ? 0 : slash + 1);
}

// The mode a new copy is created with (the umask applies): the user's ordinary mode, with the
// source's execute bits only for a file that would be started as a program.
mode_t NewFileMode(const fs::path& source, const struct stat& ss) {
    const mode_t exec = ss.st_mode & 0111;
    if (exec != 0 && StartsAsProgram(source.native()))
        return 0666 | exec;
    return 0666;
}

// How many names of the destination folder are kept to spare a look-up before each copy; a
// larger folder is looked up file by file.
constexpr size_t kMaxFolderNames = 50000;

// The largest file whose data is written on the writing thread (see CopyAhead); larger ones
// are copied on the copying thread, piece by piece with their progress.
constexpr uint64_t kAheadBytes = uint64_t{1} << 20;

// How many sources are opened ahead of their turn to learn where their data lies, and put in the
// order of the disc together: enough for the order of a chapter's files, few enough descriptors.
constexpr size_t kPlacesAhead = 256;

// What one attempt at a file came to: an outcome, a failure with the system's words (put to the
// user, who may retry), or a start over (the file is tried again from its look-up, because its
// name appeared meanwhile or the folder has no unnamed files after all). Continue: the phase
// that gave it went well, and the next one follows.
struct Attempt {
    enum class End { Continue, Copied, NotCopied, Cancelled, Failed, StartOver };
    End end = End::Continue;
    const char* reason = nullptr; // Failed only

    static Attempt Fail(const char* why) { return {End::Failed, why}; }
    // The attempt for an errno value: 0 goes on, ECANCELED is the user's Cancel.
    static Attempt FromError(int err) {
        if (err == 0)
            return {};
        if (err == ECANCELED)
            return {End::Cancelled};
        return Fail(std::strerror(err));
    }
    bool GoesOn() const { return end == End::Continue; }
};

// Where a file is to be written: over an old file of its name, or as a new one; lookedUp says
// whether the destination was asked for the name (a name it did not have is not).
struct Target {
    bool replacing = false;
    bool lookedUp = false;
};

// Opens a source of the file system for reading, through openFile when it is set; -1 with errno
// set when it cannot.
int OpenSourceFile(const std::function<int(const fs::path&)>& openFile, const fs::path& source) {
    if (!openFile)
        return open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    const int fd = openFile(source);
    if (fd >= 0)
        return fd;
    errno = -fd;
    return -1;
}

// One copy operation's state across its files.
class Copier {
public:
    Copier(const fs::path& dest, CopyObserver& observer, const CopyOptions& options)
        : dest_(dest), observer_(observer), piece_(options.pieceBytes ? options.pieceBytes : 1),
          sourceAllowed_(options.sourceAllowed), openSource_(options.openSource),
          openFile_(options.openFile), reader_(options.readSource),
          discOrder_(options.readInDiscOrder), rng_(std::random_device{}()) {
        temp_.unnamed = options.unnamedTempFiles;
    }
    ~Copier() {
        if (dir_ >= 0)
            (void)close(dir_); // opened for reading, or by its path only
    }
    Copier(const Copier&) = delete;
    Copier& operator=(const Copier&) = delete;

    // Copies source i (of the list) into the folder.
    Outcome CopyOne(size_t i, const fs::path& source);
    // Copies the sources in the order their data lies on the disc, as far as it is known: places
    // holds what was found before the first file (inside an image; the device and inode number
    // of a file of the file system, inFileSystem). sizes are the sizes told before the first
    // file. The list is taken in parts of kPlacesAhead files, in list order: the files of the
    // file system of a part are opened ahead to ask where their data lies (see FindPlaces), and
    // the part is copied in the order of ReadingOrder, which keeps the questions in list order.
    // Small new files have their data written on a thread of their own (CopyAhead) while this
    // thread opens the next sources and names the files written, in order; any file that needs a
    // question, and any that fails there, is copied here once every file before it is done.
    void CopyAll(const std::vector<fs::path>& sources, const std::vector<bool>& inFileSystem,
                 std::vector<SourcePlace>& places, const std::vector<uint64_t>& sizes,
                 CopyResult& r, const fs::path*& lastCopied, bool& cancelled);
    // Makes every file copied so far durable, together with the folder entries that name them.
    // ask: whether a failure is put to the user (about lastSource) or only reported.
    Outcome MakeDurable(const fs::path& lastSource, bool ask);
    uint64_t allBytes = 0;

private:
    // Opens the destination folder once, and clears the leftovers of earlier copies from it.
    // Returns 0 or an errno value.
    int OpenFolder();
    // One attempt at file i: the file of the file system at source, or the bytes given by
    // range when there is one. Its phases follow.
    Attempt TryCopy(size_t i, const fs::path& source, const CopySourceData* range,
                    bool& replaceAnswered);
    // Opens the destination folder and, without a range, the source, which must be a regular
    // file (file and st then hold it).
    Attempt OpenForCopy(size_t i, const fs::path& source, const char* name,
                        const CopySourceData* range, FileDescriptor& file, struct stat& st);
    // Looks the name up in the destination and asks before an old file is replaced (once per
    // file: a Retry after an error does not ask again).
    Attempt DecideTarget(const fs::path& source, const char* name, const CopySourceData* range,
                         const struct stat& st, bool& replaceAnswered, Target& target);
    // Writes the data, the time stamp and (for a replacement) makes it durable in tmp; 0 or an
    // errno value.
    int WriteCopy(const CopySourceData* range, int file, const struct stat& st,
                  const Target& target, CopyTempFile& tmp);
    // Gives the written copy its name, unless the operation has been cancelled.
    Attempt NameCopy(const char* name, const Target& target, CopyTempFile& tmp);
    // Opens source i and fills f for the writing thread when it is a small regular file whose
    // name the destination does not have; false (nothing asked, nothing kept open) otherwise.
    bool PrepareAhead(size_t i, const fs::path& source, CopyAhead::File& f);
    // Opens source i for reading: the descriptor opened ahead for its place when there is one
    // (the first attempt only), else opened now. -1 with errno set when it cannot.
    int OpenSource(size_t i, const fs::path& source);
    // Opens the sources of the file system among from..to (list order) to learn their places,
    // keeping them open for their copy. The first one tells how: its file system gives the
    // places of data (then the others are opened as well), or orders a folder's inode numbers as
    // the disc's maker wrote the files (their places are then known from the start), or neither
    // (their places stay unknown, and the list order stays).
    void FindPlaces(const std::vector<fs::path>& sources, const std::vector<bool>& inFileSystem,
                    const std::vector<uint64_t>& sizes, std::vector<SourcePlace>& places,
                    size_t from, size_t to);
    // The order in which to copy the sources from..to: see ReadingOrder.
    std::vector<size_t> Plan(const std::vector<fs::path>& sources,
                             const std::vector<SourcePlace>& places, size_t from, size_t to);
    // Names a file the writing thread wrote, setting o; false when it is to be copied here
    // instead (it failed there, or its name appeared meanwhile).
    bool NameWritten(const fs::path& source, CopyAhead::File& f, Outcome& o);
    // Copies the data of src into dst. Returns 0, ECANCELED for a cancel, or an errno value.
    int CopyData(int src, int dst, uint64_t expected);
    // Copies size bytes from offset of src into dst; a source that ends before is an error (EIO).
    // Returns 0, ECANCELED for a cancel, or an errno value.
    // Through sourceReader when the copy has no reader of its own and it is set.
    int CopyRange(int src, uint64_t offset, uint64_t size, int dst,
                  const SourceReader& sourceReader);

    const fs::path& dest_;
    CopyObserver& observer_;
    size_t piece_;
    const std::function<bool(const fs::path&)>& sourceAllowed_;
    const std::function<bool(const fs::path&, CopySourceData&, int&)>& openSource_;
    const std::function<int(const fs::path&)>& openFile_;
    const SourceReader& reader_;
    const bool discOrder_;
    std::mt19937_64 rng_;
    int dir_ = -1;
    CopyTempSupport temp_; // what the destination allows its temporary files
    bool ranged_ = false;  // a source was a range of a descriptor (none is written ahead then)
    bool replaceAll_ = false;
    std::unique_ptr<char[]> buffer_; // one buffer for every file that needs one
    // How the places of the files of the file system are found (see FindPlaces).
    enum class Look { First, Extents, Inodes, None } look_ = Look::First;
    std::vector<FileDescriptor> opened_;           // sources opened ahead, by their list index
    std::unordered_set<std::string_view> planned_; // names met by Plan so far
    bool pathOnly_ = false;                        // dir_ is opened by its path only (O_PATH)
    // For a folder opened by its path only, a file written into it: the flush of the file
    // system at the end goes through it.
    FileDescriptor onDestination_;
    // The destination's names when it was opened, and those given since: a name not among them
    // needs no look-up before its copy, when naming the copy cannot replace what appeared
    // meanwhile (an unnamed file, see CopyTempFile). Kept only while it is complete.
    FolderNames present_{kMaxFolderNames};
    // Whether name may be in the destination; a name that appeared meanwhile is added.
    bool MayExist(const char* name) const {
        return !present_.complete || present_.names.contains(name);
    }
    void Given(const char* name) {
        if (!present_.complete)
            return;
        if (present_.names.size() >= present_.limit) {
            present_.complete = false;
            present_.names.clear();
            return;
        }
        present_.names.emplace(name);
    }
};

int Copier::OpenFolder() {
    if (dir_ >= 0)
        return 0;
    dir_ = open(dest_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir_ < 0 && errno == EACCES) {
        // A folder the user may write into but not read (a drop box) is reached by its path
        // only: every step is relative to it all the same, and its leftovers cannot be listed.
        dir_ = open(dest_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        pathOnly_ = dir_ >= 0;
    }
    if (dir_ < 0)
        return errno;
    RemoveStaleCopyTempFiles(dir_, time(nullptr), pathOnly_ ? nullptr : &present_);
    return 0;
}

int Copier::CopyData(int src, int dst, uint64_t expected) {
    const uint64_t startAll = allBytes;
    return CopyFileData(
        src, dst, expected, piece_, buffer_, [this] { return observer_.CancelRequested(); },
        [this, startAll](uint64_t done) {
            allBytes = startAll + done;
            observer_.BytesDone(done, allBytes);
        },
        &reader_);
}

int Copier::CopyRange(int src, uint64_t offset, uint64_t size, int dst,
                      const SourceReader& sourceReader) {
    uint64_t done = 0;
    const uint64_t startAll = allBytes;
    const SourceReader& reader = reader_ ? reader_ : sourceReader;
    bool kernel = !reader;
    while (done < size) {
        if (observer_.CancelRequested())
            return ECANCELED;
        const auto want = static_cast<size_t>(std::min<uint64_t>(piece_, size - done));
        ssize_t n;
        if (kernel) {
            auto at = static_cast<loff_t>(offset + done);
            n = copy_file_range(src, &at, dst, nullptr, want, 0);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                if (!KernelCopyUnsupported(errno))
                    return errno;
                kernel = false;
                continue;
            }
            if (n == 0) {
                // No data through the kernel copy: read to be sure where the source ends.
                kernel = false;
                continue;
            }
        } else {
            if (!buffer_)
                buffer_ = std::make_unique<char[]>(piece_);
            n = reader ? reader(src, buffer_.get(), want, offset + done)
                       : pread(src, buffer_.get(), want, static_cast<off_t>(offset + done));
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                return errno;
            }
            if (observer_.CancelRequested())
                return ECANCELED; // what a read brings after a cancel is dropped
            if (n == 0)
                return EIO; // the source ends before its data does
            if (const int err = WriteAll(dst, buffer_.get(), static_cast<size_t>(n)))
                return err;
        }
        // A large file's data starts on its way to the disk while the rest is copied, so that
        // the flush at the end has less left to do (a hint only; measured by bench_image).
        if (size > piece_)
            (void)sync_file_range(dst, static_cast<off_t>(done), n, SYNC_FILE_RANGE_WRITE);
        done += static_cast<uint64_t>(n);
        allBytes = startAll + done;
        observer_.BytesDone(done, allBytes);
    }
    return 0;
}

Attempt Copier::TryCopy(size_t i, const fs::path& source, const CopySourceData* range,
                        bool& replaceAnswered) {
    const char* name = NameOf(source);
    FileDescriptor file;
    struct stat st {};
    if (Attempt a = OpenForCopy(i, source, name, range, file, st); !a.GoesOn())
        return a;
    Target target;
    if (Attempt a = DecideTarget(source, name, range, st, replaceAnswered, target); !a.GoesOn())
        return a;
    CopyTempFile tmp;
    const mode_t mode = range ? (range->program ? 0777 : 0666) : NewFileMode(source, st);
    if (const int err = tmp.Create(dir_, mode, temp_, rng_))
        return Attempt::FromError(err);
    if (!target.lookedUp && !tmp.unnamed())
        return {Attempt::End::StartOver}; // no unnamed files after all: look the name up first
    if (const int err = WriteCopy(range, file.get(), st, target, tmp))
        return Attempt::FromError(err);
    return NameCopy(name, target, tmp);
}

Attempt Copier::OpenForCopy(size_t i, const fs::path& source, const char* name,
                            const CopySourceData* range, FileDescriptor& file, struct stat& st) {
    if (!*name || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
        return Attempt::Fail(std::strerror(EISDIR));
    if (const int err = OpenFolder())
        return Attempt::Fail(std::strerror(err));
    if (range)
        return {};
    file.reset(OpenSource(i, source));
    if (file.get() < 0 || fstat(file.get(), &st) != 0)
        return Attempt::Fail(std::strerror(errno));
    if (!S_ISREG(st.st_mode))
        return Attempt::Fail(std::strerror(S_ISDIR(st.st_mode) ? EISDIR : EINVAL));
    return {};
}

Attempt Copier::DecideTarget(const fs::path& source, const char* name, const CopySourceData* range,
                             const struct stat& st, bool& replaceAnswered, Target& target) {
    // A name the destination did not have is not looked up: if it appears meanwhile, naming
    // the unnamed copy fails and the file starts over, with the look-up and its question.
    target.lookedUp = MayExist(name) || !temp_.unnamed;
    struct stat ts;
    const int found = target.lookedUp ? fstatat(dir_, name, &ts, AT_SYMLINK_NOFOLLOW) : -1;
    if (found != 0) {
        if (target.lookedUp && errno != ENOENT)
            return Attempt::Fail(std::strerror(errno));
        return {};
    }
    struct stat rs;
    const bool resolved = fstatat(dir_, name, &rs, 0) == 0;
    if (resolved && !range && rs.st_dev == st.st_dev && rs.st_ino == st.st_ino)
        return Attempt::Fail(kSameFileReason);
    if (resolved && S_ISDIR(rs.st_mode))
        return Attempt::Fail(std::strerror(EISDIR));
    if (!replaceAll_ && !replaceAnswered) {
        switch (observer_.AskReplace(source, dest_ / name)) {
        case ReplaceAnswer::No:
            return {Attempt::End::NotCopied};
        case ReplaceAnswer::Cancel:
            return {Attempt::End::Cancelled};
        case ReplaceAnswer::YesToAll:
            replaceAll_ = true;
            break;
        case ReplaceAnswer::Yes:
            break;
        }
        replaceAnswered = true;
    }
    target.replacing = true;
    return {};
}

int Copier::WriteCopy(const CopySourceData* range, int file, const struct stat& st,
                      const Target& target, CopyTempFile& tmp) {
    int err = 0;
    if (range) {
        if (range->size > piece_)
            (void)posix_fadvise(range->fd, static_cast<off_t>(range->offset),
                                static_cast<off_t>(range->size), POSIX_FADV_SEQUENTIAL);
        err = CopyRange(range->fd, range->offset, range->size, tmp.fd(), range->read);
    } else {
        if (static_cast<uint64_t>(st.st_size) > piece_)
            (void)posix_fadvise(file, 0, 0, POSIX_FADV_SEQUENTIAL); // a hint only
        err = CopyData(file, tmp.fd(), static_cast<uint64_t>(st.st_size));
    }
    if (err != 0)
        return err;
    // Keep the source's modification time, as the desktop's copy does; a failure here costs
    // only the time stamp.
    const struct timespec times[2] = {range ? timespec{0, UTIME_OMIT} : st.st_atim,
                                      range ? range->mtime : st.st_mtim};
    (void)futimens(tmp.fd(), times);
    // The old file is only replaced once the new data is safely on the disk. New files are made
    // durable all together at the end of the operation.
    if (target.replacing && fsync(tmp.fd()) != 0)
        return errno;
    if (pathOnly_ && !onDestination_.ok()) {
        onDestination_.reset(fcntl(tmp.fd(), F_DUPFD_CLOEXEC, 0));
        if (!onDestination_.ok())
            return errno;
    }
    return 0;
}

Attempt Copier::NameCopy(const char* name, const Target& target, CopyTempFile& tmp) {
    if (!observer_.BeginNaming())
        return {Attempt::End::Cancelled};
    const int err = target.replacing ? tmp.NameReplacing(name, rng_) : tmp.NameAsNew(name);
    observer_.EndNaming();
    if (err == EEXIST && !target.replacing) {
        // A file of that name appeared meanwhile: start over and ask about it.
        Given(name);
        return {Attempt::End::StartOver};
    }
    if (err != 0)
        return Attempt::FromError(err);
    Given(name);
    return {Attempt::End::Copied};
}

int Copier::OpenSource(size_t i, const fs::path& source) {
    if (i < opened_.size() && opened_[i].ok())
        return opened_[i].release();
    return OpenSourceFile(openFile_, source);
}

bool Copier::PrepareAhead(size_t i, const fs::path& source, CopyAhead::File& f) {
    if (ranged_ || !temp_.unnamed || observer_.CancelRequested())
        return false;
    const char* name = NameOf(source);
    if (!*name || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
        return false;
    // Only a name the destination surely lacks: one it has, or this copy gives it, is asked
    // about before its data is copied.
    if (OpenFolder() != 0 || pathOnly_ || MayExist(name))
        return false;
    if (openSource_) {
        CopySourceData range;
        int err = 0;
        if (openSource_(source, range, err)) {
            if (range.fd >= 0)
                (void)close(range.fd); // opened for reading only
            ranged_ = true;
            return false;
        }
        if (err != 0)
            return false;
    }
    if (!openFile_ && sourceAllowed_ && !sourceAllowed_(source))
        return false;
    f.source.reset(OpenSource(i, source));
    if (!f.source.ok() || fstat(f.source.get(), &f.st) != 0 || !S_ISREG(f.st.st_mode) ||
        static_cast<uint64_t>(f.st.st_size) > std::min<uint64_t>(piece_, kAheadBytes))
        return false;
    f.mode = NewFileMode(source, f.st);
    Given(name);
    return true;
}

bool Copier::NameWritten(const fs::path& source, CopyAhead::File& f, Outcome& o) {
    if (observer_.CancelRequested()) {
        o = Outcome::Cancelled;
        return true;
    }
    if (!f.tmp)
        return false; // copied again here, where a failure is put to the user
    if (!observer_.BeginNaming()) {
        o = Outcome::Cancelled;
        return true;
    }
    const int err = f.tmp->NameAsNew(NameOf(source));
    observer_.EndNaming();
    if (err != 0)
        return false; // the name appeared meanwhile (it is asked about then), or a failure
    if (f.bytes > 0) {
        allBytes += f.bytes;
        observer_.BytesDone(f.bytes, allBytes);
    }
    o = Outcome::Copied;
    return true;
}

void Copier::FindPlaces(const std::vector<fs::path>& sources, const std::vector<bool>& inFileSystem,
                        const std::vector<uint64_t>& sizes, std::vector<SourcePlace>& places,
                        size_t from, size_t to) {
    if (sources.size() < 2)
        return;
    for (size_t i = from; i < to; ++i) {
        if (look_ != Look::First && look_ != Look::Extents)
            return;
        if (!inFileSystem[i])
            continue;
        if (observer_.CancelRequested() ||
            (!openFile_ && sourceAllowed_ && !sourceAllowed_(sources[i])))
            return;
        FileDescriptor file(OpenSourceFile(openFile_, sources[i]));
        if (!file.ok()) {
            look_ = Look::None; // it fails at its turn, where it is opened again
            return;
        }
        // Of the size and device found before the first file; its copy looks at the file anew.
        const SourcePlace place = PlaceOnDevice(file.get(), places[i].device, sizes[i]);
        if (look_ == Look::First && !place.known) {
            look_ = InodesFollowDiscOrder(file.get()) ? Look::Inodes : Look::None;
            if (look_ == Look::Inodes)
                for (size_t k = i; k < sources.size(); ++k)
                    places[k].known = true; // the inode numbers are their places
        } else if (!place.known) {
            look_ = Look::None;
        } else {
            look_ = Look::Extents;
            places[i] = place;
        }
        opened_[i] = std::move(file);
    }
}

std::vector<size_t> Copier::Plan(const std::vector<fs::path>& sources,
                                 const std::vector<SourcePlace>& places, size_t from, size_t to) {
    const auto first = places.begin() + static_cast<std::ptrdiff_t>(from);
    const auto last = places.begin() + static_cast<std::ptrdiff_t>(to);
    const size_t n = to - from;
    std::vector<size_t> order(n);
    std::iota(order.begin(), order.end(), from);
    if (!discOrder_)
        return order;
    // A name met before in the list is asked about when its turn comes: it starts a segment.
    std::vector<bool> repeated(n, false);
    for (size_t k = 0; k < n; ++k)
        repeated[k] = !planned_.emplace(NameOf(sources[from + k])).second;
    if (n < 2 || !std::all_of(first, last, [](const SourcePlace& p) { return p.known; }) ||
        observer_.CancelRequested() || OpenFolder() != 0)
        return order;
    std::vector<bool> asks(n, false);
    std::vector<uint32_t> segment(n, 0);
    uint32_t seg = 0;
    for (size_t k = 0; k < n; ++k) {
        const char* name = NameOf(sources[from + k]);
        struct stat ts;
        if (repeated[k] || (MayExist(name) && fstatat(dir_, name, &ts, AT_SYMLINK_NOFOLLOW) == 0)) {
            asks[k] = true;
            ++seg;
        }
        segment[k] = seg;
    }
    order = ReadingOrder(std::vector<SourcePlace>(first, last), segment, asks);
    for (size_t& i : order)
        i += from;
    return order;
}

void Copier::CopyAll(const std::vector<fs::path>& sources, const std::vector<bool>& inFileSystem,
                     std::vector<SourcePlace>& places, const std::vector<uint64_t>& sizes,
                     CopyResult& r, const fs::path*& lastCopied, bool& cancelled) {
    std::unique_ptr<CopyAhead> ahead;
    bool aheadOff = sources.size() < 2; // nothing to overlap
    int filesDone = 0;
    // Tells the end of file i; false when the operation stops there.
    const auto ended = [&](size_t i, Outcome o) {
        observer_.FileEnded(++filesDone);
        if (o == Outcome::Copied) {
            ++r.filesCopied;
            lastCopied = &sources[i];
            return true;
        }
        r.anyOperationsAborted = true;
        cancelled = o == Outcome::Cancelled;
        return !cancelled;
    };
    // Names the oldest file written ahead, or copies it here.
    const auto takeOldest = [&] {
        CopyAhead::File& f = ahead->Oldest();
        const size_t i = f.index;
        observer_.FileStarted(static_cast<int>(i), sources[i], sizes[i]);
        Outcome o = Outcome::NotCopied;
        const bool named = NameWritten(sources[i], f, o);
        ahead->Drop();
        return ended(i, named ? o : CopyOne(i, sources[i]));
    };
    opened_.resize(sources.size());
    if (discOrder_)
        planned_.reserve(sources.size());
    else
        look_ = Look::None; // the list's order: no place is looked for
    for (size_t from = 0; from < sources.size(); from += kPlacesAhead) {
        const size_t to = std::min(sources.size(), from + kPlacesAhead);
        FindPlaces(sources, inFileSystem, sizes, places, from, to);
        for (const size_t i : Plan(sources, places, from, to)) {
            CopyAhead::File f;
            if (!aheadOff && PrepareAhead(i, sources[i], f)) {
                if (!ahead) {
                    ahead = std::make_unique<CopyAhead>(dir_, temp_, piece_, &reader_);
                    if (!ahead->Start()) {
                        ahead.reset();
                        aheadOff = true;
                    }
                }
                if (ahead) {
                    if (ahead->Pending() == CopyAhead::kDepth && !takeOldest())
                        return;
                    f.index = i;
                    ahead->Hand(std::move(f));
                    continue;
                }
            }
            f.source.reset(); // copied here: opened again by its turn
            // Every file handed over before this one is done first, so that questions keep the
            // files' order.
            while (ahead && ahead->Pending() > 0)
                if (!takeOldest())
                    return;
            observer_.FileStarted(static_cast<int>(i), sources[i], sizes[i]);
            if (!ended(i, CopyOne(i, sources[i])))
                return;
        }
    }
    while (ahead && ahead->Pending() > 0)
        if (!takeOldest())
            return;
}

Outcome Copier::CopyOne(size_t i, const fs::path& source) {
    const uint64_t startAll = allBytes;
    bool replaceAnswered = false;
    for (;;) {
        allBytes = startAll;
        if (observer_.CancelRequested())
            return Outcome::Cancelled;
        Attempt a;
        CopySourceData range;
        int err = 0;
        const bool ranged = openSource_ && openSource_(source, range, err);
        const FileDescriptor owned(ranged ? range.fd : -1);
        if (ranged && range.fd < 0)
            a = Attempt::Fail(std::strerror(EBADF));
        else if (!ranged && err != 0)
            a = Attempt::Fail(range.failure.empty() ? std::strerror(err) : range.failure.c_str());
        else if (!ranged && !openFile_ && sourceAllowed_ && !sourceAllowed_(source))
            a = Attempt::Fail(std::strerror(ENOENT));
        else
            a = TryCopy(i, source, ranged ? &range : nullptr, replaceAnswered);
        switch (a.end) {
        case Attempt::End::Continue: // every phase went on: nothing else ends that way
        case Attempt::End::Copied:
            return Outcome::Copied;
        case Attempt::End::NotCopied:
            return Outcome::NotCopied;
        case Attempt::End::Cancelled:
            return Outcome::Cancelled;
        case Attempt::End::StartOver:
            continue;
        case Attempt::End::Failed:
            break;
        }
        switch (observer_.AskError(source, dest_, a.reason)) {
        case ErrorAnswer::Retry:
            continue;
        case ErrorAnswer::Skip:
            return Outcome::NotCopied;
        case ErrorAnswer::Cancel:
            return Outcome::Cancelled;
        }
    }
}

Outcome Copier::MakeDurable(const fs::path& lastSource, bool ask) {
    // One flush of the destination's file system writes the data and the folder entries of all
    // new files at once, which costs far less than a flush of each small file.
    const int onFileSystem = pathOnly_ ? onDestination_.get() : dir_;
    if (onFileSystem < 0)
        return Outcome::Copied; // nothing was written into a folder opened by its path only
    for (;;) {
        if (syncfs(onFileSystem) == 0)
            return Outcome::Copied;
        const int err = errno;
        if (!ask)
            return Outcome::NotCopied;
        switch (observer_.AskError(lastSource, dest_, std::strerror(err))) {
        case ErrorAnswer::Retry:
            continue;
        case ErrorAnswer::Skip:
            return Outcome::NotCopied;
        case ErrorAnswer::Cancel:
            return Outcome::Cancelled;
        }
    }
}

} // namespace

CopyResult CopyFilesInto(const std::vector<fs::path>& sources, const fs::path& destFolder,
                         CopyObserver& observer, const CopyOptions& options) {
    CopyResult r;
    uint64_t total = 0;
    std::vector<uint64_t> sizes(sources.size(), 0);
    std::vector<SourcePlace> places(sources.size());
    std::vector<bool> inFileSystem(sources.size(), false); // a regular file, stat in places
    for (size_t i = 0; i < sources.size(); ++i) {
        if (observer.CancelRequested())
            break;
        if (options.openSource) {
            // A source it holds is opened here only for its size and its place in the file it
            // comes from; one it cannot read counts 0.
            CopySourceData data;
            int err = 0;
            if (options.openSource(sources[i], data, err)) {
                struct stat is;
                if (data.fd >= 0 && (data.device != 0 || data.inode != 0))
                    places[i] = {true, data.device, data.inode, data.offset};
                else if (data.fd >= 0 && fstat(data.fd, &is) == 0)
                    places[i] = {true, static_cast<uint64_t>(is.st_dev),
                                 static_cast<uint64_t>(is.st_ino), data.offset};
                if (data.fd >= 0)
                    (void)close(data.fd); // opened for reading only
                sizes[i] = data.size;
                total += sizes[i];
                continue;
            }
            if (err != 0) {
                places[i].known = true; // nothing to read: it fails at its turn
                continue;
            }
        }
        struct stat st;
        bool seen = false;
        if (options.statFile) {
            seen = options.statFile(sources[i], st) == 0;
        } else if (options.openFile) {
            const FileDescriptor file(OpenSourceFile(options.openFile, sources[i]));
            seen = file.ok() && fstat(file.get(), &st) == 0;
        } else if (!options.sourceAllowed || options.sourceAllowed(sources[i])) {
            seen = stat(sources[i].c_str(), &st) == 0;
        }
        if (seen && S_ISREG(st.st_mode)) {
            sizes[i] = static_cast<uint64_t>(st.st_size);
            inFileSystem[i] = true;
            places[i] = {false, static_cast<uint64_t>(st.st_dev), 0,
                         static_cast<uint64_t>(st.st_ino)};
        } else {
            places[i].known = true; // nothing to read: it fails at its turn
        }
        total += sizes[i];
    }
    observer.OperationStarted(static_cast<int>(sources.size()), total);
    Copier copier(destFolder, observer, options);
    const fs::path* lastCopied = nullptr;
    bool cancelled = false;
    copier.CopyAll(sources, inFileSystem, places, sizes, r, lastCopied, cancelled);
    // What was copied is made durable before the operation ends, also after a cancel (then
    // without asking: the operation has already failed).
    if (lastCopied && copier.MakeDurable(*lastCopied, !cancelled) != Outcome::Copied)
        r.anyOperationsAborted = true;
    return r;
}

namespace {

// Counts the items first so that the vector is allocated once.
template <typename Item> bool SplitNulListInto(std::string_view list, std::vector<Item>& items) {
    items.clear();
    size_t count = 0;
    for (size_t pos = 0;; ++count) {
        const size_t nul = list.find('\0', pos);
        if (nul == std::string_view::npos)
            return false;
        if (nul == pos)
            break;
        pos = nul + 1;
    }
    items.reserve(count);
    size_t pos = 0;
    for (size_t i = 0; i < count; ++i) {
        const size_t nul = list.find('\0', pos);
        items.emplace_back(list.substr(pos, nul - pos));
        pos = nul + 1;
    }
    return true;
}

} // namespace

bool SplitNulList(std::string_view list, std::vector<std::string>& items) {
    return SplitNulListInto(list, items);
}

bool SplitNulList(std::string_view list, std::vector<fs::path>& items) {
    return SplitNulListInto(list, items);
}

std::string JoinNulList(const std::vector<std::string>& items) {
    std::string out;
    for (const std::string& s : items) {
        out += s;
        out.push_back('\0');
    }
    out.push_back('\0');
    return out;
}
