/*
 * Gives a test a private desktop whose handlers record how they were started instead of opening
 * anything. The constructor writes a recorder script and a desktop entry for each handler, makes
 * it the default for its types and points the XDG variables of this process at the new folders.
 * Each start leaves a .rec file below records, which Launches reads back, WaitForLaunches waits
 * for and ClearLaunches removes. Separately, RunTestsInFreshProcess runs the test binary again
 * with a variant that DesktopVariant reads in the child.
 */
#include "support/DesktopEnvironment.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;

namespace {

// Carries the variant from RunTestsInFreshProcess to DesktopVariant in the child process.
constexpr const char* kVariantVariable = "QV_TEST_DESKTOP_VARIANT";

void SetVariable(const char* name, const std::string& value) {
    if (setenv(name, value.c_str(), 1) != 0)
        throw std::runtime_error(std::string("setenv failed for ") + name);
}

// Single-quoted for /bin/sh; the temporary folders hold no quote, but stay safe anyway.
std::string ShellQuoted(const std::string& s) {
    // Inside single quotes the shell has no escape, so a quote closes the string, adds an escaped
    // quote and opens it again: it's becomes 'it'\''s'.
    std::string out = "'";
    for (char c : s)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Reverses hex() of the recorder script, two digits for each byte: 612062 gives "a b". An empty
// line gives an empty string, which is how an empty argument was recorded. An odd last digit is
// ignored, and stoi throws on text that is not hex.
std::string FromHex(const std::string& hex) {
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

} // namespace

DesktopEnvironment::DesktopEnvironment(const std::vector<DesktopHandler>& handlers) {
    const fs::path root = dir_.path();
    const fs::path dataHome = dir_.mkdir("data-home");
    const fs::path apps = dir_.mkdir("data-home/applications");
    const fs::path configHome = dir_.mkdir("config-home");
    const fs::path dataDirs = dir_.mkdir("data-dirs");
    const fs::path configDirs = dir_.mkdir("config-dirs");
    dir_.mkdir("bin");
    dir_.mkdir("records");
    // Content types come from the system's shared MIME database; no system handler is seen.
    fs::create_directory_symlink("/usr/share/mime", dataDirs / "mime");

    // Both groups go into one mimeapps.list, so they are collected during the loop and written
    // after it.
    std::string defaults = "[Default Applications]\n";
    std::string added = "[Added Associations]\n";
    for (const DesktopHandler& h : handlers) {
        const fs::path program = root / "bin" / h.id;
        WriteRecorder(program, h.id);
        std::string types;
        // For the id viewer and the type text/plain this adds "text/plain;" to the entry,
        // text/plain=viewer.desktop to the defaults and the same with a closing semicolon to the
        // associations, where the value is a list.
        for (const std::string& t : h.types) {
            types += t + ";";
            defaults += t + "=" + h.id + ".desktop\n";
            added += t + "=" + h.id + ".desktop;\n";
        }
        dir_.write(apps / (h.id + ".desktop"), "[Desktop Entry]\nType=Application\nName=" + h.id +
                                                   "\nExec=" + program.string() + " " +
                                                   h.fieldCode + "\nMimeType=" + types +
                                                   "\nTerminal=false\n");
    }
    dir_.write(configHome / "mimeapps.list", defaults + "\n" + added);

    SetVariable("XDG_DATA_HOME", dataHome.string());
    SetVariable("XDG_CONFIG_HOME", configHome.string());
    // Left unset, this would fall back to the system's own data folders, and installed programs
    // would turn up as handlers.
    SetVariable("XDG_DATA_DIRS", dataDirs.string());
    SetVariable("XDG_CONFIG_DIRS", configDirs.string());
    // A desktop name can bring in a desktop-specific mimeapps.list, which takes precedence over
    // the plain one written above.
    unsetenv("XDG_CURRENT_DESKTOP");
    // Keep GIO away from the session bus and any virtual file system service.
    SetVariable("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    SetVariable("GIO_USE_VFS", "local");
}

fs::path DesktopEnvironment::RecordFolder(const std::string& id) const {
    return dir_.path() / "records" / id;
}

void DesktopEnvironment::WriteRecorder(const fs::path& path, const std::string& id) const {
    const fs::path records = RecordFolder(id);
    // The script does not create its folder, so the folder has to exist before the first start.
    fs::create_directories(records);
    // Each start writes one file: its process id, then its working folder and each argument
    // in hex, so that any bytes survive. The file appears complete (rename), never half.
    std::string script =
        "#!/bin/sh\n"
        "out=" +
        ShellQuoted(records.string()) +
        "\n"
        "hex() { printf '%s' \"$1\" | od -An -v -tx1 | tr -d ' \\n'; echo; }\n"
        "tmp=\"$out/.part.$$\"\n"
        "{ echo \"$$\"; hex \"$(pwd -P)\"; for a in \"$@\"; do hex \"$a\"; done; } "
        "> \"$tmp\" && mv \"$tmp\" \"$out/$$.rec\"\n";
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << script;
    // Closing flushes the script, so a write that fails only then still shows in the check that
    // follows.
    file.close();
    if (!file)
        throw std::runtime_error("cannot write " + path.string());
    fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
}

// Reads the records of one handler: process id, working folder, then one argument per line. If the
// folder cannot be opened, the error code ends the loop and the list is empty.
std::vector<RecordedLaunch> DesktopEnvironment::Launches(const std::string& id) const {
    std::vector<RecordedLaunch> out;
    std::error_code ec;
    for (fs::directory_iterator it(RecordFolder(id), ec), end; !ec && it != end; it.increment(ec)) {
        // A record still being written is named .part with the process id behind it, so its
        // extension differs and it is passed over.
        if (it->path().extension() != ".rec")
            continue;
        std::istringstream in(ReadFileBytes(it->path()));
        RecordedLaunch launch;
        std::string line;
        if (!std::getline(in, line))
            continue;
        launch.pid = std::stol(line);
        if (std::getline(in, line))
            launch.cwd = FromHex(line);
        // Empty lines are kept, because each stands for an empty argument.
        while (std::getline(in, line))
            launch.args.push_back(FromHex(line));
        out.push_back(std::move(launch));
    }
    // The kernel hands out process ids in rising order, so they give the order of the starts.
    std::sort(out.begin(), out.end(),
              [](const RecordedLaunch& a, const RecordedLaunch& b) { return a.pid < b.pid; });
    return out;
}

// Looks every ten milliseconds until count records exist. After five seconds it returns what there
// is without failing, so the caller has to check the size. A count of 0 returns at once and
// therefore does not show that nothing was started.
std::vector<RecordedLaunch> DesktopEnvironment::WaitForLaunches(const std::string& id,
                                                                size_t count) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (;;) {
        std::vector<RecordedLaunch> launches = Launches(id);
        if (launches.size() >= count || std::chrono::steady_clock::now() > deadline)
            return launches;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// Counts across the handlers, so a start of the wrong one shows up as well.
size_t DesktopEnvironment::TotalLaunches() const {
    size_t total = 0;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(dir_.path() / "records", ec), end; !ec && it != end;
         it.increment(ec))
        total += it->path().extension() == ".rec" ? 1 : 0;
    return total;
}

void DesktopEnvironment::ClearLaunches() const {
    std::error_code ec;
    for (fs::recursive_directory_iterator it(dir_.path() / "records", ec), end; !ec && it != end;
         it.increment(ec)) {
        // Only files go; the folders stay, because the recorders write into them on the next
        // start.
        if (it->is_regular_file(ec))
            fs::remove(it->path(), ec);
    }
}

// Empty in an ordinary run, where the variable is not set; an empty variant looks the same.
std::string DesktopVariant() {
    const char* v = std::getenv(kVariantVariable);
    return v ? v : "";
}

// Returns the child's exit status, or 128 plus the signal number if a signal ended it (SIGABRT, 6,
// gives 134), or -1 if it could not be started or waited for.
int RunTestsInFreshProcess(const std::string& filter, const std::string& variant) {
    // The link names the running binary itself, so neither the working folder nor the name it was
    // called by matters.
    std::string self = fs::read_symlink("/proc/self/exe").string();
    std::string filterArg = "--gtest_filter=" + filter;
    std::vector<char*> argv{self.data(), filterArg.data(), nullptr};
    std::string variantEntry = std::string(kVariantVariable) + "=" + variant;
    std::vector<char*> envp;
    for (char** e = environ; *e; ++e) {
        // An inherited variant is left out, otherwise the child would hold two entries and could
        // read the old one.
        if (std::string(*e).rfind(std::string(kVariantVariable) + "=", 0) != 0)
            envp.push_back(*e);
    }
    envp.push_back(variantEntry.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0)
        return -1;
    int status = 0;
    // A signal arriving in this process can interrupt the wait; then it is simply repeated.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
