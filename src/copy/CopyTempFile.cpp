#include "copy/CopyTempFile.h"

#include "system/ReadFolder.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char kPrefix[] = ".qvcopy-";
constexpr char kSuffix[] = ".part";
constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
constexpr size_t kRandomChars = 12;
constexpr size_t kPrefixLen = sizeof kPrefix - 1;
constexpr size_t kSuffixLen = sizeof kSuffix - 1;
constexpr size_t kNameLen = kPrefixLen + kRandomChars + kSuffixLen;

void MakeHiddenName(char (&out)[32], std::mt19937_64& rng) {
    static_assert(kNameLen < sizeof out);
    std::memcpy(out, kPrefix, kPrefixLen);
    for (size_t i = 0; i < kRandomChars; ++i)
        out[kPrefixLen + i] = kChars[rng() % (sizeof kChars - 1)];
    std::memcpy(out + kPrefixLen + kRandomChars, kSuffix, kSuffixLen + 1);
}

// Gives the open file fd the name `name` in the folder dir. A file this process created can be
// linked by its descriptor (AT_EMPTY_PATH, allowed to any user since Linux 6.10; before, only with
// a privilege), which costs no path walk. Where the kernel refuses that, byDescriptor is cleared
// and this and later files go through /proc/self/fd, which any user may do. Returns 0 or an errno
// value.
int LinkOpenFile(int fd, int dir, const char* name, bool& byDescriptor) {
    if (byDescriptor) {
        if (linkat(fd, "", dir, name, AT_EMPTY_PATH) == 0)
            return 0;
        if (errno != ENOENT && errno != EPERM)
            return errno;
        byDescriptor = false;
    }
    char proc[40];
    std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", fd);
    return linkat(AT_FDCWD, proc, dir, name, AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
}

// Holds the lock that tells a cleanup this file is being written. Where the file system has no
// locks the file stays unlocked, and a cleanup, which needs the lock itself, leaves it alone.
void LockForWriting(int fd) {
    while (flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
}

} // namespace

int CopyTempFile::Create(int dir, mode_t mode, CopyTempSupport& support, std::mt19937_64& rng) {
    Discard();
    dir_ = dir;
    support_ = &support;
    if (support.unnamed) {
        const int fd = openat(dir, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
        if (fd >= 0) {
            fd_ = fd;
            unnamed_ = true;
            return 0;
        }
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            return errno;
        support.unnamed = false; // the file system has no unnamed files
    }
    unnamed_ = false;
    for (int attempt = 0; attempt < 100; ++attempt) {
        MakeHiddenName(hidden_, rng);
        const int fd =
            openat(dir, hidden_, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0) {
            fd_ = fd;
            LockForWriting(fd_);
            return 0;
        }
        hidden_[0] = '\0';
        if (errno != EEXIST)
            return errno;
    }
    return EEXIST;
}

int CopyTempFile::CreateUnnamed(int dir, mode_t mode, CopyTempSupport& support) {
    Discard();
    dir_ = dir;
    support_ = &support;
    const int fd = openat(dir, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    if (fd < 0)
        return errno;
    fd_ = fd;
    unnamed_ = true;
    return 0;
}

int CopyTempFile::LinkHidden(std::mt19937_64& rng) {
    LockForWriting(fd_);
    for (int attempt = 0; attempt < 100; ++attempt) {
        MakeHiddenName(hidden_, rng);
        const int err = LinkOpenFile(fd_, dir_, hidden_, support_->linkByDescriptor);
        if (err == 0)
            return 0;
        hidden_[0] = '\0';
        if (err != EEXIST)
            return err;
    }
    return EEXIST;
}

int CopyTempFile::CloseNamed(const char* name, bool removeOnFailure) {
    const int err = close(fd_) == 0 ? 0 : errno;
    fd_ = -1;
    if (err != 0 && removeOnFailure)
        (void)unlinkat(dir_, name, 0); // the data may be incomplete: take the name back
    return err;
}

int CopyTempFile::NameAsNew(const char* name) {
    if (unnamed_) {
        // linkat never replaces: a file that appeared meanwhile gives EEXIST.
        if (const int err = LinkOpenFile(fd_, dir_, name, support_->linkByDescriptor))
            return err;
        return CloseNamed(name, true);
    }
    if (renameat2(dir_, hidden_, dir_, name, RENAME_NOREPLACE) != 0) {
        const int err = errno;
        if (err != EINVAL && err != ENOSYS)
            return err;
        // The file system cannot refuse to replace: the check before the copy has to do.
        if (renameat(dir_, hidden_, dir_, name) != 0)
            return errno;
    }
    hidden_[0] = '\0';
    return CloseNamed(name, true);
}

int CopyTempFile::NameReplacing(const char* name, std::mt19937_64& rng) {
    // linkat cannot replace a name: an unnamed file gets a hidden name first, then the rename
    // puts it in place of the old file in one step.
    if (unnamed_) {
        if (const int err = LinkHidden(rng))
            return err;
        unnamed_ = false;
    }
    if (renameat(dir_, hidden_, dir_, name) != 0)
        return errno;
    hidden_[0] = '\0';
    return CloseNamed(name, false);
}

void CopyTempFile::Discard() {
    // Removed while still locked, so no cleanup sees it unlocked in between.
    if (hidden_[0] != '\0')
        (void)unlinkat(dir_, hidden_, 0); // best effort: nothing more can be done here
    hidden_[0] = '\0';
    if (fd_ >= 0)
        (void)close(fd_); // the file is dropped; its data no longer matters
    fd_ = -1;
    unnamed_ = false;
}

bool IsCopyTempName(const char* name) {
    if (std::strlen(name) != kNameLen || std::memcmp(name, kPrefix, kPrefixLen) != 0 ||
        std::memcmp(name + kPrefixLen + kRandomChars, kSuffix, kSuffixLen) != 0)
        return false;
    for (size_t i = kPrefixLen; i < kPrefixLen + kRandomChars; ++i) {
        const char c = name[i];
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
            return false;
    }
    return true;
}

int RemoveStaleCopyTempFiles(int dir, time_t now, FolderNames* seen) {
    int removed = 0;
    bool tooMany = false;
    const int err = ForEachFolderName(dir, [&](const FolderName& e) {
        if (seen && !tooMany) {
            tooMany = seen->names.size() >= seen->limit;
            if (tooMany)
                seen->names.clear();
            else
                seen->names.emplace(e.name);
        }
        if (!IsCopyTempName(e.name))
            return true;
        struct stat st;
        if (fstatat(dir, e.name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
            st.st_mtime > now - kStaleTempSeconds)
            return true;
        const int fd =
            openat(dir, e.name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            return true;
        // The lock is free only when no copy is writing the file. Remove the name only while it
        // still names the file that was locked.
        struct stat locked, named;
        if (flock(fd, LOCK_EX | LOCK_NB) == 0 && fstat(fd, &locked) == 0 &&
            fstatat(dir, e.name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            locked.st_dev == named.st_dev && locked.st_ino == named.st_ino &&
            unlinkat(dir, e.name, 0) == 0)
            ++removed;
        close(fd);
        return true;
    });
    if (seen && err == 0 && !tooMany)
        seen->complete = true;
    return removed;
}
