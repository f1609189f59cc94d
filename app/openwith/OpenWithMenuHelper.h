#pragma once

#include "app/openwith/ApplicationCatalog.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <memory>

class QAction;
class QMenu;

// Fills an Open With submenu for the selected files and opens them with the chosen application.
//
// The window creates one per Open With menu, hands it the files whenever the selection changes
// (setFilename / setFilenames) and leaves the rest to it: the menu is rebuilt lazily, just before
// it shows, only when the files changed. Its content, top to bottom:
//   "<Name> (default)", a separator, the other applications sorted by name (case-insensitive),
//   a separator, "Other…" (the desktop's own chooser, or where the desktop has none, an
//   ApplicationChooserDialog with the applications for the first file's type and a command field);
//   "<None>" (disabled) instead of the applications when no application opens the files.
// For several files only the applications that open every file's type are listed; the default
// is the first file's default application when it is one of those. Two entries with the same
// name read "<Name> (<desktop id>)". An entry without a display name reads as its program's
// file name ("" for the default, as in " (default)"). Each entry has the application's icon at
// 16 × 16 and its path as tooltip.
//
// Ownership: the helper does not own the menu (the window does; the helper only fills it and
// stops touching it once it is destroyed); it owns its catalog. Threads: main thread only.
// Failures: a launch that fails is logged and reported through launchFailed.
class OpenWithMenuHelper : public QObject {
    Q_OBJECT
public:
    // Without a catalog, the desktop's applications through GIO.
    explicit OpenWithMenuHelper(QMenu* menu, std::unique_ptr<ApplicationCatalog> catalog = {},
                                QObject* parent = nullptr);
    ~OpenWithMenuHelper() override;

    // The file shown (symbolic links resolved when stored); the same path again changes nothing.
    void setFilename(const QString& path);
    void setFilenames(const QStringList& paths);
    QStringList filenames() const { return m_filenames; }

    // Rebuilds the menu when the files changed since it was last built (runs on aboutToShow).
    void menuWillOpen();

signals:
    void launchFailed(const QString& applicationName);

private:
    void rebuild();
    void openWithMenuClicked(QAction* action);

    QPointer<QMenu> m_menu;
    void chooseOtherApplication();

    std::shared_ptr<ApplicationCatalog> m_catalog;
    QStringList m_filenames;
    bool m_changed = false;
};
