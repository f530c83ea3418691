#include "launch/SoftwareCentre.h"

#include "launch/GioLibrary.h"

#include <memory>
#include <utility>

namespace {

constexpr const char* kService = "org.freedesktop.PackageKit";
constexpr const char* kObject = "/org/freedesktop/PackageKit";
constexpr const char* kModify2 = "org.freedesktop.PackageKit.Modify2";
constexpr const char* kModify = "org.freedesktop.PackageKit.Modify";
constexpr const char* kCancelled = "org.freedesktop.PackageKit.Cancelled";
// The user has already said yes to installing a viewer: the software centre goes straight to
// its search, and the launcher opens the file itself when it is done.
constexpr const char* kInteraction = "hide-confirm-search,hide-finished";

// Every step after AskSoftwareCentre has started a request runs with GIO loaded.

struct GFreeDeleter {
    void operator()(gpointer p) const { g_free(p); }
};
struct GErrorDeleter {
    void operator()(GError* e) const { g_error_free(e); }
};
struct GVariantUnref {
    void operator()(GVariant* v) const { g_variant_unref(v); }
};
using GCharPtr = std::unique_ptr<gchar, GFreeDeleter>;
using GErrorPtr = std::unique_ptr<GError, GErrorDeleter>;
using GVariantPtr = std::unique_ptr<GVariant, GVariantUnref>;

struct Request {
    std::string contentType;
    SoftwareCentreCaller caller;
    std::function<void(const SoftwareCentreReply&)> done;
    GDBusConnection* bus = nullptr;

