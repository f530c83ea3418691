/*
 * Both public functions work on one shared LazyLibrary object, which is given Fill to bind
 * libarchive's functions into the table by name.
 */
#include "image/ArchiveLibrary.h"

#include "system/SharedLibrary.h"

namespace {

bool Fill(void* handle, ArchiveLibrary& lib, std::string& why) {
// With read_new this looks up archive_read_new for lib.read_new, so a member must carry its
// function's name without the prefix.
#define QV_BIND(field) BindSymbol(handle, "archive_" #field, lib.field, why)
    // The first failure ends the chain and skips the later members; a new struct member needs its
    // own term here.
    return QV_BIND(read_new) && QV_BIND(read_free) && QV_BIND(read_support_format_iso9660) &&
           QV_BIND(read_set_read_callback) && QV_BIND(read_set_skip_callback) &&
           QV_BIND(read_set_seek_callback) && QV_BIND(read_set_callback_data) &&
           QV_BIND(read_open1) && QV_BIND(read_next_header) && QV_BIND(read_data_block) &&
           QV_BIND(filter_bytes) && QV_BIND(error_string) && QV_BIND(set_error) &&
           QV_BIND(entry_pathname) && QV_BIND(entry_mtime) && QV_BIND(entry_perm) &&
           QV_BIND(entry_hardlink) && QV_BIND(entry_filetype) && QV_BIND(entry_symlink) &&
           QV_BIND(entry_size);
#undef QV_BIND
}

LazyLibrary<ArchiveLibrary>& Library() {
    // Built on the first call, and C++ lets only one thread build it.
    static LazyLibrary<ArchiveLibrary> library(QV_LIBARCHIVE_SONAME, "reads ISO 9660 images", Fill);
    return library;
}

} // namespace

const ArchiveLibrary* LoadArchiveLibrary(std::string& why) {
    return Library().Load(why);
}

void SetArchiveLibraryNameForTests(const std::string& soname) {
    Library().Rename(soname.empty() ? QV_LIBARCHIVE_SONAME : soname);
}
