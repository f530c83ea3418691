/*
 * Runs the drive model as a child process that serves a mount, and reads back the log of requests
 * it writes. The constructor starts the child and returns once the kernel lists the mount or an
 * error is set, so callers check Ok() before using the path. Unmount, also called by the
 * destructor, ends the child and clears what is left of the mount. CountRequests and Describe turn
 * the log into figures, and TryDriveMount goes through the whole cycle once as a probe.
 */
#include "DriveMount.h"

#include "ChildProcess.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <sys/mount.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

bool DriveModelBuilt(std::string* why) {
#ifdef QV_DRIVE_MODEL
    (void)why;
    return true;
#else
    if (why)
        *why = "the drive model was not built: CMake found no fuse3 (Debian's libfuse3-dev)";
    return false;
#endif
}

namespace {

// The fifth field of a mountinfo line is the mount point. It is compared as text, which is why the
// constructor makes mountPoint_ absolute and normalised.
bool Mounted(const fs::path& mountPoint) {
    std::ifstream info("/proc/self/mountinfo");
    std::string line;
    while (std::getline(info, line)) {
        std::istringstream fields(line);
        std::string id, parent, devices, root, at;
        if (fields >> id >> parent >> devices >> root >> at && at == mountPoint.native())
            return true;
    }
    return false;
}

// Polls until the child is reaped or the time is up. A negative result from waitpid, when there is
// no such child to wait for, counts as ended too. The child is looked at before the clock, so even
// a wait of 0 checks once.
bool Ended(pid_t pid, double waitSeconds) {
    const auto until = BenchClock::now() + std::chrono::duration<double>(waitSeconds);
    for (;;) {
        int status = 0;
        const pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid || r < 0)
            return true;
        if (BenchClock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

} // namespace

DriveMount::DriveMount(const fs::path& source, const fs::path& mountPoint,
                       const DriveOptions& options, const fs::path& logFile)
    : mountPoint_(fs::absolute(mountPoint).lexically_normal()), logFile_(logFile) {
#ifndef QV_DRIVE_MODEL
    (void)source;
    (void)options;
    // This sets error_, so Ok() is false; pid_ stays -1, so no signal is ever sent.
    DriveModelBuilt(&error_);
#else
    std::error_code ec;
    fs::create_directories(mountPoint_, ec);
    std::vector<std::string> args{"--profile", options.profile,
                                  "--cache",   options.cacheOn ? "on" : "off",
                                  "--scale",   std::to_string(options.scale),
                                  "--log",     logFile.native(),
                                  "--layout",  options.layoutFile,
                                  "--errors",  logFile.native() + ".errors"};
    if (!options.stall.empty())
        args.insert(args.end(), {"--stall", options.stall});
    args.insert(args.end(), {source.native(), mountPoint_.native()});
    BenchClock::time_point started;
    pid_ = StartChild(QV_DRIVE_MODEL, args, ChildSetup{}, started);
    if (pid_ < 0) {
        error_ = "cannot start the drive model";
        return;
    }
    const auto until = started + std::chrono::seconds(10);
    // The process running is not enough: until the mount is listed, a read of this path would
    // reach the empty folder beneath.
    while (!Mounted(mountPoint_)) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            // waitpid has just reaped the child, so its id may be reused; clearing it keeps
            // Unmount from signalling a stranger.
            pid_ = -1;
            std::ifstream said(logFile.native() + ".errors");
            std::string text((std::istreambuf_iterator<char>(said)), {});
            while (!text.empty() && text.back() == '\n')
                text.pop_back();
            // The status reads -1 when a signal ended the model, and 127 when it could not be
            // executed.
            error_ = "the drive model ended without mounting (status " +
                     std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + ")" +
                     (text.empty() ? "" : ": " + text);
            return;
        }
        if (BenchClock::now() > until) {
            // With no time to wait, SIGKILL follows SIGTERM almost at once.
            Unmount(0);
            error_ = "the drive model did not mount within 10 s";
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
#endif
}

DriveMount::~DriveMount() {
    Unmount();
}

void DriveMount::ArmStall() {
    // The guard matters: kill with a pid of -1 would signal every process this user may signal.
    if (pid_ > 0)
        kill(pid_, SIGUSR1);
}

// Asks with SIGTERM first, so that the model can unmount by itself, and kills it only after
// waitSeconds. Clearing pid_ makes a second call harmless, such as the destructor's after an
// explicit one.
void DriveMount::Unmount(double waitSeconds) {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        if (!Ended(pid_, waitSeconds)) {
            kill(pid_, SIGKILL);
            Ended(pid_, 5);
        }
        pid_ = -1;
    }
    // A killed model can leave its mount behind. MNT_DETACH takes it out of the tree even while
    // something still uses it.
    if (Mounted(mountPoint_))
        umount2(mountPoint_.c_str(), MNT_DETACH);
}

std::vector<DriveRequest> DriveMount::Log() const {
    std::vector<DriveRequest> log;
    std::ifstream in(logFile_);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        DriveRequest r;
        // A line without the six leading fields is skipped, which also passes over an incomplete
        // last line while the model is still writing.
        if (!(fields >> r.ms >> r.op >> r.mark >> r.position >> r.size >> r.costMs))
            continue;
        // The path is the rest of the line, so spaces inside it survive.
        std::getline(fields >> std::ws, r.path);
        log.push_back(std::move(r));
    }
    return log;
}

