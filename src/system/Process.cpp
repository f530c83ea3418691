/*
 * Thin wrappers over the C library for process-wide matters: folders, ending, malloc's settings
 * and symbol lookup.
 */
#include "system/Process.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <pwd.h>
#include <unistd.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

std::string HomeFolder() {
    if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir)
        return pw->pw_dir;
    return "/";
}

std::string WorkingFolder() {
    std::string buf(4096, '\0');
    for (;;) {
        if (getcwd(buf.data(), buf.size()))
            return buf.c_str();
        // ERANGE means the buffer was too small, so it doubles from 4096; 1 MiB still passes this
        // test, making 2 MiB the last size tried.
        if (errno != ERANGE || buf.size() > (1u << 20))
            return "/";
        buf.resize(buf.size() * 2);
    }
}

void EndProcessWithLine(const std::string& line, int status) {
    // write bypasses the stream and _exit flushes nothing, so text buffered in stderr must go out
    // first.
    std::fflush(stderr);
    const ssize_t written = write(STDERR_FILENO, line.data(), line.size());
    (void)written; // nothing more can be done when standard error is gone
    _exit(status);
}

void KeepLargeBlocksMapped(std::size_t bytes) {
#ifdef __GLIBC__
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(bytes));
#else
    (void)bytes;
#endif
}

void GiveBackFreedMemory() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

void* LoadedSymbol(const char* name) {
    return dlsym(RTLD_DEFAULT, name);
}
