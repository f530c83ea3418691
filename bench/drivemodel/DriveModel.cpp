// A model of a disc drive for the benchmarks: a read-only FUSE file system that passes a source
// folder through and makes every request cost what it costs on the device of a profile
// (DriveProfiles.h): a round trip per request, and for the medium's bytes a seek when a read does
// not start where the head stopped, then the transfer. Where the bytes lie on the medium comes
// from a layout file (the places of the folders and files on the disc); a file it does not list
// is placed after the last one when it is first touched. A folder's directory data is read from
// the medium once per mount, when it is first looked into, as the system keeps the directory
// sectors it has read. Every request is written to a log, one line each:
//
//   MS OP MARK POSITION SIZE COST_MS PATH
//
// (MS since the mount; OP getattr, readdir, open, read, statfs, stall, stall-end; MARK "seek" for
// a read that paid a seek, "skip" for one that read through a short gap, else "-").
//
//   qv_drive_model --profile NAME --cache on|off [--scale S] --log FILE --layout FILE
//                  [--stall POSITION:LENGTH:SECONDS] [--errors FILE] SOURCE MOUNTPOINT
//
// With the cache on, the kernel keeps names, attributes and data for as long as the mount lives
// (a fresh mount starts cold); with it off, every lookup and read reaches the model, with the
// program's own read sizes (direct_io). --scale multiplies every cost (0.1: ten times faster).
// --stall arms, on SIGUSR1, a stall of SECONDS for the next read that touches the medium's range
// [POSITION, POSITION + LENGTH): a scratched disc or a stalled share. The stall holds only its own
// request. --errors sends what the model and its library say to FILE. SIGTERM unmounts and ends
// the model.
#define FUSE_USE_VERSION 31

#include "DriveProfiles.h"

#include <fuse.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Extent {
    long long position = 0;
    long long size = 0;
};

struct Model {
    DriveProfile profile{};
    bool cacheOn = true;
    double scale = 1.0;
    std::string source;
    int logFd = -1;
    Clock::time_point started = Clock::now();

    std::mutex device; // one request at a time on the medium
    long long head = 0;
    std::unordered_map<std::string, Extent> layout;
    long long nextFree = 0;
    std::unordered_set<std::string> readFolders;

    long long stallPosition = -1, stallLength = 0;
    double stallSeconds = 0;
    std::atomic<bool> stallArmed{false};
};

Model g;

void OnArm(int) {
    if (g.stallPosition >= 0)
        g.stallArmed = true;
}

void Sleep(double ms) {
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(ms * g.scale));
}

void Log(const char* op, const char* mark, long long position, long long size, double costMs,
         const char* path) {
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - g.started).count();
    char line[4400];
    const int n = std::snprintf(line, sizeof line, "%.3f %s %s %lld %lld %.3f %s\n", ms, op, mark,
                                position, size, costMs, path);
    if (n > 0 && write(g.logFd, line, static_cast<size_t>(std::min<int>(n, sizeof line - 1))) < 0)
        std::perror("qv_drive_model: log");
}

// Where `path` lies on the medium; a path the layout does not list is placed after the last.
// Called with the device held.
Extent PlaceOf(const std::string& path, long long size) {
    auto it = g.layout.find(path);
    if (it == g.layout.end()) {
        it = g.layout.emplace(path, Extent{g.nextFree, size}).first;
        g.nextFree += (size + 2047) / 2048 * 2048 + 2048;
    }
    return it->second;
}

// The device's part of reading [position, position + size) of the medium: a seek or a read
// through the gap from the head, then the transfer. Called with the device held; returns the
// cost in ms and says which way the head got there.
double DeviceCost(long long position, long long size, const char*& mark) {
    double ms = 0;
    mark = "-";
    const long long gap = position - g.head;
    if (gap != 0) {
        const double readThrough = static_cast<double>(gap) / g.profile.bytesPerSecond * 1e3;
        if (gap > 0 && readThrough < g.profile.seekMs) {
            ms += readThrough;
            mark = "skip";
        } else {
            ms += g.profile.seekMs;
            mark = "seek";
        }
        if (g.profile.seekMs == 0)
            mark = "-"; // a device without a head
    }
    ms += static_cast<double>(size) / g.profile.bytesPerSecond * 1e3;
    g.head = position + size;
    return ms;
}

