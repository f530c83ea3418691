#pragma once

// The folder system/ holds the small operating-system helpers the other layers share: file
// descriptors, regular files, directory entries and folder creation, case folding and disc paths,
// display text, termination signals, drive kinds and the message-box service's interface.

#include <cerrno>
#include <unistd.h>
#include <utility>

// An open file descriptor that is closed when its owner goes; -1 for none.
class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() { reset(); }
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        if (this != &other)
            reset(std::exchange(other.fd_, -1));
        return *this;
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return fd_; }
    bool ok() const { return fd_ >= 0; }
    // Closes the descriptor held (a failing close loses nothing of a file only read) and takes fd.
    void reset(int fd = -1) {
        if (fd_ >= 0)
            (void)::close(fd_);
        fd_ = fd;
    }
    // Closes now: 0, or the errno value of a failing close (for a file written, its data may be
    // lost).
    int Close() {
        const int fd = std::exchange(fd_, -1);
        return fd >= 0 && ::close(fd) != 0 ? errno : 0;
    }
    // Gives the descriptor up without closing it.
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_ = -1;
};
