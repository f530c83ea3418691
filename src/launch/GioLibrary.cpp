#include "launch/GioLibrary.h"

#include <dlfcn.h>
#include <mutex>

#ifndef QV_GIO_SONAME
#error "QV_GIO_SONAME names GIO's shared library (set by the build)"
#endif

namespace {

struct GioState {
    std::mutex lock;
    std::string soname = QV_GIO_SONAME;
    bool tried = false;
    bool loaded = false;
    std::string failure;
    GioLibrary table{};
};

GioState& State() {
    static GioState state;
    return state;
}

std::string LoaderReason() {
    const char* reason = dlerror();
    return reason ? reason : "no reason given";
}

// Fills table from the library; the failure's sentence when the library or a function is
// missing. The library stays loaded for the life of the process: GObject's types cannot be
// unloaded.
bool Load(const std::string& soname, GioLibrary& table, std::string& failure) {
    dlerror();
    void* handle = dlopen(soname.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        failure = "The desktop's library for opening files (" + soname +
                  ") could not be loaded: " + LoaderReason();
        return false;
    }
    // Looked up in the library and what it loads (GObject's functions are GObject's).
    bool complete = true;
#define QV_GIO_BIND(name)                                                                          \
    if (complete) {                                                                                \
        table.name = reinterpret_cast<decltype(table.name)>(dlsym(handle, "g_" #name));            \
        if (!table.name) {                                                                         \
            failure = "The desktop's library for opening files (" + soname +                       \
                      ") could not be loaded: it has no function g_" #name ".";                    \
            complete = false;                                                                      \
        }                                                                                          \
    }
    QV_GIO_FUNCTIONS(QV_GIO_BIND)
#undef QV_GIO_BIND
    return complete;
}

} // namespace

const GioLibrary* Gio() {
    GioState& s = State();
    std::lock_guard<std::mutex> hold(s.lock);
    if (!s.tried) {
        s.tried = true;
        s.failure.clear();
        s.loaded = Load(s.soname, s.table, s.failure);
    }
    return s.loaded ? &s.table : nullptr;
}

std::string GioLoadFailure() {
    GioState& s = State();
    std::lock_guard<std::mutex> hold(s.lock);
    return s.failure;
}

void LoadGioFromForTesting(const std::string& soname) {
    GioState& s = State();
    std::lock_guard<std::mutex> hold(s.lock);
    s.soname = soname.empty() ? std::string(QV_GIO_SONAME) : soname;
    s.tried = false;
    s.loaded = false;
    s.failure.clear();
}
