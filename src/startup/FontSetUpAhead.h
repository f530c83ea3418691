#pragma once

#include <thread>

// Sets up the font configuration on a thread of its own while the toolkit starts and the disc is
// looked for. Where the toolkit draws text through fontconfig, its first text pays for reading
// the system's whole font configuration (about 24 M instructions, a third of the start-up's own
// work); done here ahead of time, the toolkit finds it ready. Where the toolkit does not use
// fontconfig, nothing is started.
class FontSetUpAhead {
public:
    FontSetUpAhead();
    ~FontSetUpAhead();
    FontSetUpAhead(const FontSetUpAhead&) = delete;
    FontSetUpAhead& operator=(const FontSetUpAhead&) = delete;

    // Waits for the set-up to end: called before the first text is measured, so that the
    // toolkit does not do the same work a second time beside it.
    void Wait();

private:
    std::thread thread_;
};
