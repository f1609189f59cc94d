/*
 * Turns menu actions into reports computed on a single pool thread. A file action copies the
 * runner and the current path into a job; run queues it and brings its text back to the main
 * thread, where it goes into a DumpWindow or out through customTextReady. A shared flag per job,
 * cleared when the job's owner is destroyed, stops work or delivery that nobody waits for. The
 * current path also decides whether the file actions are enabled.
 */
#include "app/debug/DebugActions.h"

#include "app/debug/DumpWindow.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QThreadPool>

#include <atomic>
#include <memory>

namespace {

// One report at a time, for every window.
QThreadPool& dumpPool()
{
    // Created on first use, which must come after the application object exists, and deleted with
    // it as its child. The limit of one thread is what makes the jobs run in turn.
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool(qApp);
        p->setMaxThreadCount(1);
        return p;
    }();
    return *pool;
}

// A runner that returns nullopt is replaced by the fallback text of the same kind.
QString dumpText(const DebugActions::DumpRunner& runner, EngineDumps::Kind kind, const QString& path)
{
    return runner(kind, path).value_or(EngineDumps::fallbackText(kind));
}

} // namespace

// An empty runner is replaced here, so m_runner can be called later without a check.
DebugActions::DebugActions(QWidget* window, DumpRunner runner)
    : QObject(window), m_window(window), m_runner(runner ? std::move(runner) : DumpRunner(&EngineDumps::dumpOfFile))
{
    using Kind = EngineDumps::Kind;
    const struct {
        const char* command;
        QString title;
        Kind kind;
    } dumps[] = {
        {"copyMediaInfoOutput", tr("MediaInfo Complete Report"), Kind::MediaInfoComplete},
        {"copyMediaInfoTraceOutput", tr("MediaInfo Trace"), Kind::MediaInfoTrace},
        {"copyExiv2Output", tr("Exiv2 Listing"), Kind::Exiv2},
        {"copyExiv2Structure", tr("Exiv2 Structure"), Kind::Exiv2Structure},
        {"copyExiv2Xmp", tr("XMP Packet"), Kind::FormattedXmp},
        {"copyExiftoolOutput", tr("ExifTool Output"), Kind::ExifTool},
        {"copyImageio", tr("System Image Decoder Properties"), Kind::SystemImage},
        {"mp4Metadata", tr("MP4 Metadata"), Kind::Mp4},
    };
    for (const auto& d : dumps) {
        // The lambda copies kind and title, because the array is gone when the constructor
        // returns.
        connect(add(d.command, d.title, true), &QAction::triggered, this,
                [this, kind = d.kind, title = d.title] { showDump(kind, title); });
    }
    const struct {
        const char* command;
        QString title;
        Kind kind;
    } customs[] = {
        {"customWithMediaInfo", tr("MediaInfo Report in the Custom Tab"), Kind::MediaInfo},
        {"customWithMediaInfoComplete", tr("MediaInfo Complete Report in the Custom Tab"), Kind::MediaInfoComplete},
        {"customWithExiftool", tr("ExifTool Output in the Custom Tab"), Kind::ExifTool},
        {"customWithRawXmp", tr("XMP Packet in the Custom Tab"), Kind::FormattedXmp},
    };
    m_actions.append(nullptr); // a separator
    for (const auto& c : customs)
        connect(add(c.command, c.title, true), &QAction::triggered, this, [this, kind = c.kind] { showCustom(kind); });
    m_actions.append(nullptr);
    connect(add("copyLibParametersCSV", tr("MediaInfo Parameter List"), false), &QAction::triggered, this,
            &DebugActions::showParameterList);
    connect(add("testExiv2", tr("Exiv2 Listing of Another File…"), false), &QAction::triggered, this,
            &DebugActions::testExiv2);
    // Comes after the add calls: it disables the file actions collected by them, as no file is
    // known yet.
    setCurrentFile(QString());
}

DebugActions::~DebugActions() = default;

QAction* DebugActions::add(const char* command, const QString& title, bool needsFile)
{
    auto* action = new QAction(title, this);
    action->setObjectName(QString::fromLatin1(command));
    m_actions.append(action);
    // Actions outside this list, such as testExiv2, stay enabled without a current file.
    if (needsFile)
        m_fileActions.append(action);
    return action;
}

