// A stand-in for the desktop's software centre on a private session bus: it owns
// org.freedesktop.PackageKit, records every InstallMimeTypes call it gets and answers it as
// told.
//
//   software_centre MODE INTERFACES RECORD APPLICATIONS VIEWER
//
// MODE: "install" registers VIEWER as a program for the requested types (a .desktop file in the
// folder APPLICATIONS and its entry in the folder's mimeinfo.cache) and answers success half a
// second later; "succeed" answers success without
// installing anything; "cancel" answers that the user cancelled; "error" answers a failure;
// "page" answers as a software centre does after showing its page that nothing was found (an
// error passed on from its window); "vanish" ends the process without answering; "hold"
// keeps the call until the process gets SIGUSR1, then answers that the user cancelled. INTERFACES:
// "both" offers Modify2 and Modify, "modify" only the older Modify. RECORD: each call is appended
// as one line: the interface, '.', the method, ' ', the parameters as GVariant text. The file
// RECORD.ready appears once the name is owned.

#include <gio/gio.h>
#include <glib-unix.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

const char* const kIntrospection = "<node>"
                                   " <interface name='org.freedesktop.PackageKit.Modify2'>"
                                   "  <method name='InstallMimeTypes'>"
                                   "   <arg type='as' name='mime_types' direction='in'/>"
                                   "   <arg type='s' name='interaction' direction='in'/>"
                                   "   <arg type='s' name='desktop_id' direction='in'/>"
                                   "   <arg type='a{sv}' name='platform_data' direction='in'/>"
                                   "  </method>"
                                   " </interface>"
                                   " <interface name='org.freedesktop.PackageKit.Modify'>"
                                   "  <method name='InstallMimeTypes'>"
                                   "   <arg type='u' name='xid' direction='in'/>"
                                   "   <arg type='as' name='mime_types' direction='in'/>"
                                   "   <arg type='s' name='interaction' direction='in'/>"
                                   "  </method>"
                                   " </interface>"
                                   "</node>";

struct Options {
    std::string mode;
    std::string interfaces;
    std::string record;
    std::string applications;
    std::string viewer;
};

Options options;
GMainLoop* loop = nullptr;
std::vector<GDBusMethodInvocation*> held;

void Append(const std::string& path, const std::string& line) {
    std::ofstream out(path, std::ios::app | std::ios::binary);
    out << line << "\n";
}

// Registers the viewer for the requested types, as installing a package would.
void Install(GVariant* types) {
    std::string mimeTypes;
    GVariantIter iter;
    g_variant_iter_init(&iter, types);
    const gchar* type = nullptr;
    while (g_variant_iter_next(&iter, "&s", &type))
        mimeTypes += std::string(type) + ";";
    const std::string file = options.applications + "/viewer.desktop";
    const std::string part = file + ".part";
    {
        std::ofstream out(part, std::ios::trunc | std::ios::binary);
        out << "[Desktop Entry]\nType=Application\nName=viewer\nExec=" << options.viewer
            << " %f\nMimeType=" << mimeTypes << "\nTerminal=false\n";
    }
    std::rename(part.c_str(), file.c_str());
    // The desktop's index of programs by type, as the package's installation refreshes it.
    std::string cache = "[MIME Cache]\n";
    g_variant_iter_init(&iter, types);
    while (g_variant_iter_next(&iter, "&s", &type))
        cache += std::string(type) + "=viewer.desktop;\n";
    const std::string index = options.applications + "/mimeinfo.cache";
    {
        std::ofstream out(index + ".part", std::ios::trunc | std::ios::binary);
        out << cache;
    }
    std::rename((index + ".part").c_str(), index.c_str());
}

void Cancel(GDBusMethodInvocation* invocation) {
    g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.PackageKit.Cancelled",
                                               "The user cancelled the installation");
}

