#include "open/SessionBus.h"

#include <gio/gio.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sstream>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Starts args[0] with stdout into outFd (or left alone when outFd is -1). The program ends with
// the test program, even when that one dies.
pid_t Spawn(const std::vector<std::string>& args, int outFd) {
    // Built before the fork because allocating memory in the child would not be async-signal-safe.
    // The pointers refer to the strings in args, which outlive the exec call.
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // Read before the fork so the child can tell whether the parent died before prctl took effect;
    // in that case no signal would come and the child ends itself.
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("cannot start " + args[0]);
    if (pid == 0) {
        // Only async-signal-safe calls between fork and exec.
        if (prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || getppid() != parent)
            _exit(127);
        // The copy made by dup2 does not inherit close-on-exec, so stdout survives execv while the
        // pipe's own descriptors close.
        if (outFd >= 0 && dup2(outFd, STDOUT_FILENO) < 0)
            _exit(127);
        execv(argv[0], argv.data());
        // Reached only when execv fails. Spawn has already returned a pid by then, so callers
        // notice the failure as an early end of the child.
        _exit(127);
    }
    return pid;
}

// A pid of zero or below would make kill address whole process groups, so a program that never
// started is passed over. Waiting for the end also leaves no zombie; an interrupted wait is
// repeated.
void Stop(pid_t pid) {
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

// The first line the program writes into fd, waiting at most ten seconds.
std::string ReadLine(int fd) {
    std::string line;
    // One deadline covers the whole line, so output that trickles in cannot extend the wait.
    // Reading single bytes takes nothing beyond the newline.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (line.empty() || line.back() != '\n') {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd p{fd, POLLIN, 0};
        if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0)
            throw std::runtime_error("the bus did not say its address");
        char c;
        if (read(fd, &c, 1) != 1)
            throw std::runtime_error("the bus ended before saying its address");
        line += c;
    }
    line.pop_back();
    return line;
}

} // namespace

PrivateSessionBus::PrivateSessionBus() {
    // No <servicedir>: nothing on this bus starts by itself, not even a software centre that
    // the machine may have installed.
    const fs::path config = dir_.write(
        "session.conf", "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration "
                        "1.0//EN\" \"http://www.freedesktop.org/standards/dbus/1.0/"
                        "busconfig.dtd\">\n"
                        "<busconfig>\n"
                        "  <type>session</type>\n"
                        "  <listen>unix:dir=" +
                            dir_.path().string() +
                            "</listen>\n"
                            "  <auth>EXTERNAL</auth>\n"
                            "  <policy context=\"default\">\n"
                            "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                            "    <allow eavesdrop=\"true\"/>\n"
                            "    <allow own=\"*\"/>\n"
                            "  </policy>\n"
                            "</busconfig>\n");
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    try {
        pid_ = Spawn({"/usr/bin/dbus-daemon", "--config-file=" + config.string(), "--nofork",
                      "--print-address=1"},
                     fds[1]);
        // With the parent's write end closed, a daemon that dies early makes read report the end
        // at once instead of leaving ReadLine to its time limit.
        close(fds[1]);
        address_ = ReadLine(fds[0]);
    } catch (...) {
        close(fds[0]);
        // The destructor does not run when the constructor throws, so the daemon is ended here. If
        // Spawn itself threw, pid_ is still -1 and Stop does nothing.
        Stop(pid_);
        throw;
    }
    close(fds[0]);
    setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), 1);
}

PrivateSessionBus::~PrivateSessionBus() {
    // GIO announces each program it starts on the session bus, through its shared connection,
    // which by default ends the process when the bus goes away. The shared connection outlives
    // this bus quietly instead.
    if (GDBusConnection* shared = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr)) {
        g_dbus_connection_set_exit_on_close(shared, FALSE);
        g_object_unref(shared);
    }
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
    Stop(pid_);
}

StandInSoftwareCentre::StandInSoftwareCentre(const std::string& mode, const std::string& interfaces,
                                             const fs::path& applications, const fs::path& viewer) {
    const fs::path record = dir_ / "calls";
    pid_ = Spawn({QV_HELPER_SOFTWARE_CENTRE, mode, interfaces, record.string(),
                  applications.string(), viewer.string()},
                 -1);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The helper signals that it is ready by this file. Polling with WNOHANG also catches a helper
    // that has already ended, without waiting out the ten seconds.
    while (!fs::exists(dir_ / "calls.ready")) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            throw std::runtime_error("the stand-in software centre ended at its start");
        }
        if (std::chrono::steady_clock::now() > deadline)
            throw std::runtime_error("the stand-in software centre did not take its name");
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

StandInSoftwareCentre::~StandInSoftwareCentre() {
    Stop(pid_);
}

// Reads the record from its beginning each time, so earlier calls are included again.
std::vector<std::string> StandInSoftwareCentre::Calls() const {
    std::vector<std::string> calls;
    std::istringstream in(ReadFileBytes(dir_ / "calls"));
    for (std::string line; std::getline(in, line);)
        calls.push_back(line);
    return calls;
}

void StandInSoftwareCentre::Release() const {
    kill(pid_, SIGUSR1);
}

// The parameters are in GVariant text form and compared as text, so spaces and quotes matter.
// "application/pdf" gives a list written ['application/pdf'].
std::string Modify2Call(const std::string& type) {
    return "org.freedesktop.PackageKit.Modify2.InstallMimeTypes (['" + type +
           "'], 'hide-confirm-search,hide-finished', 'com.quorvane.Resources.desktop', "
           "@a{sv} {})";
}

// Unlike Modify2, this form starts with a uint32 and carries neither the desktop file name nor the
// options dictionary.
std::string ModifyCall(const std::string& type) {
    return "org.freedesktop.PackageKit.Modify.InstallMimeTypes (uint32 0, ['" + type +
           "'], 'hide-confirm-search,hide-finished')";
}