void DebugActions::addTo(QMenu* menu)
{
    for (QAction* action : std::as_const(m_actions)) {
        if (action)
            menu->addAction(action);
        else
            menu->addSeparator();
    }
}

QAction* DebugActions::action(const QString& command) const
{
    // Separators are null entries and must be skipped before the name is read.
    for (QAction* a : m_actions)
        if (a && a->objectName() == command)
            return a;
    return nullptr;
}

void DebugActions::setCurrentFile(const QString& path)
{
    m_path = path;
    for (QAction* action : std::as_const(m_fileActions))
        action->setEnabled(!path.isEmpty());
}

void DebugActions::waitForReports()
{
    // Jobs post their text with a queued call and do not wait for the main thread, so blocking it
    // here does not hold up their last step.
    dumpPool().waitForDone();
}

void DebugActions::run(std::function<QString()> job, QObject* owner, std::function<void(const QString&)> deliver)
{
    // Checked on the pool thread before the work starts: a closed window's report is skipped.
    auto wanted = std::make_shared<std::atomic_bool>(true);
    // The connection ends with this object. For a window that outlives it the flag then stays
    // true, so the deliver functions check a QPointer of their own as well.
    connect(owner, &QObject::destroyed, this, [wanted] { *wanted = false; });
    dumpPool().start([wanted, job = std::move(job), deliver = std::move(deliver)]() mutable {
        if (!*wanted)
            return;
        QString text = job();
        // Through the application object, which outlives every window.
        QMetaObject::invokeMethod(
            qApp,
            [wanted, deliver = std::move(deliver), text = std::move(text)] {
                // Checked again, since the owner can go while the job runs. Owners are destroyed
                // on this same thread, so the flag cannot change between the check and the call.
                if (*wanted)
                    deliver(text);
            },
            Qt::QueuedConnection);
    });
}

DumpWindow* DebugActions::showDump(EngineDumps::Kind kind, const QString& title)
{
    if (m_path.isEmpty())
        return nullptr;
    // Both values are filled in by one arg call, so a "%2" inside the title is not taken for a
    // placeholder.
    auto* window = new DumpWindow(QStringLiteral("%1 — %2").arg(title, QFileInfo(m_path).fileName()), m_window);
    window->show();
    QPointer<DumpWindow> target(window);
    // Runner and path are copied into the job, so a later setCurrentFile does not change a report
    // already queued.
    run([runner = m_runner, kind, path = m_path] { return dumpText(runner, kind, path); }, window,
        [target](const QString& text) {
            if (target)
                target->setText(text);
        });
    return window;
}

void DebugActions::showCustom(EngineDumps::Kind kind)
{
    if (m_path.isEmpty())
        return;
    QPointer<DebugActions> self(this);
    // There is no window to wait for the text, so this object is the owner and the text is dropped
    // once it is gone.
    run([runner = m_runner, kind, path = m_path] { return dumpText(runner, kind, path); }, this,
        [self](const QString& text) {
            if (self)
                emit self->customTextReady(text);
        });
}

// Needs no current file and bypasses m_runner: the list is requested directly, though still on the
// pool thread.
void DebugActions::showParameterList()
{
    auto* window = new DumpWindow(tr("MediaInfo Parameter List"), m_window);
    window->show();
    QPointer<DumpWindow> target(window);
    run([] { return EngineDumps::mediaInfoParameterList(); }, window,
        [target](const QString& text) {
            if (target)
                target->setText(text);
        });
}

void DebugActions::testExiv2()
{
    auto* dialog = new QFileDialog(m_window, tr("Exiv2 Listing of Another File"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    connect(dialog, &QFileDialog::fileSelected, this, [this](const QString& path) {
        const QString current = m_path;
        // showDump copies m_path into its job before it returns, so swapping the path for the
        // length of the call is enough. setCurrentFile would also switch the file actions on or
        // off, which must keep following the window's own file.
        m_path = path;
        showDump(EngineDumps::Kind::Exiv2, tr("Exiv2 Listing"));
        m_path = current;
    });
    dialog->open();
}