gboolean ReturnSuccess(gpointer invocation) {
    g_dbus_method_invocation_return_value(static_cast<GDBusMethodInvocation*>(invocation), nullptr);
    return G_SOURCE_REMOVE;
}

void OnCall(GDBusConnection*, const gchar*, const gchar*, const gchar* interface,
            const gchar* method, GVariant* parameters, GDBusMethodInvocation* invocation,
            gpointer) {
    gchar* text = g_variant_print(parameters, TRUE);
    Append(options.record, std::string(interface) + "." + method + " " + text);
    g_free(text);

    if (options.mode == "install") {
        GVariant* types =
            g_variant_get_child_value(parameters, g_str_has_suffix(interface, "Modify2") ? 0 : 1);
        Install(types);
        g_variant_unref(types);
        // A package's files are in place well before its installation is reported done; the
        // desktop's watch on its programs sees them in the meantime.
        g_timeout_add(500, ReturnSuccess, invocation);
    } else if (options.mode == "succeed") {
        g_dbus_method_invocation_return_value(invocation, nullptr);
    } else if (options.mode == "cancel") {
        Cancel(invocation);
    } else if (options.mode == "page") {
        g_dbus_method_invocation_return_error_literal(invocation, G_IO_ERROR, G_IO_ERROR_FAILED,
                                                      "Unable to find requested software");
    } else if (options.mode == "vanish") {
        std::_Exit(0); // the bus tells the caller that no reply will come
    } else if (options.mode == "hold") {
        held.push_back(invocation);
    } else {
        g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.PackageKit.Failed",
                                                   "No package provides this file type");
    }
}

gboolean OnRelease(gpointer) {
    for (GDBusMethodInvocation* invocation : held)
        Cancel(invocation);
    held.clear();
    return G_SOURCE_CONTINUE;
}

gboolean OnTerminate(gpointer) {
    g_main_loop_quit(loop);
    return G_SOURCE_REMOVE;
}

const GDBusInterfaceVTable kVTable = {OnCall, nullptr, nullptr, {}};

void OnBus(GDBusConnection* bus, const gchar*, gpointer data) {
    auto* node = static_cast<GDBusNodeInfo*>(data);
    for (GDBusInterfaceInfo** info = node->interfaces; *info; ++info) {
        const bool modify2 = g_str_has_suffix((*info)->name, "Modify2");
        if (modify2 && options.interfaces != "both")
            continue;
        GError* error = nullptr;
        if (!g_dbus_connection_register_object(bus, "/org/freedesktop/PackageKit", *info, &kVTable,
                                               nullptr, nullptr, &error)) {
            g_printerr("cannot register %s: %s\n", (*info)->name, error->message);
            g_error_free(error);
            g_main_loop_quit(loop);
        }
    }
}

void OnName(GDBusConnection*, const gchar*, gpointer) {
    Append(options.record + ".ready", "ready");
}

void OnNameLost(GDBusConnection*, const gchar* name, gpointer) {
    g_printerr("cannot own %s\n", name);
    g_main_loop_quit(loop);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 6) {
        g_printerr("usage: %s MODE INTERFACES RECORD APPLICATIONS VIEWER\n", argv[0]);
        return 2;
    }
    options = {argv[1], argv[2], argv[3], argv[4], argv[5]};
    loop = g_main_loop_new(nullptr, FALSE);
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
    g_unix_signal_add(SIGUSR1, OnRelease, nullptr);
    g_unix_signal_add(SIGTERM, OnTerminate, nullptr);
    const guint owner = g_bus_own_name(G_BUS_TYPE_SESSION, "org.freedesktop.PackageKit",
                                       G_BUS_NAME_OWNER_FLAGS_DO_NOT_QUEUE, OnBus, OnName,
                                       OnNameLost, node, nullptr);
    g_main_loop_run(loop);
    g_bus_unown_name(owner);
    g_dbus_node_info_unref(node);
    g_main_loop_unref(loop);
    return 0;
}
