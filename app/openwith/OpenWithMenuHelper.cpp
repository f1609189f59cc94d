/*
 * Turns a file selection into menu actions, and clicks on them into launches. Setting files only
 * stores resolved paths and marks the menu stale; the menu's aboutToShow signal then leads to a
 * rebuild from the catalog. Each application action carries its id and name as properties, which
 * the click handler reads back, so no table of actions has to be kept in step with the menu. The
 * last action tries the desktop's chooser first and falls back to a dialog.
 */
#include "app/openwith/OpenWithMenuHelper.h"

#include "app/openwith/ApplicationChooserDialog.h"
#include "app/openwith/GioApplicationCatalog.h"

#include <QCollator>
#include <QFileInfo>
#include <QHash>
#include <QIcon>
#include <QMenu>
#include <QMimeDatabase>

#include <algorithm>

namespace {

// Keys of dynamic properties, written in rebuild and read in openWithMenuClicked. An action with
// neither an id nor the chooser mark is ignored when clicked.
const char* const kApplicationId = "veltrixApplicationId";
const char* const kApplicationName = "veltrixApplicationName";
const char* const kChooser = "veltrixChooser";

// canonicalFilePath is empty for a file that does not exist or a broken link; the path is then
// kept as given, so no entry is lost.
QString resolved(const QString& path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? path : canonical;
}

// The icon name can be a file or a theme name: "/usr/share/pixmaps/a.png" is loaded from disk,
// "text-editor" is looked up in the icon theme.
QIcon iconFor(const OpenWithApplication& app)
{
    if (app.iconName.isEmpty())
        return {};
    if (QFileInfo(app.iconName).isAbsolute())
        return QIcon(app.iconName);
    return QIcon::fromTheme(app.iconName);
}

// The shown name is kept apart from the application because it may gain a suffix, while the
// application's own data stays as the catalog gave it.
struct Entry {
    OpenWithApplication app;
    QString appName;
};

} // namespace

OpenWithMenuHelper::OpenWithMenuHelper(QMenu* menu, std::unique_ptr<ApplicationCatalog> catalog, QObject* parent)
    : QObject(parent), m_menu(menu), m_catalog(catalog ? std::move(catalog) : std::make_unique<GioApplicationCatalog>())
{
    // A null menu is allowed: nothing is connected then, and menuWillOpen returns early.
    if (m_menu) {
        connect(m_menu, &QMenu::aboutToShow, this, &OpenWithMenuHelper::menuWillOpen);
        connect(m_menu, &QMenu::triggered, this, &OpenWithMenuHelper::openWithMenuClicked);
    }
}

OpenWithMenuHelper::~OpenWithMenuHelper() = default;

void OpenWithMenuHelper::setFilename(const QString& path)
{
    // An empty path means no file at all, not a list holding one empty path.
    setFilenames(path.isEmpty() ? QStringList() : QStringList{path});
}

void OpenWithMenuHelper::setFilenames(const QStringList& paths)
{
    // Compared before resolving, so a path through a symbolic link always counts as a change.
    if (!m_filenames.isEmpty() && m_filenames == paths)
        return;
    m_changed = true;
    m_filenames.clear();
    for (const QString& path : paths)
        m_filenames.append(resolved(path));
}

void OpenWithMenuHelper::menuWillOpen()
{
    if (!m_changed || !m_menu)
        return;
    m_changed = false;
    rebuild();
}

