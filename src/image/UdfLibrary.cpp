#include "image/UdfLibrary.h"

#include "system/SharedLibrary.h"

namespace {

bool Fill(void* handle, UdfLibrary& lib, std::string& why) {
#define QV_BIND(field) BindSymbol(handle, "udfread_" #field, lib.field, why)
    return QV_BIND(init) && QV_BIND(open_input) && QV_BIND(close) && QV_BIND(opendir) &&
           QV_BIND(opendir_at) && QV_BIND(closedir) && QV_BIND(file_open) && QV_BIND(file_openat) &&
           QV_BIND(file_size) && QV_BIND(file_read) && QV_BIND(file_close);
#undef QV_BIND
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
