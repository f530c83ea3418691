#include "launch/ShellOpen.h"

#include "system/FileDescriptor.h"

#include "launch/GioLibrary.h"
#include "launch/ProgramType.h"
#include "system/DiscPath.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Holds only objects that GIO made, so GIO is loaded.
struct GObjectUnref {
    void operator()(gpointer p) const { Gio()->object_unref(p); }
};
struct GFreeDeleter {
    void operator()(gpointer p) const { g_free(p); }
};
struct GErrorDeleter {
    void operator()(GError* e) const { g_error_free(e); }
};
template <class T> using GObjectPtr = std::unique_ptr<T, GObjectUnref>;
using GCharPtr = std::unique_ptr<gchar, GFreeDeleter>;
using GErrorPtr = std::unique_ptr<GError, GErrorDeleter>;

bool IsAsciiAlpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}

// The URL scheme at the start of target ("https" of "https://..."), or empty. A single letter
// before the colon is a drive letter, not a scheme.
std::string UrlScheme(const std::string& target) {
    if (target.empty() || !IsAsciiAlpha(target[0]))
        return {};
    size_t i = 1;
    while (i < target.size() && (IsAsciiAlpha(target[i]) || IsAsciiDigit(target[i]) ||
                                 target[i] == '+' || target[i] == '-' || target[i] == '.'))
        ++i;
    if (i < 2 || i >= target.size() || target[i] != ':')
        return {};
    std::string scheme = target.substr(0, i);
    for (char& c : scheme)
        c = g_ascii_tolower(c);
    return scheme;
}

bool StartsWithWww(const std::string& target) {
    return target.size() > 4 && g_ascii_strncasecmp(target.c_str(), "www.", 4) == 0;
}

int32_t CodeForLaunchError(const GError* error) {
    if (error && error->domain == G_SPAWN_ERROR) {
        if (error->code == G_SPAWN_ERROR_NOMEM)
            return kShellOutOfMemory;
        if (error->code == G_SPAWN_ERROR_ACCES || error->code == G_SPAWN_ERROR_PERM)
            return kShellAccessDenied;
    }
    return kShellBadExecutable;
}

// Runs in the started program's process between fork and exec: moves it into its working
// folder. Only async-signal-safe calls belong here.
void EnterWorkingFolder(gpointer folder) {
    if (folder && chdir(static_cast<const char*>(folder)) != 0) {
        // The folder existed a moment ago; the program then starts where the launcher is.
    }
}

// Hands one URI to an application without waiting for it. GLib starts it through an
// intermediate process that it reaps at once, so no zombie stays behind.
int32_t LaunchWith(const GioLibrary& gio, GAppInfo* app, const std::string& uri,
                   const std::string& workingFolder) {
    GList uris{};
    uris.data = const_cast<char*>(uri.c_str());
    GError* raw = nullptr;
    gboolean ok;
    if (gio.type_check_instance_is_a(reinterpret_cast<GTypeInstance*>(app),
                                     gio.desktop_app_info_get_type())) {
        auto* desktop = reinterpret_cast<GDesktopAppInfo*>(app);
        // A handler that names its own working folder (Path=) keeps it.
        GCharPtr ownPath(gio.desktop_app_info_get_string(desktop, "Path"));
        bool enter = !workingFolder.empty() && !(ownPath && *ownPath);
        ok = gio.desktop_app_info_launch_uris_as_manager(
            desktop, &uris, nullptr, G_SPAWN_SEARCH_PATH, enter ? EnterWorkingFolder : nullptr,
            enter ? const_cast<char*>(workingFolder.c_str()) : nullptr, nullptr, nullptr, &raw);
    } else {
        ok = gio.app_info_launch_uris(app, &uris, nullptr, &raw);
    }
    GErrorPtr error(raw);
    return ok ? kShellStarted : CodeForLaunchError(error.get());
}

// Without GIO nothing can be handed to the desktop: the launch fails to start.
int32_t OpenWebAddress(const std::string& uri, const std::string& scheme) {
    const GioLibrary* gio = Gio();
    if (!gio)
        return kShellBadExecutable;
    GObjectPtr<GAppInfo> browser(gio->app_info_get_default_for_uri_scheme(scheme.c_str()));
    if (!browser)
        return kShellNoAssociation;
    return LaunchWith(*gio, browser.get(), uri, {});
}

