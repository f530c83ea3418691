#include "launch/ProgramType.h"

#include "launch/GioLibrary.h"
#include "system/FileDescriptor.h"

#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct GFreeDeleter {
    void operator()(gpointer p) const { g_free(p); }
};
using GCharPtr = std::unique_ptr<gchar, GFreeDeleter>;

// Program types of the shared MIME database; their subtypes count too (a C shell script is a
// shell script).
constexpr const char* kProgramTypes[] = {
    "application/x-shellscript",
    "application/x-perl",
    "text/x-python",
    "text/x-python3",
    "application/x-ruby",
    "application/vnd.appimage",
    "application/x-iso9660-appimage",
};

// The database also files the scripts of web pages (JavaScript) under "executable"; those
// belong to a disc's pages, so the generic executable type counts only as itself.
bool IsProgramType(const GioLibrary& gio, const char* type) {
    if (gio.content_type_equals(type, "application/x-executable"))
        return true;
    for (const char* program : kProgramTypes) {
        if (gio.content_type_is_a(type, program))
            return true;
    }
    return false;
}

bool HasExtension(const std::string& name) {
    size_t dot = name.rfind('.');
    return dot != std::string::npos && dot > 0;
}

// Without GIO the name's type is unknown, and a file is not taken for a program on a guess.
bool NameSaysProgram(const std::string& path) {
    const GioLibrary* gio = Gio();
    if (!gio)
        return false;
    size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty())
        return false;
    GCharPtr type(gio->content_type_guess(name.c_str(), nullptr, 0, nullptr));
    if (!type)
        return false;
    if (IsProgramType(*gio, type.get()))
        return true;
    return !HasExtension(name) && gio->content_type_is_unknown(type.get());
}

// Whether a file's first bytes are an ELF header or "#!".
bool HeadIsProgram(std::string_view head) {
    return head.starts_with("#!") || head.starts_with("\x7f"
                                                      "ELF");
}

// A regular file we may execute whose first bytes are an ELF header or "#!".
bool ContentIsProgram(const std::string& path) {
    // O_NONBLOCK keeps a FIFO from blocking the open; it is then refused as not regular.
    FileDescriptor fd(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0)
        return false;
    struct stat st;
    if (fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || access(path.c_str(), X_OK) != 0)
        return false;
    char head[4] = {};
    const ssize_t n = pread(fd.get(), head, sizeof head, 0);
    return n > 0 && HeadIsProgram(std::string_view(head, static_cast<size_t>(n)));
}

} // namespace

bool StartsAsProgram(const std::string& path) {
    return NameSaysProgram(path) && ContentIsProgram(path);
}

bool StartsAsProgram(const std::string& name, unsigned mode, std::string_view firstBytes) {
    return (mode & 0111) != 0 && HeadIsProgram(firstBytes) && NameSaysProgram(name);
}
