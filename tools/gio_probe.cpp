// Asks GIO what the desktop sees, for the package checks of scripts/check-package:
//   qv_gio_probe tree FOLDER   the content types GIO guesses for a mounted medium's root
//   qv_gio_probe apps TYPE     the desktop ids of every application registered for TYPE
//   qv_gio_probe default TYPE  the desktop id of the default application for TYPE
// One answer per line on standard output.
#include <gio/gio.h>

#include <cstdio>
#include <cstring>

namespace {

int PrintTreeTypes(const char* folder) {
    GFile* root = g_file_new_for_path(folder);
    gchar** types = g_content_type_guess_for_tree(root);
    for (gchar** t = types; t && *t; ++t)
        std::printf("%s\n", *t);
    g_strfreev(types);
    g_object_unref(root);
    return 0;
}

int PrintApplications(const char* type) {
    GList* apps = g_app_info_get_all_for_type(type);
    for (GList* a = apps; a; a = a->next)
        std::printf("%s\n", g_app_info_get_id(G_APP_INFO(a->data)));
    g_list_free_full(apps, g_object_unref);
    return 0;
}

int PrintDefault(const char* type) {
    GAppInfo* app = g_app_info_get_default_for_type(type, FALSE);
    if (!app)
        return 1;
    std::printf("%s\n", g_app_info_get_id(app));
    g_object_unref(app);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "tree") == 0)
        return PrintTreeTypes(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "apps") == 0)
        return PrintApplications(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "default") == 0)
        return PrintDefault(argv[2]);
    std::fprintf(stderr, "usage: qv_gio_probe tree FOLDER | apps TYPE | default TYPE\n");
    return 2;
}