int32_t RunNative(const std::string& path, const std::string& parameters) {
    gchar** extra = nullptr;
    if (!parameters.empty() && !g_shell_parse_argv(parameters.c_str(), nullptr, &extra, nullptr))
        return kShellBadExecutable;
    std::unique_ptr<gchar*, void (*)(gchar**)> extraOwner(extra, g_strfreev);
    std::vector<gchar*> argv{const_cast<gchar*>(path.c_str())};
    for (gchar** a = extra; a && *a; ++a)
        argv.push_back(*a);
    argv.push_back(nullptr);
    std::string folder = fs::path(path).parent_path().string();
    GError* raw = nullptr;
    gboolean ok = g_spawn_async(folder.c_str(), argv.data(), nullptr, G_SPAWN_DEFAULT, nullptr,
                                nullptr, nullptr, &raw);
    GErrorPtr error(raw);
    return ok ? kShellStarted : CodeForLaunchError(error.get());
}

// Content type of a local file that can be read: from its name and, where the name is not
// decisive, from its first bytes.
std::string ContentTypeOf(const GioLibrary& gio, const std::string& path, int fd) {
    GObjectPtr<GFile> file(gio.file_new_for_path(path.c_str()));
    GObjectPtr<GFileInfo> info(gio.file_query_info(file.get(),
                                                   G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE,
                                                   G_FILE_QUERY_INFO_NONE, nullptr, nullptr));
    if (info) {
        const char* type =
            gio.file_info_get_attribute_string(info.get(), G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE);
        if (type && *type)
            return type;
    }
    guchar head[4096];
    ssize_t n = pread(fd, head, sizeof head, 0);
    GCharPtr guess(
        gio.content_type_guess(path.c_str(), n > 0 ? head : nullptr, n > 0 ? n : 0, nullptr));
    return guess ? std::string(guess.get()) : std::string();
}

int32_t OpenDocument(const std::string& path, const std::string& workingFolder, int fd) {
    const GioLibrary* gio = Gio();
    if (!gio)
        return kShellBadExecutable;
    std::string type = ContentTypeOf(*gio, path, fd);
    if (type.empty())
        return kShellNoAssociation;
    GObjectPtr<GAppInfo> app(gio->app_info_get_default_for_type(type.c_str(), FALSE));
    if (!app)
        return kShellNoAssociation;
    GObjectPtr<GFile> file(gio->file_new_for_path(path.c_str()));
    GCharPtr uri(gio->file_get_uri(file.get()));
    return LaunchWith(*gio, app.get(), uri.get(), workingFolder);
}

bool EntryExists(const fs::path& p) {
    struct stat st;
    return lstat(p.c_str(), &st) == 0;
}

struct Located {
    fs::path path;
    bool found = false;
    bool folderMissing = false; // a folder on the way is missing, not just the last name
};

// Finds file below base: the exact name first (a name on Linux may hold a backslash);
// otherwise as a Windows-style relative path whose components are matched without regard to
// case.
Located Locate(const fs::path& base, const std::string& file) {
    fs::path exact = base / file;
    if (EntryExists(exact))
        return {exact, true, false};
    fs::path p = file[0] == '/' ? exact : ResolveDiscPath(base, file);
    if (EntryExists(p))
        return {p, true, false};
    std::error_code ec;
    return {p, false, !fs::is_directory(p.parent_path(), ec)};
}

// The code for a path that stat() or open() refused.
int32_t CodeForPathError(int err) {
    switch (err) {
    case EACCES:
    case EPERM:
        return kShellAccessDenied;
    case ENOTDIR:
        return kShellPathNotFound;
    case ENOMEM:
        return kShellOutOfMemory;
    default:
        return kShellFileNotFound;
    }
}

} // namespace

