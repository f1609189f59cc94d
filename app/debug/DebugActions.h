#pragma once

#include "analysis/EngineDumps.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class DumpWindow;
class QAction;
class QMenu;
class QWidget;

// The Debug menu's commands (shown while "enableDebug" is on; the window decides): the engines'
// own reports of the window's current file, each computed off the main thread and shown in a
// DumpWindow. Use:
//   auto* debug = new DebugActions(mainWindow);   // parented to the window
//   debug->addTo(debugMenu);                       // once
//   debug->setCurrentFile(path);                   // whenever the shown file changes ("" = none)
//   connect(debug, &DebugActions::customTextReady, …) // the custom tab's text (fixed pitch, 12 pt)
// Each action's objectName is its command name (copyMediaInfoOutput, mp4Metadata, …).
//
// Reports run one at a time on one pool thread shared by all windows (the MediaInfo reports
// change process-wide options while they run), through the runner given at construction (the
// window's is HelperCommandRunners::dumpRunner, so the engines run in a helper process). A report
// whose window closes before it starts is skipped; one already running finishes and is dropped.
//
// Ownership: the actions belong to this object; a DumpWindow belongs to itself (deleted when
// closed). Threads: main thread, except the runner, which runs on the pool thread. Failures: a
// report the engine cannot make shows its fallback text ("no output", "<No output>").
class DebugActions : public QObject {
    Q_OBJECT
public:
    using DumpRunner = std::function<std::optional<QString>(EngineDumps::Kind kind, const QString& path)>;

    // An empty runner makes the reports in this process (EngineDumps::dumpOfFile).
    DebugActions(QWidget* window, DumpRunner runner);
    ~DebugActions() override;

    void addTo(QMenu* menu);
    QList<QAction*> actions() const { return m_actions; }
    QAction* action(const QString& command) const;

    // The file the commands report on; the file commands are disabled while it is "".
    void setCurrentFile(const QString& path);
    QString currentFile() const { return m_path; }

    // Opens a window for the report of the current file and starts computing it; null when no
    // file is current.
    DumpWindow* showDump(EngineDumps::Kind kind, const QString& title);

    // Blocks until no report is queued or running (their results are still to be delivered by
    // the event loop); for shutting down and for tests.
    static void waitForReports();

signals:
    // The text for the window's custom tab (customWithMediaInfo and the others).
    void customTextReady(const QString& text);

private:
    QAction* add(const char* command, const QString& title, bool needsFile);
    // Runs job on the pool thread and hands its text to deliver on the main thread, unless owner
    // has been destroyed by then (or before the job started, which then does not run).
    void run(std::function<QString()> job, QObject* owner, std::function<void(const QString&)> deliver);
    void showCustom(EngineDumps::Kind kind);
    void showParameterList();
    void testExiv2();

    QPointer<QWidget> m_window;
    DumpRunner m_runner;
    QList<QAction*> m_actions;
    QList<QAction*> m_fileActions;
    QString m_path;
};
