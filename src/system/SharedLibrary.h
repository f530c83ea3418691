#pragma once

// A table of a shared library's functions filled on first use: dlopen of the library by its
// soname (RTLD_NOW | RTLD_LOCAL) and dlsym of each function. The library stays loaded for the
// rest of the process; every table handed out stays valid.

#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

// Opens the library `soname`: its handle, or null with the reason in `why`.
void* OpenSharedLibrary(const std::string& soname, std::string& why);

// Gives back a handle of OpenSharedLibrary.
void CloseSharedLibrary(void* handle);

// The address of the function `name` in the library `handle`: null with the reason in `why`.
void* SharedLibrarySymbol(void* handle, const char* name, std::string& why);

// Points the references of the library `handle` itself to the C library's standard error stream
// (`stderr`) at a stream of its own that discards what is written to it: a library that writes
// its own messages there, with no hook to stop it, stays out of the user's terminal, and
// everything else the process writes to standard error goes there as before. False when the
// library's references cannot be found or changed (it then writes as before).
bool QuietLibraryStandardError(void* handle);

template <class Table> class LazyLibrary {
public:
    // `fill` looks up every function of the table in `handle` and returns false when one is
    // missing (the reason in its `why`); `what` says what the library does, for the reason.
    using Fill = bool (*)(void* handle, Table& table, std::string& why);
    LazyLibrary(std::string soname, const char* what, Fill fill)
        : soname_(std::move(soname)), what_(what), fill_(fill) {}

    const Table* Load(std::string& why) {
        const std::lock_guard lock(mutex_);
        if (!tried_) {
            tried_ = true;
            table_ = nullptr;
            reason_.clear();
            std::string detail;
            auto table = std::make_unique<Table>();
            void* handle = OpenSharedLibrary(soname_, detail);
            if (handle && fill_(handle, *table, detail)) {
                table_ = table.get();
                kept_.push_back(std::move(table));
            } else {
                if (handle)
                    CloseSharedLibrary(handle); // not the library asked for
                reason_ = "the library " + soname_ + ", which " + what_ + ", cannot be loaded (" +
                          detail + ")";
            }
        }
        if (!table_)
            why = reason_;
        return table_;
    }

    void Rename(std::string soname) {
        const std::lock_guard lock(mutex_);
        soname_ = std::move(soname);
        tried_ = false;
    }

private:
    std::mutex mutex_;
    std::string soname_;
    const char* what_;
    Fill fill_;
    bool tried_ = false;
    const Table* table_ = nullptr;
    std::string reason_;
    std::vector<std::unique_ptr<Table>> kept_;
};

// Looks up `name` in `handle` into the function pointer `fn`.
template <class Fn> bool BindSymbol(void* handle, const char* name, Fn& fn, std::string& why) {
    void* address = SharedLibrarySymbol(handle, name, why);
    fn = reinterpret_cast<Fn>(address);
    return address != nullptr;
}
