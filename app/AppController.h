#pragma once

#include "pipeline/AnalysisSeam.h"
#include "pipeline/Settings.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>

#include <memory>
#include <optional>

class InstanceChannel;
#include "app/MainWindowController.h"

// The application's one controller: the settings every window shares, the open main windows, the
// window a file-list drag started from, and the temporary folders (extracted covers and previews)
// it deletes at exit. It opens windows for files from the open panel, the command line, another
// invocation (through the InstanceChannel) and other parts of the application.
//
// Ownership: owns the settings and the channel; a window deletes itself when it closes and leaves
// the list through windowClosed. Threads: main thread only. Failures: a temporary folder that
// cannot be deleted is logged and left behind.
class AppController : public QObject {
    Q_OBJECT
public:
    // Once per process before the first window: the icon theme fallback and the engines' set-up
    // (image engine first, then the media engine, which sets the UTF-8 character locale).
    static void initialize();
    static AppController* sharedAppController();

    // Stored settings in the user's INI file, or in the given file (tests).
    explicit AppController(const std::optional<QString>& settingsFile = std::nullopt, QObject* parent = nullptr);
    ~AppController() override;

    Settings& settings() { return *m_settings; }
    const QList<MainWindowController*>& windows() const { return m_windows; }
    const QStringList& tempFiles() const { return m_tempFiles; }
    MainWindowController* draggingSourceWindow() const { return m_draggingSourceWindow; }
    void setDraggingSourceWindow(MainWindowController* window) { m_draggingSourceWindow = window; }
    // New windows analyse with this seam (tests); the pipeline's own by default.
    void setAnalysisSeamFactory(AnalysisSeamFactory factory) { m_seamFactory = std::move(factory); }

    // Listens for later invocations; false when another instance turned out to listen already, or
    // when the socket cannot be made (the application still runs, alone).
    bool startInstanceChannel();

    MainWindowController* openEmptyWindow();
    MainWindowController* doWorkInNewWindow(const QList<QUrl>& urls);
    void processTemporaryFilesInNewWindow(const QStringList& paths, const QString& folder);

    // File › Open Recent: the files and folders the user opened (panels, drops from outside, the
    // command line), the latest first, each once, at most kRecentDocumentsLimit; kept in the settings.
    static constexpr int kRecentDocumentsLimit = 10;
    void noteRecentDocuments(const QList<QUrl>& urls);
    QStringList recentDocuments() const;
    void clearRecentDocuments();
    // Files handed over by the system or another invocation: the key window when it is empty,
    // else a new window. Without paths: a new empty window.
    void applicationOpenFiles(const QStringList& paths);
    void windowClosed(MainWindowController* window);
    // Deletes the temporary folders and the shared "_Previews" folder.
    void applicationWillTerminate();

public slots:
    void openFile();
    void openFileInNewWindow() { openFile(); }
    void openAboutPanel();
    void openPreferences();
    void openAcknowledgments();
    void checkUpdates();

private:
    MainWindowController* _showNewWindowForFiles();
    MainWindowController* keyMainWindow() const;

    std::unique_ptr<Settings> m_settings;
    std::unique_ptr<InstanceChannel> m_channel;
    QList<MainWindowController*> m_windows;
    QStringList m_tempFiles;
    QPointer<MainWindowController> m_draggingSourceWindow;
    AnalysisSeamFactory m_seamFactory;
};