    ~Request() {
        if (bus) {
            Gio()->dbus_connection_close(bus, nullptr, nullptr, nullptr);
            Gio()->object_unref(bus);
        }
    }
};

// Takes ownership of the request. The callback is moved out first so that the request, and its
// connection with it, is gone before done runs; done may therefore start a new request at once.
void Finish(Request* raw, SoftwareCentreReply reply) {
    std::unique_ptr<Request> request(raw);
    auto done = std::move(request->done);
    request.reset();
    done(reply);
}

// The service is there but does not offer this interface or method.
bool IsMissingInterface(const GError* error) {
    const GQuark dbus = Gio()->dbus_error_quark();
    return g_error_matches(error, dbus, G_DBUS_ERROR_UNKNOWN_METHOD) ||
           g_error_matches(error, dbus, G_DBUS_ERROR_UNKNOWN_INTERFACE) ||
           g_error_matches(error, dbus, G_DBUS_ERROR_UNKNOWN_OBJECT);
}

bool IsMissingService(const GError* error) {
    const GQuark dbus = Gio()->dbus_error_quark();
    return g_error_matches(error, dbus, G_DBUS_ERROR_SERVICE_UNKNOWN) ||
           g_error_matches(error, dbus, G_DBUS_ERROR_NAME_HAS_NO_OWNER);
}

// The names of the message bus's own errors: what the bus says when the software centre did
// not answer (no reply, gone, could not be started, a timeout), never the software centre.
constexpr const char* kBusErrorPrefix = "org.freedesktop.DBus.Error.";

SoftwareCentreReply ReplyForError(GError* error) {
    const GioLibrary& gio = *Gio();
    if (IsMissingService(error) || IsMissingInterface(error))
        return {SoftwareCentreOutcome::NoService, {}};
    if (g_error_matches(error, gio.io_error_quark(), G_IO_ERROR_CANCELLED))
        return {SoftwareCentreOutcome::Cancelled, {}};
    GCharPtr remote(gio.dbus_error_get_remote_error(error));
    if (remote && g_strcmp0(remote.get(), kCancelled) == 0)
        return {SoftwareCentreOutcome::Cancelled, {}};
    // Only an error that the software centre sent itself comes after its window; whatever else
    // ended the call (the bus's errors, a connection that closed) showed the user nothing.
    if (!remote || g_str_has_prefix(remote.get(), kBusErrorPrefix))
        return {SoftwareCentreOutcome::NoService, {}};
    gio.dbus_error_strip_remote_error(error);
    std::string reason = error->message ? error->message : "";
    if (reason.empty())
        reason = remote.get();
    return {SoftwareCentreOutcome::Reported, reason};
}

void OnModifyReply(GObject* source, GAsyncResult* result, gpointer data) {
    GError* raw = nullptr;
    GVariantPtr reply(Gio()->dbus_connection_call_finish(reinterpret_cast<GDBusConnection*>(source),
                                                         result, &raw));
    GErrorPtr error(raw);
    Finish(static_cast<Request*>(data),
           reply ? SoftwareCentreReply{SoftwareCentreOutcome::Installed, {}}
                 : ReplyForError(error.get()));
}

void CallModify(Request* request) {
    const gchar* types[] = {request->contentType.c_str(), nullptr};
    Gio()->dbus_connection_call(
        request->bus, kService, kObject, kModify, "InstallMimeTypes",
        g_variant_new("(u^ass)", request->caller.x11Window, types, kInteraction), nullptr,
        G_DBUS_CALL_FLAGS_NONE, G_MAXINT, nullptr, OnModifyReply, request);
}

void OnModify2Reply(GObject* source, GAsyncResult* result, gpointer data) {
    auto* request = static_cast<Request*>(data);
    GError* raw = nullptr;
    GVariantPtr reply(Gio()->dbus_connection_call_finish(reinterpret_cast<GDBusConnection*>(source),
                                                         result, &raw));
    GErrorPtr error(raw);
    if (!reply && IsMissingInterface(error.get())) {
        CallModify(request);
        return;
    }
    Finish(request, reply ? SoftwareCentreReply{SoftwareCentreOutcome::Installed, {}}
                          : ReplyForError(error.get()));
}

void CallModify2(Request* request) {
    const gchar* types[] = {request->contentType.c_str(), nullptr};
    // Modify2 takes no window: its platform data knows only a startup notification id, which
    // a launcher that was not itself started for this has none of.
    GVariant* platformData = g_variant_new_array(G_VARIANT_TYPE("{sv}"), nullptr, 0);
    Gio()->dbus_connection_call(request->bus, kService, kObject, kModify2, "InstallMimeTypes",
                                g_variant_new("(^asss@a{sv})", types, kInteraction,
                                              request->caller.desktopId.c_str(), platformData),
                                nullptr, G_DBUS_CALL_FLAGS_NONE, G_MAXINT, nullptr, OnModify2Reply,
                                request);
}

void OnBus(GObject*, GAsyncResult* result, gpointer data) {
    auto* request = static_cast<Request*>(data);
    GError* raw = nullptr;
    request->bus = Gio()->dbus_connection_new_for_address_finish(result, &raw);
    GErrorPtr error(raw);
    if (!request->bus) {
        Finish(request, {SoftwareCentreOutcome::NoService, {}});
        return;
    }
    CallModify2(request);
}

// Runs in a worker thread: finding the session bus may mean starting one (autolaunch).
void FindSessionBus(GTask* task, gpointer, gpointer, GCancellable*) {
    const GioLibrary& gio = *Gio();
    GError* error = nullptr;
    gchar* address = gio.dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (address)
        gio.task_return_pointer(task, address, g_free);
    else
        gio.task_return_error(task, error);
}

// A connection of its own rather than the process's shared one: it lives exactly as long as the
// request, always reaches the session bus of the moment, and a bus that goes away ends the
// request with an error, never the launcher.
void OnAddress(GObject*, GAsyncResult* result, gpointer data) {
    auto* request = static_cast<Request*>(data);
    GCharPtr address(static_cast<gchar*>(
        Gio()->task_propagate_pointer(reinterpret_cast<GTask*>(result), nullptr)));
    if (!address) {
        Finish(request, {SoftwareCentreOutcome::NoService, {}});
        return;
    }
    Gio()->dbus_connection_new_for_address(
        address.get(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, OnBus, request);
}

} // namespace

std::string ContentTypeOfName(const std::string& name) {
    const GioLibrary* gio = Gio();
    if (!gio)
        return {};
    const size_t slash = name.rfind('/');
    const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
    if (base.empty())
        return {};
    gboolean uncertain = FALSE;
    GCharPtr type(gio->content_type_guess(base.c_str(), nullptr, 0, &uncertain));
    if (!type || gio->content_type_is_unknown(type.get()))
        return {};
    GCharPtr mime(gio->content_type_get_mime_type(type.get()));
    return mime ? std::string(mime.get()) : std::string(type.get());
}

bool DesktopHasProgramFor(const std::string& name) {
    const std::string type = ContentTypeOfName(name);
    if (type.empty())
        return false;
    const GioLibrary& gio = *Gio(); // loaded: the type came from it
    GAppInfo* app = gio.app_info_get_default_for_type(type.c_str(), FALSE);
    if (!app)
        return false;
    gio.object_unref(app);
    return true;
}

void AskSoftwareCentre(const std::string& contentType, const SoftwareCentreCaller& caller,
                       std::function<void(const SoftwareCentreReply&)> done) {
    auto* request = new Request{contentType, caller, std::move(done), nullptr};
    const GioLibrary* gio = Gio();
    if (!gio) {
        // No way to the bus: the request ends with the reason, later, like any other.
        g_idle_add(
            [](gpointer data) -> gboolean {
                Finish(static_cast<Request*>(data),
                       {SoftwareCentreOutcome::Failed, GioLoadFailure()});
                return G_SOURCE_REMOVE;
            },
            request);
        return;
    }
    GTask* task = gio->task_new(nullptr, nullptr, OnAddress, request);
    gio->task_run_in_thread(task, FindSessionBus);
    gio->object_unref(task);
}

// Dispatches whatever is ready on the default context, not just replies, and stops at the first
// pass that finds nothing to do.
void DeliverSoftwareCentreReplies() {
    // Bounded, so that a source that is always ready cannot hold the caller.
    for (int i = 0; i < 100 && g_main_context_iteration(nullptr, FALSE); ++i) {
    }
}
