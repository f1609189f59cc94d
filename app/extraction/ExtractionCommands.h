#pragma once

#include "analysis/EngineCommand.h"
#include "analysis/VeltrixData.h"

#include <QObject>
#include <QPointer>
#include <QThreadPool>

class QWidget;

// The window's extraction commands on the file it shows.
//
// displayCoversFrom(path, result): an image's previews, or a media file's covers, go into a
// fresh private temporary folder that lives until the application quits (then it is deleted with
// its content); coversReady(files, folder) asks the window to open the files in a new window.
// extractAttachments(path): a window-modal folder panel, then the Matroska attachments are
// written there under names no file has yet (attachmentsSaved(files, folder)).
// When nothing was found or the file could not be read, a window-modal message on the window
// says so. Each command ends with finished().
//
// Ownership: referenced window (may be null: messages become top-level); owns a one-thread pool
// for the engine calls, which the destructor waits for. Threads: main thread; the runner runs on
// the pool. Failures: shown to the user, never thrown.
// The window passes HelperCommandRunners::commandRunner, so the engines run in a helper process.
class ExtractionCommands : public QObject {
    Q_OBJECT
public:
    explicit ExtractionCommands(QWidget* window, QObject* parent = nullptr);
    ~ExtractionCommands() override;

    // Replaces the engine calls (default: EngineCommand::run in this process).
    void setRunner(EngineCommand::Runner runner) { m_runner = std::move(runner); }

    void displayCoversFrom(const QString& path, const VeltrixDataPtr& data);
    void extractAttachments(const QString& path);
    // The second half of extractAttachments, once a folder is chosen.
    void extractAttachmentsToFolder(const QString& path, const QString& folder);

    // A new empty private folder, deleted when the application quits; empty when none can be
    // made. The holder is a child of the application object.
    static QString newTemporaryFolder();

signals:
    void coversReady(const QStringList& files, const QString& folder);
    void attachmentsSaved(const QStringList& files, const QString& folder);
    void finished();

private:
    using Done = std::function<void(const EngineCommand::Result&)>;
    void run(EngineCommand::Kind kind, const QString& file, const QString& folder, Done done);
    void tell(const QString& text, const QString& details);

    QPointer<QWidget> m_window;
    EngineCommand::Runner m_runner;
    QThreadPool m_pool;
};
