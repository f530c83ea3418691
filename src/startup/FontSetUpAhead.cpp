#include "startup/FontSetUpAhead.h"

#include "system/Process.h"

#include <system_error>

FontSetUpAhead::FontSetUpAhead() {
    // The toolkit links fontconfig when it uses it; the set-up is its FcInit, which is safe to
    // call from any thread and does the work only once.
    using Init = int (*)();
    const auto init = reinterpret_cast<Init>(LoadedSymbol("FcInit"));
    if (!init)
        return;
    try {
        thread_ = std::thread([init] {
            init();
            // Setting fonts up leaves the parser's freed buffers in this thread's own malloc
            // arena, about 0.1 MiB of touched pages that nothing later reuses (about 30 us).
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