void OpenWithMenuHelper::rebuild()
{
    // Also deletes the actions made by the previous build, so no pointer to them may be kept.
    m_menu->clear();
    if (m_filenames.isEmpty())
        return;

    // The types of the files, each once, in the order of the files.
    QMimeDatabase mimeDatabase;
    QStringList types;
    for (const QString& path : std::as_const(m_filenames)) {
        const QString type = mimeDatabase.mimeTypeForFile(path).name();
        if (!types.contains(type))
            types.append(type);
    }

    // Applications that open every type, in the first type's order.
    QList<OpenWithApplication> apps = m_catalog->applicationsForType(types.front());
    // Keeps what all types share. If the first type gives A, B, C and the second gives C, A, the
    // result is A, C.
    for (qsizetype i = 1; i < types.size(); ++i) {
        QStringList ids;
        for (const OpenWithApplication& app : m_catalog->applicationsForType(types.at(i)))
            ids.append(app.id);
        apps.removeIf([&ids](const OpenWithApplication& app) { return !ids.contains(app.id); });
    }

    if (apps.isEmpty()) {
        m_menu->addAction(tr("<None>"))->setEnabled(false);
    } else {
        std::optional<Entry> defaultEntry;
        if (std::optional<OpenWithApplication> app = m_catalog->defaultApplicationForType(types.front())) {
            const auto found = std::find_if(apps.cbegin(), apps.cend(),
                                            [&app](const OpenWithApplication& a) { return a.id == app->id; });
            if (found != apps.cend()) {
                // Taken out of the list so that it does not appear again among the others. The
                // entry below is built from the catalog's separate copy, which the erase does not
                // touch.
                apps.erase(found);
                defaultEntry = Entry{*app, app->displayName};
            }
        }
        QList<Entry> others;
        for (const OpenWithApplication& app : std::as_const(apps))
            others.append({app, app.displayName.isEmpty() ? QFileInfo(app.path).fileName() : app.displayName});

        // Equal names, the default's included, are told apart by their desktop ids.
        QHash<QString, int> counts;
        if (defaultEntry)
            ++counts[defaultEntry->appName];
        for (const Entry& entry : std::as_const(others))
            ++counts[entry.appName];
        // The counts are complete before any name changes, so every entry of an equal pair gets
        // its suffix: two named "Editor" with ids a.desktop and b.desktop become "Editor (a)" and
        // "Editor (b)". The 8 characters cut off are ".desktop".
        auto disambiguate = [&counts](Entry& entry) {
            QString id = entry.app.id;
            if (id.endsWith(QLatin1String(".desktop")))
                id.chop(8);
            if (counts.value(entry.appName) > 1 && !id.isEmpty())
                entry.appName = QStringLiteral("%1 (%2)").arg(entry.appName, id);
        };
        if (defaultEntry)
            disambiguate(*defaultEntry);
        for (Entry& entry : others)
            disambiguate(entry);

        // Sorted after the suffixes are added, so they take part in the order. Names that compare
        // equal stay in catalog order.
        QCollator collator;
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        std::stable_sort(others.begin(), others.end(), [&collator](const Entry& a, const Entry& b) {
            return collator.compare(a.appName, b.appName) < 0;
        });

        auto add = [this](const Entry& entry, const QString& title) {
            QAction* action = m_menu->addAction(iconFor(entry.app), title);
            action->setToolTip(entry.app.path);
            action->setProperty(kApplicationId, entry.app.id);
            // Holds the name without the "(default)" mark, since launchFailed passes it on.
            action->setProperty(kApplicationName, entry.appName);
        };
        if (defaultEntry) {
            add(*defaultEntry, tr("%1 (default)").arg(defaultEntry->appName));
            if (!others.isEmpty())
                m_menu->addSeparator();
        }
        for (const Entry& entry : std::as_const(others))
            add(entry, entry.appName);
    }
    m_menu->addSeparator();
    m_menu->addAction(tr("Other…"))->setProperty(kChooser, true);
    // QMenu does not show the tooltips of its actions unless told to.
    m_menu->setToolTipsVisible(true);
}

void OpenWithMenuHelper::openWithMenuClicked(QAction* action)
{
    if (!action || m_filenames.isEmpty())
        return;
    // Tested before the id, because the chooser action has none and would otherwise be dropped
    // below.
    if (action->property(kChooser).toBool()) {
        chooseOtherApplication();
        return;
    }
    const QString id = action->property(kApplicationId).toString();
    if (id.isEmpty())
        return;
    if (!m_catalog->launch(id, m_filenames))
        emit launchFailed(action->property(kApplicationName).toString());
}

void OpenWithMenuHelper::chooseOtherApplication()
{
    // Asked anew on each click, so a portal that has appeared since is used. A false from either
    // call leads to the dialog.
    if (m_catalog->hasDesktopChooser() && m_catalog->chooseApplication(m_filenames))
        return;
    // The dialog belongs to the window under the menus: a context menu goes when it closes.
    QWidget* owner = m_menu;
    // Climbs from a submenu through its parent menus to the first widget that is not a menu. If
    // there is none, the dialog gets no parent.
    while (owner && qobject_cast<QMenu*>(owner))
        owner = owner->parentWidget();
    const QString type = QMimeDatabase().mimeTypeForFile(m_filenames.first()).name();
    auto* dialog = new ApplicationChooserDialog(m_catalog, m_filenames, m_catalog->applicationsForType(type),
                                                owner ? owner->window() : nullptr);
    // open() returns at once and nothing here keeps the pointer, so the dialog has to delete
    // itself.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}
