#include "system/SharedLibrary.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <elf.h>
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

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

namespace {

// Discards what is written to it.
ssize_t Discard(void*, const char*, std::size_t size) {
    return static_cast<ssize_t>(size);
}

// The stream the quietened libraries write to, made once.
FILE** QuietStream() {
    static FILE* quiet = [] {
        cookie_io_functions_t io{};
        io.write = Discard;
        return fopencookie(nullptr, "w", io);
    }();
    return quiet ? &quiet : nullptr;
}

// The part of the library at `base` that is read-only once it is loaded (RELRO): [from, to).
struct ReadOnlyAfterLoad {
    ElfW(Addr) base = 0;
    std::uintptr_t from = 0;
    std::uintptr_t to = 0;
};

int FindReadOnlyAfterLoad(dl_phdr_info* info, std::size_t, void* data) {
    auto* want = static_cast<ReadOnlyAfterLoad*>(data);
    if (info->dlpi_addr != want->base)
        return 0;
    for (int i = 0; i < info->dlpi_phnum; ++i)
        if (info->dlpi_phdr[i].p_type == PT_GNU_RELRO) {
            want->from = info->dlpi_addr + info->dlpi_phdr[i].p_vaddr;
            want->to = want->from + info->dlpi_phdr[i].p_memsz;
        }
    return 1;
}

} // namespace

bool QuietLibraryStandardError(void* handle) {
    link_map* map = nullptr;
    FILE** quiet = QuietStream();
    if (!quiet || dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_ld)
        return false;
    // The library's relocations name the symbols whose addresses it reads from its table of
    // addresses: the entry of `stderr` then holds the quiet stream's address instead.
    const ElfW(Sym)* symbols = nullptr;
    const char* names = nullptr;
    const ElfW(Rela) * relocations[2] = {nullptr, nullptr};
    std::size_t sizes[2] = {0, 0};
    for (const ElfW(Dyn)* d = map->l_ld; d->d_tag != DT_NULL; ++d) {
        switch (d->d_tag) {
        case DT_SYMTAB:
            symbols = reinterpret_cast<const ElfW(Sym)*>(d->d_un.d_ptr);
            break;
        case DT_STRTAB:
            names = reinterpret_cast<const char*>(d->d_un.d_ptr);
            break;
        case DT_RELA:
            relocations[0] = reinterpret_cast<const ElfW(Rela)*>(d->d_un.d_ptr);
            break;
        case DT_RELASZ:
            sizes[0] = d->d_un.d_val;
            break;
        case DT_JMPREL:
            relocations[1] = reinterpret_cast<const ElfW(Rela)*>(d->d_un.d_ptr);
            break;
        case DT_PLTRELSZ:
            sizes[1] = d->d_un.d_val;
            break;
        default:
            break;
        }
    }
    if (!symbols || !names)
        return false;
    const long page = sysconf(_SC_PAGESIZE);
    ReadOnlyAfterLoad relro;
    relro.base = map->l_addr;
    dl_iterate_phdr(FindReadOnlyAfterLoad, &relro);
    bool changed = false;
    for (int t = 0; t < 2; ++t) {
        if (!relocations[t])
            continue;
        for (std::size_t i = 0; i < sizes[t] / sizeof(ElfW(Rela)); ++i) {
            const ElfW(Rela)& r = relocations[t][i];
#if defined(__LP64__)
            const std::size_t symbol = ELF64_R_SYM(r.r_info);
#else
            const std::size_t symbol = ELF32_R_SYM(r.r_info);
#endif
            if (symbol == 0 || std::strcmp(names + symbols[symbol].st_name, "stderr") != 0)
                continue;
            auto* slot = reinterpret_cast<FILE***>(map->l_addr + r.r_offset);
            const auto start = reinterpret_cast<std::uintptr_t>(slot) & ~(page - 1);
            void* first = reinterpret_cast<void*>(start);
            const std::size_t span = reinterpret_cast<std::uintptr_t>(slot + 1) - start;
            // A table that is read-only once the library is loaded is made writable for the
            // change and read-only again.
            const auto at = reinterpret_cast<std::uintptr_t>(slot);
            const bool readOnly = at >= relro.from && at < relro.to;
            if (readOnly && mprotect(first, span, PROT_READ | PROT_WRITE) != 0)
                return false;
            *slot = quiet;
            if (readOnly)
                mprotect(first, span, PROT_READ);
            changed = true;
        }
    }
    return changed;
}
