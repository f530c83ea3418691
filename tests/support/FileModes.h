#pragma once

#include <string>
#include <sys/stat.h>

// A umask for the life of the object.
class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask) : old_(umask(mask)) {}
    ~ScopedUmask() { umask(old_); }
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

private:
    mode_t old_;
};

// The start of a 64-bit ELF executable: enough for anything that looks at the content.
inline std::string ElfImage() {
    std::string s("\x7f"
                  "ELF\x02\x01\x01",
                  7);
    s.resize(256, '\0');
    return s;
}
