#pragma once

#include <cstdint>
#include <ctime>
#include <random>
#include <string>
#include <sys/types.h>
#include <unordered_set>

// The file a copy writes before it has its name. Where the file system allows it, the file is
// created without a name (O_TMPFILE) and gets one only when it is complete, so no ending of the
// program can leave it behind. Elsewhere it is created under a hidden name of our own pattern
// with O_EXCL, and an exclusive flock is held on it for as long as it is written, so that a
// later copy can tell a leftover from a file being written. Everything happens relative to the
// destination folder opened once, so renaming or replacing that folder by a link cannot
// redirect a file.
// What the file system and the kernel were found to allow, kept across the files of one copy so
// that a refusal is met once only.
struct CopyTempSupport {
    bool unnamed = true;          // files without a name (O_TMPFILE)
    bool linkByDescriptor = true; // naming such a file by its descriptor (linkat AT_EMPTY_PATH)
};

class CopyTempFile {
public:
    CopyTempFile() = default;
    ~CopyTempFile() { Discard(); }
    CopyTempFile(const CopyTempFile&) = delete;
    CopyTempFile& operator=(const CopyTempFile&) = delete;

    // Creates the file in the open folder dir with the given mode (less the umask).
    // support.unnamed says whether to try O_TMPFILE first; it is cleared when the file system
    // refuses it, so that later files go straight to a hidden name. support is kept until the
    // file is named or discarded. Returns 0 or an errno value.
    int Create(int dir, mode_t mode, CopyTempSupport& support, std::mt19937_64& rng);
    // Creates the file without a name (O_TMPFILE) or fails (EOPNOTSUPP where the file system has
    // none); for use off the copying thread: support is not touched here, only when the file is
    // named (on the copying thread). Returns 0 or an errno value.
    int CreateUnnamed(int dir, mode_t mode, CopyTempSupport& support);
    int fd() const { return fd_; }
    // Whether the file has no name (so naming it never replaces anything).
    bool unnamed() const { return unnamed_; }

    // Gives the complete file the name `name` in the folder; fails with EEXIST, leaving the file
    // to be discarded, when something of that name exists. Returns 0 or an errno value.
    int NameAsNew(const char* name);
    // Puts the complete file in place of `name`, which may exist. Returns 0 or an errno value.
    int NameReplacing(const char* name, std::mt19937_64& rng);
    // Removes the file unless it has its name. Safe to call more than once.
    void Discard();

private:
    int LinkHidden(std::mt19937_64& rng);
    // Closes the file after it got its name; a failure there removes the new name again when
    // removeOnFailure is set. Returns 0 or an errno value.
    int CloseNamed(const char* name, bool removeOnFailure);

    int dir_ = -1;
    int fd_ = -1;
    CopyTempSupport* support_ = nullptr;
    bool unnamed_ = false;
    char hidden_[32] = {}; // the hidden name while the file has one, or empty
};

// Whether name follows the pattern of our hidden temporary files.
bool IsCopyTempName(const char* name);

// How old a hidden temporary file must be before a copy may take it for a leftover.
inline constexpr time_t kStaleTempSeconds = 5 * 60;

// The names a folder held when it was read, up to a limit.
struct FolderNames {
    explicit FolderNames(size_t limit) : limit(limit) {}
    size_t limit;
    std::unordered_set<std::string> names;
    bool complete = false; // the whole folder was read, and it had no more names than limit
};

// Removes, from the open folder dir, every hidden temporary file of our pattern that is a regular
// file, was last modified more than kStaleTempSeconds before now and is not locked by a copy that
// is writing it. A cleanup only: what cannot be removed stays. Returns the number removed. When
// seen is given, it gets the names of the folder as they were read (the removed ones too).
int RemoveStaleCopyTempFiles(int dir, time_t now, FolderNames* seen = nullptr);