// Adds up the entries from `from` up to but not including `to`, so a log's length noted before an
// action can serve as `from` after it. A `to` beyond the end is harmless.
DriveCounts CountRequests(const std::vector<DriveRequest>& log, size_t from, size_t to) {
    DriveCounts c;
    for (size_t i = from; i < log.size() && i < to; ++i) {
        const DriveRequest& r = log[i];
        // These entries mark a stall's start and end and are not requests.
        if (r.op == "stall" || r.op == "stall-end")
            continue;
        ++c.requests;
        c.deviceMs += r.costMs;
        if (r.op == "open")
            ++c.opens;
        else if (r.op == "read") {
            ++c.reads;
            c.bytes += r.size;
        } else if (r.op == "getattr")
            ++c.lookups;
        else if (r.op == "readdir")
            ++c.readdirs;
        // The mark is counted apart from the operation, so one read can add to both reads and
        // seeks.
        if (r.mark == "seek")
            ++c.seeks;
        else if (r.mark == "skip")
            ++c.skips;
    }
    return c;
}

// The KiB figure is the total over the reads, not the size of each: 63 reads of 2 KiB print as "63
// reads of 126.0 KiB".
std::string Describe(const DriveCounts& c) {
    char buf[200];
    std::snprintf(buf, sizeof buf,
                  "%d reads of %.1f KiB, %d opens, %d lookups, %d listings, %d requests, %d seeks "
                  "(+%d gaps read through)",
                  c.reads, static_cast<double>(c.bytes) / 1024, c.opens, c.lookups, c.readdirs,
                  c.requests, c.seeks, c.skips);
    return buf;
}

std::string TryDriveMount(const fs::path& workFolder) {
    std::string why;
    if (!DriveModelBuilt(&why))
        return why;
    if (access("/dev/fuse", R_OK | W_OK) != 0)
        return "/dev/fuse cannot be opened for reading and writing";
    const fs::path source = workFolder / "probe-source", layout = workFolder / "probe-layout";
    std::error_code ec;
    fs::create_directories(source, ec);
    std::ofstream(source / "probe") << "probe";
    // One file at position 0, 5 bytes long, the length of "probe".
    std::ofstream(layout) << "f 0 5 /probe\n";
    DriveOptions options;
    options.profile = "usb";
    options.layoutFile = layout.native();
    DriveMount mount(source, workFolder / "probe-mount", options, workFolder / "probe.log");
    if (!mount.Ok())
        return mount.Error();
    // Declared after mount, so the stream closes before the mount is taken down.
    std::ifstream in(mount.Path() / "probe");
    std::string text;
    in >> text;
    if (text != "probe")
        return "a file read through a mount of the drive model came back wrong";
    return {};
}
