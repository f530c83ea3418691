#include "image/UdfLibrary.h"

#include "system/SharedLibrary.h"

namespace {

bool Fill(void* handle, UdfLibrary& lib, std::string& why) {
#define QV_BIND(field) BindSymbol(handle, "udfread_" #field, lib.field, why)
    const bool bound = QV_BIND(init) && QV_BIND(open_input) && QV_BIND(close) && QV_BIND(opendir) &&
                       QV_BIND(opendir_at) && QV_BIND(closedir) && QV_BIND(file_open) &&
                       QV_BIND(file_openat) && QV_BIND(file_size) && QV_BIND(file_read) &&
                       QV_BIND(file_close);
#undef QV_BIND
    // The library writes "udfread ERROR" lines of its own to standard error for every damaged
    // image and has no hook to stop it; the image layer's sentence says what is wrong.
    if (bound)
        QuietLibraryStandardError(handle);
    return bound;
}

LazyLibrary<UdfLibrary>& Library() {
    static LazyLibrary<UdfLibrary> library(QV_LIBUDFREAD_SONAME, "reads UDF images", Fill);
    return library;
}

} // namespace

const UdfLibrary* LoadUdfLibrary(std::string& why) {
    return Library().Load(why);
}

void SetUdfLibraryNameForTests(const std::string& soname) {
    Library().Rename(soname.empty() ? QV_LIBUDFREAD_SONAME : soname);
}
