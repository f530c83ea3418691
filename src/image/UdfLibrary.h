#pragma once

// The functions of libudfread that the UDF reader calls, loaded with dlopen when a UDF image is
// first opened: a folder disc, and an ISO 9660 image, never load the library.

#include <udfread/blockinput.h>
#include <udfread/udfread.h>

#include <string>

struct UdfLibrary {
    decltype(&udfread_init) init;
    decltype(&udfread_open_input) open_input;
    decltype(&udfread_close) close;
    decltype(&udfread_opendir) opendir;
    decltype(&udfread_opendir_at) opendir_at;
    decltype(&udfread_closedir) closedir;
    decltype(&udfread_file_open) file_open;
    decltype(&udfread_file_openat) file_openat;
    decltype(&udfread_file_size) file_size;
    decltype(&udfread_file_read) file_read;
    decltype(&udfread_file_close) file_close;
};

// The library's functions, loaded once (from any thread); null when the library or one of its
// functions cannot be loaded, with the reason in `why` (a phrase: "the library ... cannot be
// loaded (...)").
const UdfLibrary* LoadUdfLibrary(std::string& why);

// For tests: the next load opens `soname` in place of the library the program was built with
// (an empty name: that library again).
void SetUdfLibraryNameForTests(const std::string& soname);
