// GIO's headers use "signals" as a name, which Qt defines as a keyword; keep them apart.
#undef signals
#include <gio/gio.h>

#include "app/openwith/GioApplicationCatalog.h"

#include "core/Log.h"
#include "core/NativePath.h"

#include <QFileInfo>
#include <QUrl>

#include <memory>
#include <vector>

namespace {

// A unique_ptr calls its deleter only for a non-null pointer, so this deleter and the ones below
// need no null check of their own.
struct ObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
// For lists that own their elements: drops one reference per element, then frees the cells. A list
// of borrowed objects must use plain g_list_free instead, as launchWith does.
struct ListFree {
    void operator()(GList* list) const { g_list_free_full(list, g_object_unref); }
};
struct CharFree {
    void operator()(gchar* text) const { g_free(text); }
};
struct ErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};
struct VariantUnref {
    void operator()(GVariant* variant) const { g_variant_unref(variant); }
};
// Frees only the array that g_variant_get_strv allocates; the strings in it still belong to the
// variant.
struct PointerFree {
    void operator()(const gchar** pointer) const { g_free(pointer); }
};
using AppInfoPtr = std::unique_ptr<GAppInfo, ObjectUnref>;
using AppListPtr = std::unique_ptr<GList, ListFree>;
using CharPtr = std::unique_ptr<gchar, CharFree>;

// Copies the text, so the result stays valid after GIO frees or changes its own string. Null
// becomes a null QString, which also counts as empty.
QString text(const char* s)
{
    return s ? QString::fromUtf8(s) : QString();
}

// Falls back to the MIME name itself when GIO has no content type for it, so the lookups still
// have something to ask for.
QString contentType(const QString& mimeType)
{
    const CharPtr type(g_content_type_from_mime_type(mimeType.toUtf8().constData()));
    return type ? text(type.get()) : mimeType;
}

// The id, names and executable are borrowed from info and copied by text(), so the result may
// outlive info. An application without a desktop id gets an empty id.
OpenWithApplication describe(GAppInfo* info)
{
    OpenWithApplication app;
    app.id = text(g_app_info_get_id(info));
    app.displayName = text(g_app_info_get_display_name(info));
    app.path = text(g_app_info_get_executable(info));
    if (GIcon* icon = g_app_info_get_icon(info)) { // owned by info
        if (G_IS_THEMED_ICON(icon)) {
            // A themed icon lists its names in order of preference; only the first is kept.
            const gchar* const* names = g_themed_icon_get_names(G_THEMED_ICON(icon));
            if (names && names[0])
                app.iconName = text(names[0]);
        } else if (G_IS_FILE_ICON(icon)) {
            // g_file_get_path returns a new string that must be freed, or null when the file has
            // no local path, which leaves iconName empty. An icon from a file is thus stored as a
            // path, one from a theme as a name.
            const CharPtr path(g_file_get_path(g_file_icon_get_file(G_FILE_ICON(icon))));
            app.iconName = text(path.get());
        }
    }
    return app;
}

constexpr const char* kPortal = "org.freedesktop.portal.Desktop";
// Applies to each bus question. hasDesktopChooser asks at most two in a row, so a silent bus holds
// up the caller for about 2 × 1000 ms once connected.
constexpr int kBusTimeoutMs = 1000;

// Borrows info, which the caller must keep alive during the call. True means GIO started the
// launch, not that the application could open the files.
bool launchWith(GAppInfo* info, const QString& what, const QStringList& paths)
{
    // The vector owns the GFile objects and the list only points at them. That is why g_list_free
    // below releases just the cells: dropping references there as well would release each file
    // twice.
    std::vector<std::unique_ptr<GFile, ObjectUnref>> files;
    GList* fileList = nullptr;
    for (const QString& path : paths) {
        files.emplace_back(g_file_new_for_path(nativePath(path).constData()));
        fileList = g_list_append(fileList, files.back().get());
    }
    GError* rawError = nullptr;
    const gboolean launched = g_app_info_launch(info, fileList, nullptr, &rawError);
    g_list_free(fileList);
    // Takes the error over only after the call, because GIO writes it through the raw pointer.
    const std::unique_ptr<GError, ErrorFree> error(rawError);
    if (!launched)
        VLOG("Open With: %s failed: %s", qUtf8Printable(what), error ? error->message : "");
    return launched;
}

} // namespace

QList<OpenWithApplication> GioApplicationCatalog::applicationsForType(const QString& mimeType)
{
    QList<OpenWithApplication> apps;
    QStringList seen;
    const AppListPtr list(g_app_info_get_all_for_type(contentType(mimeType).toUtf8().constData()));
    for (GList* node = list.get(); node; node = node->next) {
        OpenWithApplication app = describe(G_APP_INFO(node->data));
        // An entry without an id could not be found again by launch, so it is left out. For
        // duplicates the first one wins and the order of GIO is kept: ids a, b, a give a, b.
        if (app.id.isEmpty() || seen.contains(app.id))
            continue;
        seen.append(app.id);
        apps.append(std::move(app));
    }
    return apps;
}

