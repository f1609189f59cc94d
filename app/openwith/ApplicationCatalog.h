#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One application able to open files, as the desktop describes it.
struct OpenWithApplication {
    QString id;          // the desktop file id ("org.videolan.VLC.desktop"): tells apart equal names
    QString displayName; // "" when the desktop gives none
    QString path;        // the program (or desktop file) path: tooltip, and the name when displayName is ""
    QString iconName;    // a theme icon name, or an absolute icon file path; "" for none
};

// Where the Open With menu learns which applications open a MIME type, and how it launches one.
// GioApplicationCatalog asks the desktop; tests hand the menu a fake.
//
// Threads: main thread. Failures: answers empty lists, absent, or false; never throws.
class ApplicationCatalog {
public:
    virtual ~ApplicationCatalog() = default;
    // Every application for the type, any role, default included, each id once.
    virtual QList<OpenWithApplication> applicationsForType(const QString& mimeType) = 0;
    virtual std::optional<OpenWithApplication> defaultApplicationForType(const QString& mimeType) = 0;
    // Opens the files with the application of that id.
    virtual bool launch(const QString& applicationId, const QStringList& paths) = 0;
    // Opens the files with a command line the user typed: its own field codes (%f, %F, %u, %U)
    // or, without any, the files appended; no shell runs it.
    virtual bool launchCommand(const QString& commandLine, const QStringList& paths) = 0;
    // The desktop has its own application chooser (the XDG portal is running or can be started).
    virtual bool hasDesktopChooser() = 0;
    // Lets the user pick any application for the files (the desktop's own chooser).
    virtual bool chooseApplication(const QStringList& paths) = 0;
};