ShellOpenPlan PlanShellOpen(const std::string& file, const std::string& directory) {
    const auto fail = [](int32_t code) {
        ShellOpenPlan plan;
        plan.code = code;
        return plan;
    };
    if (file.empty())
        return fail(kShellFileNotFound);

    std::error_code ec;
    const bool folderGiven = !directory.empty();
    const fs::path base = folderGiven ? fs::path(directory) : fs::current_path(ec);
    if (ec)
        return fail(kShellPathNotFound);
    const bool folderExists = fs::is_directory(base, ec);

    // A web address, unless the working folder holds a file of exactly that name.
    const std::string scheme = UrlScheme(file);
    const bool www = scheme.empty() && StartsWithWww(file);
    if (!scheme.empty() || www) {
        struct stat st;
        const bool isFile = folderExists && stat((base / file).c_str(), &st) == 0;
        if (!isFile) {
            if (scheme == "file") {
                // A file: URL stands for the local path it names.
                const auto local = PathOfFileUrl(file);
                if (!local)
                    return fail(kShellFileNotFound);
                return PlanShellOpen(*local, directory);
            }
            ShellOpenPlan plan;
            plan.action = ShellOpenPlan::Action::WebAddress;
            plan.target = www ? "http://" + file : file;
            plan.scheme = www ? "http" : scheme;
            return plan;
        }
    }

    if (folderGiven && !folderExists) {
        struct stat st;
        if (stat(directory.c_str(), &st) != 0 && (errno == EACCES || errno == EPERM))
            return fail(kShellAccessDenied);
        return fail(kShellPathNotFound);
    }

    // The target on disc: the exact name wins; otherwise a Windows-style relative path found
    // component by component without regard to case.
    const Located found = Locate(base, file);
    if (!found.found)
        return fail(found.folderMissing ? kShellPathNotFound : kShellFileNotFound);
    std::string path = fs::absolute(found.path, ec).string();
    if (ec)
        return fail(kShellFileNotFound);

    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return fail(CodeForPathError(errno));
    // Decide readability by trying, so that every reason (permissions, ACLs, security modules)
    // counts. O_NONBLOCK keeps a FIFO from blocking here.
    FileDescriptor fd(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0)
        return fail(CodeForPathError(errno));

    // The name decides first: only a file named as a program, executable by us and with
    // program content starts directly; a link is named by its own name, the rest is its target.
    ShellOpenPlan plan;
    plan.action =
        StartsAsProgram(path) ? ShellOpenPlan::Action::Program : ShellOpenPlan::Action::Document;
    plan.target = std::move(path);
    plan.workingFolder = folderGiven ? base.string() : std::string();
    plan.file = std::move(fd);
    return plan;
}

int32_t ShellOpenFailure(const std::string& file, const std::string& directory) {
    return PlanShellOpen(file, directory).code;
}

bool IsFileUrl(const std::string& file) {
    return file.size() > 5 && g_ascii_strncasecmp(file.c_str(), "file:", 5) == 0;
}

std::optional<std::string> PathOfFileUrl(const std::string& url) {
    gchar* path = g_filename_from_uri(url.c_str(), nullptr, nullptr);
    if (!path)
        return std::nullopt;
    std::string result = path;
    g_free(path);
    return result;
}

bool IsWebAddress(const std::string& file) {
    return !UrlScheme(file).empty() || StartsWithWww(file);
}

int32_t ShellOpenAsPlanned(const ShellOpenPlan& plan, const std::string& parameters) {
    switch (plan.action) {
    case ShellOpenPlan::Action::Fail:
        return plan.code;
    case ShellOpenPlan::Action::WebAddress:
        return OpenWebAddress(plan.target, plan.scheme);
    case ShellOpenPlan::Action::Program:
        return RunNative(plan.target, parameters);
    case ShellOpenPlan::Action::Document:
        return OpenDocument(plan.target, plan.workingFolder, plan.file.get());
    }
    return kShellBadExecutable;
}

int32_t ShellOpen(uintptr_t /*owner*/, const std::string& file, const std::string& parameters,
                  const std::string& directory, int /*showCommand*/) {
    return ShellOpenAsPlanned(PlanShellOpen(file, directory), parameters);
}