std::string Parent(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

// A request that looks into `folder`: the round trip, and the folder's directory data read from
// the medium the first time in this mount.
void LookInto(const char* op, const std::string& folder, const char* path) {
    Sleep(g.profile.latencyMs);
    std::lock_guard<std::mutex> hold(g.device);
    double cost = g.profile.latencyMs;
    const char* mark = "-";
    long long position = -1, size = 0;
    if (g.readFolders.insert(folder).second) {
        const auto it = g.layout.find(folder);
        if (it != g.layout.end()) {
            position = it->second.position;
            size = it->second.size;
            const double device = DeviceCost(position, size, mark);
            Sleep(device);
            cost += device;
        }
    }
    Log(op, mark, position, size, cost, path);
}

std::string Source(const char* path) {
    return g.source + path;
}

void* Init(fuse_conn_info*, fuse_config* cfg) {
    const double keep = g.cacheOn ? 3600.0 : 0.0;
    cfg->entry_timeout = keep;
    cfg->negative_timeout = keep;
    cfg->attr_timeout = keep;
    cfg->kernel_cache = g.cacheOn ? 1 : 0;
    cfg->direct_io = g.cacheOn ? 0 : 1;
    return nullptr;
}

int GetAttr(const char* path, struct stat* st, fuse_file_info*) {
    if (std::strcmp(path, "/") != 0)
        LookInto("getattr", Parent(path), path);
    return lstat(Source(path).c_str(), st) == 0 ? 0 : -errno;
}

int OpenDir(const char*, fuse_file_info* fi) {
    fi->cache_readdir = g.cacheOn ? 1 : 0;
    fi->keep_cache = g.cacheOn ? 1 : 0;
    return 0;
}

int ReadDir(const char* path, void* buf, fuse_fill_dir_t fill, off_t, fuse_file_info*,
            fuse_readdir_flags) {
    LookInto("readdir", path, path);
    DIR* dir = opendir(Source(path).c_str());
    if (!dir)
        return -errno;
    while (const dirent* e = readdir(dir))
        fill(buf, e->d_name, nullptr, 0, static_cast<fuse_fill_dir_flags>(0));
    closedir(dir);
    return 0;
}

int Open(const char* path, fuse_file_info* fi) {
    if ((fi->flags & O_ACCMODE) != O_RDONLY)
        return -EROFS;
    Sleep(g.profile.latencyMs);
    Log("open", "-", -1, 0, g.profile.latencyMs, path);
    const int fd = open(Source(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -errno;
    fi->fh = static_cast<uint64_t>(fd);
    fi->keep_cache = g.cacheOn ? 1 : 0;
    fi->direct_io = g.cacheOn ? 0 : 1;
    return 0;
}

int Read(const char* path, char* buf, size_t size, off_t offset, fuse_file_info* fi) {
    const int fd = static_cast<int>(fi->fh);
    struct stat st {};
    if (fstat(fd, &st) != 0)
        return -errno;
    const long long length =
        std::max<long long>(0, std::min<long long>(static_cast<long long>(size),
                                                   st.st_size - static_cast<long long>(offset)));
    Sleep(g.profile.latencyMs);
    long long position = -1;
    {
        std::lock_guard<std::mutex> hold(g.device);
        position = PlaceOf(path, st.st_size).position + offset;
    }
    if (length > 0 && g.stallArmed && position < g.stallPosition + g.stallLength &&
        position + length > g.stallPosition && g.stallArmed.exchange(false)) {
        Log("stall", "-", position, length, g.stallSeconds * 1e3, path);
        std::this_thread::sleep_for(std::chrono::duration<double>(g.stallSeconds));
        Log("stall-end", "-", position, length, 0, path);
    }
    {
        std::lock_guard<std::mutex> hold(g.device);
        double cost = g.profile.latencyMs;
        const char* mark = "-";
        if (length > 0) {
            const double device = DeviceCost(position, length, mark);
            Sleep(device);
            cost += device;
        }
        Log("read", mark, position, length, cost, path);
    }
    const ssize_t n = pread(fd, buf, size, offset);
    return n < 0 ? -errno : static_cast<int>(n);
}

int Release(const char*, fuse_file_info* fi) {
    close(static_cast<int>(fi->fh));
    return 0;
}

int StatFs(const char* path, struct statvfs* st) {
    Sleep(g.profile.latencyMs);
    Log("statfs", "-", -1, 0, g.profile.latencyMs, path);
    return statvfs(g.source.c_str(), st) == 0 ? 0 : -errno;
}

// Layout lines: "d|f POSITION SIZE /path/inside/the/source".
bool ReadLayout(const std::string& file) {
    std::ifstream in(file);
    if (!in)
        return false;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string kind;
        Extent e;
        if (!(fields >> kind >> e.position >> e.size))
            continue;
        std::string path;
        std::getline(fields >> std::ws, path);
        if (path.size() > 1 && path.back() == '/')
            path.pop_back();
        g.layout[path] = e;
        g.nextFree = std::max(g.nextFree, (e.position + e.size + 2047) / 2048 * 2048);
    }
    return true;
}

[[noreturn]] void Usage(const char* why) {
    std::fprintf(stderr,
                 "qv_drive_model: %s\nusage: qv_drive_model --profile NAME --cache on|off "
                 "[--scale S] --log FILE --layout FILE [--stall POSITION:LENGTH:SECONDS] [--errors "
                 "FILE] SOURCE MOUNTPOINT\n",
                 why);
    std::exit(2);
}

} // namespace

int main(int argc, char** argv) {
    std::string profile, cache, log, layout, errors, mountPoint;
    std::vector<std::string> plain;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const auto value = [&]() -> std::string {
            if (i + 1 >= argc)
                Usage(("no value after " + a).c_str());
            return argv[++i];
        };
        if (a == "--profile")
            profile = value();
        else if (a == "--cache")
            cache = value();
        else if (a == "--scale")
            g.scale = std::atof(value().c_str());
        else if (a == "--log")
            log = value();
        else if (a == "--layout")
            layout = value();
        else if (a == "--errors")
            errors = value();
        else if (a == "--stall") {
            const std::string s = value();
            if (std::sscanf(s.c_str(), "%lld:%lld:%lf", &g.stallPosition, &g.stallLength,
                            &g.stallSeconds) != 3)
                Usage("--stall takes POSITION:LENGTH:SECONDS");
        } else
            plain.push_back(a);
    }
    const DriveProfile* p = FindDriveProfile(profile);
    if (!p)
        Usage("unknown profile");
    g.profile = *p;
    if (cache != "on" && cache != "off")
        Usage("--cache takes on or off");
    g.cacheOn = cache == "on";
    if (!errors.empty() && !std::freopen(errors.c_str(), "w", stderr))
        Usage("cannot write the errors file");
    if (plain.size() != 2 || log.empty() || layout.empty() || g.scale < 0)
        Usage("missing arguments");
    g.source = plain[0];
    while (g.source.size() > 1 && g.source.back() == '/')
        g.source.pop_back();
    mountPoint = plain[1];
    if (!ReadLayout(layout))
        Usage("cannot read the layout file");
    g.logFd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
    if (g.logFd < 0)
        Usage("cannot write the log file");
    struct sigaction arm {};
    arm.sa_handler = OnArm;
    arm.sa_flags = SA_RESTART;
    sigaction(SIGUSR1, &arm, nullptr);

    fuse_operations ops{};
    ops.init = Init;
    ops.getattr = GetAttr;
    ops.opendir = OpenDir;
    ops.readdir = ReadDir;
    ops.open = Open;
    ops.read = Read;
    ops.release = Release;
    ops.statfs = StatFs;
    std::vector<std::string> fuseArgs{
        argv[0], "-f", "-o", "ro,default_permissions,fsname=qvdrive,subtype=qvdrive", mountPoint};
    std::vector<char*> fargv;
    for (std::string& a : fuseArgs)
        fargv.push_back(a.data());
    g.started = Clock::now();
    return fuse_main(static_cast<int>(fargv.size()), fargv.data(), &ops, nullptr);
}
