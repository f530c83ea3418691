#include "system/SharedLibrary.h"

#include <dlfcn.h>

namespace {

// dlerror's message without the library's name in front, which the caller's sentence gives.
std::string LastDlError(const std::string& prefix) {
    const char* message = dlerror();
    std::string text = message ? message : "unknown error";
    if (!prefix.empty() && text.starts_with(prefix + ": "))
        text.erase(0, prefix.size() + 2);
    return text;
}

} // namespace

void* OpenSharedLibrary(const std::string& soname, std::string& why) {
    void* handle = dlopen(soname.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        why = LastDlError(soname);
    return handle;
}

void CloseSharedLibrary(void* handle) {
    dlclose(handle);
}

void* SharedLibrarySymbol(void* handle, const char* name, std::string& why) {
    dlerror();
    void* address = dlsym(handle, name);
    if (!address)
        why = std::string("it has no function ") + name;
    return address;
}
