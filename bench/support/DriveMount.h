#pragma once

#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

// A mount of the drive model (bench/drivemodel/DriveModel.cpp) for one measurement: a fresh
// mount starts with the kernel's cache empty and the head at the start of the medium.

// Whether the drive model was built (Debian's libfuse3-dev was there); the reason when not.
bool DriveModelBuilt(std::string* why);

struct DriveOptions {
    std::string profile;    // a name of DriveProfiles.h
    bool cacheOn = true;    // the kernel keeps names, attributes and data for the mount's life
    double scale = 1.0;     // multiplies every cost of the model
    std::string layoutFile; // where the source's files lie on the medium
    std::string stall;      // "POSITION:LENGTH:SECONDS", armed by ArmStall; empty for none
};

// One request as the model logged it.
struct DriveRequest {
    double ms = 0; // since the mount
    std::string op, mark;
    long long position = -1, size = 0;
    double costMs = 0;
    std::string path;
};

// What a stretch of the log adds up to.
struct DriveCounts {
    int requests = 0, opens = 0, reads = 0, lookups = 0, readdirs = 0, seeks = 0, skips = 0;
    long long bytes = 0;
    double deviceMs = 0; // the model's cost of these requests, added up
};
DriveCounts CountRequests(const std::vector<DriveRequest>& log, size_t from = 0,
                          size_t to = static_cast<size_t>(-1));
// "63 reads of 138 KiB, 31 opens, 120 requests, 28 seeks (+4 gaps read through)"
std::string Describe(const DriveCounts& c);

class DriveMount {
public:
    // Mounts source at mountPoint (an empty folder) through the model, logging to logFile.
    DriveMount(const std::filesystem::path& source, const std::filesystem::path& mountPoint,
               const DriveOptions& options, const std::filesystem::path& logFile);
    ~DriveMount();
    DriveMount(const DriveMount&) = delete;
    DriveMount& operator=(const DriveMount&) = delete;

    bool Ok() const { return error_.empty(); }
    const std::string& Error() const { return error_; }
    const std::filesystem::path& Path() const { return mountPoint_; }

    // The next read of the stall's range stalls.
    void ArmStall();
    // The requests logged so far.
    std::vector<DriveRequest> Log() const;
    // Unmounts and ends the model; waits up to waitSeconds for a request in progress (a stall)
    // before it cuts the mount off.
    void Unmount(double waitSeconds = 10);

private:
    std::filesystem::path mountPoint_, logFile_;
    pid_t pid_ = -1;
    std::string error_;
};

// Whether a mount of the model can be made here: empty when it can, else why not.
std::string TryDriveMount(const std::filesystem::path& workFolder);
