#pragma once

// GIO (with GObject, which it loads) is loaded the first time something is opened or a file's
// type is asked for, not at start-up: a disc folder shows its window without it. The layer
// includes GIO's headers for its types and constants only; every call goes through this table.

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include <string>

// Each function as X(name) for g_name.
#define QV_GIO_FUNCTIONS(X)                                                                        \
    /* GObject */                                                                                  \
    X(object_unref)                                                                                \
    X(type_check_instance_is_a)                                                                    \
    /* Content types */                                                                            \
    X(content_type_guess)                                                                          \
    X(content_type_equals)                                                                         \
    X(content_type_is_a)                                                                           \
    X(content_type_is_unknown)                                                                     \
    X(content_type_get_mime_type)                                                                  \
    /* Files */                                                                                    \
    X(file_new_for_path)                                                                           \
    X(file_new_for_uri)                                                                            \
    X(file_get_path)                                                                               \
    X(file_get_uri)                                                                                \
    X(file_query_info)                                                                             \
    X(file_info_get_attribute_string)                                                              \
    /* Applications */                                                                             \
    X(app_info_get_default_for_type)                                                               \
    X(app_info_get_default_for_uri_scheme)                                                         \
    X(app_info_launch_uris)                                                                        \
    X(desktop_app_info_get_type)                                                                   \
    X(desktop_app_info_get_string)                                                                 \
    X(desktop_app_info_launch_uris_as_manager)                                                     \
    /* Errors */                                                                                   \
    X(io_error_quark)                                                                              \
    X(dbus_error_quark)                                                                            \
    X(dbus_error_get_remote_error)                                                                 \
    X(dbus_error_strip_remote_error)                                                               \
    /* The session bus */                                                                          \
    X(dbus_address_get_for_bus_sync)                                                               \
    X(dbus_connection_new_for_address)                                                             \
    X(dbus_connection_new_for_address_finish)                                                      \
    X(dbus_connection_call)                                                                        \
    X(dbus_connection_call_finish)                                                                 \
    X(dbus_connection_close)                                                                       \
    /* Tasks */                                                                                    \
    X(task_new)                                                                                    \
    X(task_run_in_thread)                                                                          \
    X(task_return_pointer)                                                                         \
    X(task_return_error)                                                                           \
    X(task_propagate_pointer)

struct GioLibrary {
#define QV_GIO_MEMBER(name) decltype(&g_##name) name;
    QV_GIO_FUNCTIONS(QV_GIO_MEMBER)
#undef QV_GIO_MEMBER
};

// GIO's functions, loaded on the first call (from any thread, once); null when the library or
// one of its functions cannot be loaded. A caller then starts nothing and takes no file for a
// program.
const GioLibrary* Gio();

// The sentence for a GIO that cannot be loaded, with the loader's reason; empty when it loads.
std::string GioLoadFailure();

// For tests: loads the library of this name (a path or a soname) from the next call of Gio()
// on, in place of GIO's own soname; the empty name goes back to it.
void LoadGioFromForTesting(const std::string& soname);
