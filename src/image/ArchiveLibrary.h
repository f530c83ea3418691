#pragma once

// The functions of libarchive that the ISO 9660 reader calls, loaded with dlopen when an image
// first needs them: for the layouts the direct reader (IsoTree) leaves to the library and for
// file data only the library gives. A folder disc never loads it, nor do most images.

#include <archive.h>
#include <archive_entry.h>

#include <string>

struct ArchiveLibrary {
    decltype(&archive_read_new) read_new;
    decltype(&archive_read_free) read_free;
    decltype(&archive_read_support_format_iso9660) read_support_format_iso9660;
    decltype(&archive_read_set_read_callback) read_set_read_callback;
    decltype(&archive_read_set_skip_callback) read_set_skip_callback;
    decltype(&archive_read_set_seek_callback) read_set_seek_callback;
    decltype(&archive_read_set_callback_data) read_set_callback_data;
    decltype(&archive_read_open1) read_open1;
    decltype(&archive_read_next_header) read_next_header;
    decltype(&archive_read_data_block) read_data_block;
    decltype(&archive_filter_bytes) filter_bytes;
    decltype(&archive_error_string) error_string;
    decltype(&archive_set_error) set_error;
    decltype(&archive_entry_pathname) entry_pathname;
    decltype(&archive_entry_mtime) entry_mtime;
    decltype(&archive_entry_perm) entry_perm;
    decltype(&archive_entry_hardlink) entry_hardlink;
    decltype(&archive_entry_filetype) entry_filetype;
    decltype(&archive_entry_symlink) entry_symlink;
    decltype(&archive_entry_size) entry_size;
};

// The library's functions, loaded once (from any thread); null when the library or one of its
// functions cannot be loaded, with the reason in `why` (a phrase: "the library ... cannot be
// loaded (...)").
const ArchiveLibrary* LoadArchiveLibrary(std::string& why);

// For tests: the next load opens `soname` in place of the library the program was built with
// (an empty name: that library again).
void SetArchiveLibraryNameForTests(const std::string& soname);
