#pragma once

#include "support/TempDir.h"

#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

// A private session bus for this process: a dbus-daemon of its own, with no services it could
// start by itself. While it lives, DBUS_SESSION_BUS_ADDRESS points at it; afterwards the bus is
// disabled again, as the private desktop has it.
class PrivateSessionBus {
public:
    PrivateSessionBus();
    ~PrivateSessionBus();
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

    const std::string& Address() const { return address_; }

private:
    TempDir dir_;
    pid_t pid_ = -1;
    std::string address_;
};

// The stand-in software centre (helpers/software_centre.cpp) on the private bus, owning
// org.freedesktop.PackageKit until it goes away. mode and interfaces as the helper takes them;
// an "install" registers `viewer` as the program for the requested types in the desktop's
// applications folder.
class StandInSoftwareCentre {
public:
    StandInSoftwareCentre(const std::string& mode, const std::string& interfaces,
                          const std::filesystem::path& applications,
                          const std::filesystem::path& viewer);
    ~StandInSoftwareCentre();
    StandInSoftwareCentre(const StandInSoftwareCentre&) = delete;
    StandInSoftwareCentre& operator=(const StandInSoftwareCentre&) = delete;

    // The calls it got so far, one line each: interface.method (parameters).
    std::vector<std::string> Calls() const;
    // Answers the calls held in mode "hold" (as cancelled by the user).
    void Release() const;

private:
    TempDir dir_;
    pid_t pid_ = -1;
};

// What the launcher sends to the software centre for a type: the Modify2 and the Modify call as
// the stand-in records them.
std::string Modify2Call(const std::string& type);
std::string ModifyCall(const std::string& type);
