#include "startup/FontSetUpAhead.h"

#include <dlfcn.h>
#include <system_error>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

// Reading the configuration leaves the parser's freed buffers in this thread's own malloc
// arena, about 0.1 MiB of touched pages that nothing later reuses; the C library gives the
// whole free pages of every arena back (about 30 us).
void GiveBackFreedMemory() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

} // namespace

FontSetUpAhead::FontSetUpAhead() {
    // The toolkit links fontconfig when it uses it; the set-up is its FcInit, which is safe to
    // call from any thread and does the work only once.
    using Init = int (*)();
    const auto init = reinterpret_cast<Init>(dlsym(RTLD_DEFAULT, "FcInit"));
    if (!init)
        return;
    try {
        thread_ = std::thread([init] {
            init();
            GiveBackFreedMemory();
        });
    } catch (const std::system_error&) {
        // No thread to spare: the toolkit sets fonts up itself when it needs them.
    }
}

FontSetUpAhead::~FontSetUpAhead() {
    Wait();
}

void FontSetUpAhead::Wait() {
    if (thread_.joinable())
        thread_.join();
}
