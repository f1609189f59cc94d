/*
 * Runs the engine's extraction of pictures and attachments in the background and turns each
 * outcome into a signal or a message. A command settles its target folder on the main thread, then
 * run() puts the engine call on the pool and brings the result back through the application's
 * event loop. The callback given to run() therefore executes on the main thread, where it may emit
 * signals and open message boxes. Picture folders are held in one list shared by the whole
 * process, so they outlast the object that asked for them.
 */
#include "app/extraction/ExtractionCommands.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace {

// The temporary folders of the run, removed with their content when the application object goes.
class TemporaryFolders : public QObject {
public:
    using QObject::QObject;
    // Destroying a QTemporaryDir deletes its directory, so an entry must stay here for as long as
    // the files may be in use.
    std::vector<std::unique_ptr<QTemporaryDir>> folders;

    static TemporaryFolders& instance()
    {
        // The application object owns the holder and deletes it; the QPointer then turns null
        // instead of dangling.
        static QPointer<TemporaryFolders> holder;
        if (!holder)
            holder = new TemporaryFolders(QCoreApplication::instance());
        return *holder;
    }
};

} // namespace

ExtractionCommands::ExtractionCommands(QWidget* window, QObject* parent)
    : QObject(parent), m_window(window), m_runner(&EngineCommand::run)
{
    // With one thread, engine calls run one after another, and a second command waits for the
    // first.
    m_pool.setMaxThreadCount(1);
}

ExtractionCommands::~ExtractionCommands()
{
    // Blocks until queued and running engine calls have ended. Their results, if still waiting in
    // the event loop, are dropped, because the QPointer in run() is null by then.
    m_pool.waitForDone();
}

QString ExtractionCommands::newTemporaryFolder()
{
    // mkdtemp's private folder, not a shared, guessable one in the temporary folder.
    auto folder = std::make_unique<QTemporaryDir>(QDir(QDir::tempPath()).filePath(QStringLiteral("Veltrix-XXXXXX")));
    if (!folder->isValid())
        return {};
    // Read before the move below, which leaves the local pointer null.
    const QString path = folder->path();
    TemporaryFolders::instance().folders.push_back(std::move(folder));
    return path;
}

void ExtractionCommands::displayCoversFrom(const QString& path, const VeltrixDataPtr& data)
{
    const QString name = QFileInfo(path).fileName();
    const QString folder = newTemporaryFolder();
    if (folder.isEmpty()) {
        tell(tr("No temporary folder could be made for the pictures of \u201c%1\u201d.").arg(name), QDir::tempPath());
        emit finished();
        return;
    }
    // Without data the file is treated as media, so covers are looked for rather than previews.
    const bool image = data && data->isImage();
    // Capturing a bare this is enough here, since run() calls back only while the object still
    // exists.
    run(image ? EngineCommand::Kind::ExtractPreviews : EngineCommand::Kind::ExtractCovers, path, folder,
        [this, name, folder, image](const EngineCommand::Result& outcome) {
            // Written files count first, even if the engine also reported a failure. Only with
            // none does the ok flag choose between "holds none" and "could not be read".
            if (!outcome.written.isEmpty()) {
                emit coversReady(outcome.written, folder);
            } else {
                QDir(folder).removeRecursively(); // nothing to open: no folder left behind
                tell(outcome.ok ? (image ? tr("\u201c%1\u201d holds no previews.")
                                         : tr("\u201c%1\u201d holds no covers or thumbnails."))
                                      .arg(name)
                                : tr("The pictures of \u201c%1\u201d could not be read.").arg(name),
                     QString());
            }
            emit finished();
        });
}

void ExtractionCommands::extractAttachments(const QString& path)
{
    auto* panel = new QFileDialog(m_window, tr("Choose a folder for the attachments"), QDir::homePath());
    panel->setFileMode(QFileDialog::Directory);
    panel->setOption(QFileDialog::ShowDirsOnly);
    panel->setLabelText(QFileDialog::Accept, tr("Select"));
    panel->setWindowModality(Qt::WindowModal);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    // Cancelling emits finished() as well, so whoever waits for the end of the command isn't left
    // waiting.
    connect(panel, &QFileDialog::finished, this, [this, panel, path](int result) {
        const QStringList chosen = panel->selectedFiles();
        if (result == QDialog::Accepted && !chosen.isEmpty())
            extractAttachmentsToFolder(path, chosen.first());
        else
            emit finished();
    });
    panel->open();
}

void ExtractionCommands::extractAttachmentsToFolder(const QString& path, const QString& folder)
{
    const QString name = QFileInfo(path).fileName();
    run(EngineCommand::Kind::ExtractAttachments, path, folder,
        [this, name, folder](const EngineCommand::Result& outcome) {
            // Same order of tests as for pictures, but the folder is the user's own and is left in
            // place when nothing was written.
            if (!outcome.written.isEmpty())
                emit attachmentsSaved(outcome.written, folder);
            else if (outcome.ok)
                tell(tr("\u201c%1\u201d has no attachments.").arg(name), QString());
            else
                tell(tr("The attachments of \u201c%1\u201d could not be read.").arg(name),
                     tr("ExifTool gave no readable answer for the file."));
            emit finished();
        });
}

// The task takes copies of the runner and its arguments, so a later setRunner() affects only later
// commands.
void ExtractionCommands::run(EngineCommand::Kind kind, const QString& file, const QString& folder, Done done)
{
    QPointer<ExtractionCommands> self(this);
    m_pool.start([self, runner = m_runner, kind, file, folder, done = std::move(done)] {
        const EngineCommand::Result outcome = runner({kind, file, folder});
        // The application object is the receiver, so the pool thread never has to touch this
        // object. The QPointer is tested on the main thread, the same thread that destroys the
        // object, so it can't vanish between the test and the call.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, done, outcome] {
                if (self)
                    done(outcome);
            },
            Qt::QueuedConnection);
    });
}

void ExtractionCommands::tell(const QString& text, const QString& details)
{
    auto* box = new QMessageBox(QMessageBox::Information, QStringLiteral("Veltrix"), text, QMessageBox::Ok, m_window);
    box->setObjectName(QStringLiteral("extractionMessage"));
    box->setInformativeText(details);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Without a window there is nothing to be modal to, so the message blocks the whole
    // application instead.
    box->setWindowModality(m_window ? Qt::WindowModal : Qt::ApplicationModal);
    box->open();
}
