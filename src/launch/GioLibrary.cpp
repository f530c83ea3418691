#include "launch/GioLibrary.h"

#include "system/SharedLibrary.h"

#include <cctype>

#ifndef QV_GIO_SONAME
#error "QV_GIO_SONAME names GIO's shared library (set by the build)"
#endif

namespace {

// Looks every function up in the library and what it loads (GObject's functions are
// GObject's). The library stays loaded for the life of the process: GObject's types cannot be
// unloaded.
bool Fill(void* handle, GioLibrary& table, std::string& why) {
#define QV_GIO_BIND(name) &&BindSymbol(handle, "g_" #name, table.name, why)
    return true QV_GIO_FUNCTIONS(QV_GIO_BIND);
#undef QV_GIO_BIND
}

LazyLibrary<GioLibrary>& Library() {
    static LazyLibrary<GioLibrary> library(QV_GIO_SONAME, "opens files with the desktop's programs",
                                           Fill);
    return library;
}

} // namespace

const GioLibrary* Gio() {
    std::string why;
    return Library().Load(why);
}

std::string GioLoadFailure() {
    std::string why;
    if (Library().Load(why) || why.empty())
        return {};
    why[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(why[0])));
    return why + ".";
}

void LoadGioFromForTesting(const std::string& soname) {
    Library().Rename(soname.empty() ? std::string(QV_GIO_SONAME) : soname);
}