std::optional<OpenWithApplication> GioApplicationCatalog::defaultApplicationForType(const QString& mimeType)
{
    // FALSE also accepts a default application that takes only local paths and no URIs.
    const AppInfoPtr info(g_app_info_get_default_for_type(contentType(mimeType).toUtf8().constData(), FALSE));
    if (!info)
        return std::nullopt;
    return describe(info.get());
}

bool GioApplicationCatalog::launch(const QString& applicationId, const QStringList& paths)
{
    // Looked up again at launch, so a menu built earlier never holds on to GIO objects.
    const AppListPtr all(g_app_info_get_all());
    // Points into the list and holds no reference of its own, so the list must stay alive until
    // launchWith returns.
    GAppInfo* chosen = nullptr;
    for (GList* node = all.get(); node && !chosen; node = node->next)
        if (applicationId == text(g_app_info_get_id(G_APP_INFO(node->data))))
            chosen = G_APP_INFO(node->data);
    if (!chosen) {
        VLOG("Open With: no application %s", qUtf8Printable(applicationId));
        return false;
    }
    return launchWith(chosen, applicationId, paths);
}

// The command becomes a temporary application that exists just for this launch and is never looked
// up by id. Text that GIO cannot turn into an application is logged and answered with false.
bool GioApplicationCatalog::launchCommand(const QString& commandLine, const QStringList& paths)
{
    GError* rawError = nullptr;
    const AppInfoPtr info(g_app_info_create_from_commandline(commandLine.trimmed().toUtf8().constData(), nullptr,
                                                             G_APP_INFO_CREATE_NONE, &rawError));
    const std::unique_ptr<GError, ErrorFree> error(rawError);
    if (!info) {
        VLOG("Open With: bad command %s: %s", qUtf8Printable(commandLine), error ? error->message : "");
        return false;
    }
    return launchWith(info.get(), commandLine, paths);
}

// Asks the bus first whether the portal is running, then whether it could be started on demand. A
// missing bus, a timeout or a failed call all count as no.
bool GioApplicationCatalog::hasDesktopChooser()
{
    GError* rawError = nullptr;
    const std::unique_ptr<GDBusConnection, ObjectUnref> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &rawError));
    const std::unique_ptr<GError, ErrorFree> error(rawError);
    if (!bus)
        return false;
    // The floating parameters are consumed by the call and need no release here. A reply that does
    // not match the answer type fails like any other error and gives null, so the code below can
    // rely on the shape of what it reads.
    auto ask = [&bus](const char* method, GVariant* parameters, const GVariantType* answer) {
        return std::unique_ptr<GVariant, VariantUnref>(g_dbus_connection_call_sync(
            bus.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", method, parameters,
            answer, G_DBUS_CALL_FLAGS_NONE, kBusTimeoutMs, nullptr, nullptr));
    };
    if (const auto owned = ask("NameHasOwner", g_variant_new("(s)", kPortal), G_VARIANT_TYPE("(b)"))) {
        // The "b" format writes a whole gboolean, which is wider than a C++ bool.
        gboolean has = FALSE;
        g_variant_get(owned.get(), "(b)", &has);
        if (has)
            return true;
    }
    const auto activatable = ask("ListActivatableNames", nullptr, G_VARIANT_TYPE("(as)"));
    if (!activatable)
        return false;
    // Child 0 of the "(as)" tuple is the string array itself. It is declared before the list, so
    // it is destroyed after it and the borrowed strings stay valid throughout the loop.
    const std::unique_ptr<GVariant, VariantUnref> names(g_variant_get_child_value(activatable.get(), 0));
    gsize count = 0;
    const std::unique_ptr<const gchar*, PointerFree> list(g_variant_get_strv(names.get(), &count));
    for (gsize i = 0; i < count; ++i)
        if (qstrcmp(list.get()[i], kPortal) == 0)
            return true;
    return false;
}

// Sends one request per path and waits for no answer. True therefore means that the session bus
// was reached, even for an empty list, and not that a file was opened.
bool GioApplicationCatalog::chooseApplication(const QStringList& paths)
{
    GError* rawError = nullptr;
    const std::unique_ptr<GDBusConnection, ObjectUnref> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &rawError));
    const std::unique_ptr<GError, ErrorFree> error(rawError);
    if (!bus) {
        VLOG("Open With: no session bus: %s", error ? error->message : "");
        return false;
    }
    for (const QString& path : paths) {
        // g_variant_builder_end uses the builder up, so each path needs a fresh one.
        GVariantBuilder options;
        g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
        g_variant_builder_add(&options, "{sv}", "ask", g_variant_new_boolean(TRUE));
        // Kept in a variable so that the bytes outlive constData() until the message has copied
        // them. Encoding turns a space into %20, for example.
        const QByteArray uri = NativePath::toUrl(path).toEncoded();
        // Fire and forget: the portal shows its chooser and opens the file on its own.
        g_dbus_connection_call(bus.get(), kPortal, "/org/freedesktop/portal/desktop", "org.freedesktop.portal.OpenURI",
                               "OpenURI",
                               g_variant_new("(ss@a{sv})", "", uri.constData(), g_variant_builder_end(&options)),
                               nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
    }
    return true;
}
