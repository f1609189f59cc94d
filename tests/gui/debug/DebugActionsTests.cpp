// The Debug menu's commands: which report each asks for, off the main thread, shown in a text
// window (or handed to the custom tab), with the fallback text, and dropped when abandoned.

#include "app/debug/DebugActions.h"
#include "app/debug/DumpWindow.h"

#include "../PieceScreenshots.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QEventLoop>
#include <QMenu>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <mutex>

namespace {

using Kind = EngineDumps::Kind;

// One request as the fake runner received it. The runner adds these on its own thread, so the
// tests read them while holding the fixture's mutex.
struct Call {
    Kind kind;
    QString path;
    bool onMainThread;
};

class TheDebugActions : public testing::Test {
protected:
    void SetUp() override
    {
        // Stands in for the engines. It captures the fixture, so no report may still be running
        // once the fixture's members are destroyed; TearDown waits for that.
        const auto runner = [this](Kind kind, const QString& path) -> std::optional<QString> {
            {
                // The lock covers the append alone. Held any longer, a runner blocked at the gate
                // would also block a test that wants to look at the calls.
                std::lock_guard lock(mutex);
                calls.push_back({kind, path, QThread::currentThread() == qApp->thread()});
            }
            called.notify_all();
            if (gate)
                gate->wait();
            // A path with this ending plays the failed report: nullopt makes the command show its
            // fallback text.
            if (path.endsWith(QLatin1String("unreadable")))
                return std::nullopt;
            return QStringLiteral("report %1 of %2").arg(EngineDumps::name(kind), path);
        };
        debug = new DebugActions(&window, runner);
        debug->addTo(&menu);
    }
    void TearDown() override
    {
        // Workers finish first, since they use the mutex and the call list. Results queued for the
        // main thread are then delivered before the windows close.
        DebugActions::waitForReports();
        QCoreApplication::sendPostedEvents();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<DumpWindow*>(w))
                w->close();
        // Deferred deletions have to be requested by type here, because no event loop returns to
        // carry them out.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Returns a visible window that no earlier call returned, or null. Recording it in the seen
    // list lets a test keep old windows open and still pick out the new one.
    DumpWindow* openedWindow()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dump = qobject_cast<DumpWindow*>(w); dump && dump->isVisible() && !seen.contains(dump)) {
                seen.append(dump);
                return dump;
            }
        return nullptr;
    }
    // Runs the event loop until the window has its text; the timer only keeps a failure from hanging.
    static void waitForText(DumpWindow* dump)
    {
        QTimer guard;
        guard.setSingleShot(true);
        guard.start(60000);
        // Processing blocks until something happens, and the timer firing is itself an event.
        // After 60000 ms it wakes the loop, is no longer active, and the caller's text check
        // fails.
        while (dump->isWaiting() && guard.isActive())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }

    QWidget window;
    QMenu menu;
    DebugActions* debug = nullptr;
    std::mutex mutex;
    std::vector<Call> calls;
    std::condition_variable called;
    // Null lets reports run straight through. Otherwise the runner waits on it, so a test sets it
    // before triggering a command and keeps the future alive until the reports are done.
    std::shared_future<void>* gate = nullptr;
    QList<DumpWindow*> seen;
};

} // namespace

TEST_F(TheDebugActions, offerTheFileCommandsOnlyWhileAFileIsShown)
{
    QStringList enabled;
    for (QAction* a : menu.actions())
        if (!a->isSeparator() && a->isEnabled())
            enabled.append(a->objectName());
    // With no file set, just these two commands are usable; the list is compared in menu order.
    EXPECT_EQ(enabled, (QStringList{"copyLibParametersCSV", "testExiv2"}));
    debug->setCurrentFile(QStringLiteral("/media/a.mp4"));
    for (QAction* a : menu.actions())
        EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
    EXPECT_EQ(menu.actions().size(), 16) << "14 commands and 2 separators";
}

TEST_F(TheDebugActions, showEachReportOfTheCurrentFileComputedOffTheMainThread)
{
    // The fallback depends on the command: the ExifTool and Mp4 rows expect "<No output>", the
    // Exiv2 one "no output". The last row also supplies the text for the clipboard check below.
    const struct {
        const char* command;
        Kind kind;
        const char* file;
        const char* shown;
    } cases[] = {
        {"copyMediaInfoOutput", Kind::MediaInfoComplete, "/m/a.mkv", "report mediainfo-complete of /m/a.mkv"},
        {"copyMediaInfoTraceOutput", Kind::MediaInfoTrace, "/m/a.mkv", "report mediainfo-trace of /m/a.mkv"},
        {"copyExiv2Output", Kind::Exiv2, "/p/b.jpg", "report exiv2 of /p/b.jpg"},
        {"copyExiv2Structure", Kind::Exiv2Structure, "/p/b.jpg", "report exiv2-structure of /p/b.jpg"},
        {"copyExiv2Xmp", Kind::FormattedXmp, "/p/b.jpg", "report xmp-formatted of /p/b.jpg"},
        {"copyExiftoolOutput", Kind::ExifTool, "/p/unreadable", "<No output>"},
        {"mp4Metadata", Kind::Mp4, "/p/unreadable", "<No output>"},
        {"copyImageio", Kind::SystemImage, "/p/b.png", "report system-image of /p/b.png"},
        {"copyExiv2Output", Kind::Exiv2, "/p/unreadable", "no output"},
    };
    for (const auto& c : cases) {
        debug->setCurrentFile(QString::fromLatin1(c.file));
        debug->action(QString::fromLatin1(c.command))->trigger();
        DumpWindow* dump = openedWindow();
        ASSERT_TRUE(dump) << c.command;
        // The title ends with the bare file name, so "/m/a.mkv" must give "a.mkv".
        EXPECT_TRUE(dump->windowTitle().endsWith(QFileInfo(QString::fromLatin1(c.file)).fileName())) << c.command;
        waitForText(dump);
        EXPECT_EQ(dump->text(), QString::fromLatin1(c.shown)) << c.command;
        // The window already has its text, so the last recorded call belongs to this row. The lock
        // ends with the iteration, which lets the next row's runner append.
        std::lock_guard lock(mutex);
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.back().kind, c.kind) << c.command;
        EXPECT_EQ(calls.back().path, QString::fromLatin1(c.file)) << c.command;
        EXPECT_FALSE(calls.back().onMainThread) << c.command;
    }
    DumpWindow* last = seen.back();
    last->copyAll();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("no output"));
}

TEST_F(TheDebugActions, handTheCustomTabItsText)
{
    QStringList texts;
    QObject::connect(debug, &DebugActions::customTextReady, [&texts](const QString& text) { texts.append(text); });
    debug->setCurrentFile(QStringLiteral("/m/c.mp4"));
    for (const char* command :
         {"customWithMediaInfo", "customWithMediaInfoComplete", "customWithExiftool", "customWithRawXmp"})
        debug->action(QString::fromLatin1(command))->trigger();
    // No event loop runs here, so after the workers finish, results queued for the main thread
    // still need an explicit delivery before the texts are compared.
    DebugActions::waitForReports();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(texts, (QStringList{"report mediainfo of /m/c.mp4", "report mediainfo-complete of /m/c.mp4",
                                  "report exiftool of /m/c.mp4", "report xmp-formatted of /m/c.mp4"}));
    EXPECT_EQ(openedWindow(), nullptr) << "no window for the custom tab's commands";
}

TEST_F(TheDebugActions, skipOrDropTheReportsOfWindowsClosedMeanwhile)
{
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    gate = &released;
    debug->setCurrentFile(QStringLiteral("/m/slow.mkv"));
    debug->action(QStringLiteral("copyMediaInfoTraceOutput"))->trigger();
    DumpWindow* running = openedWindow();
    {
        // Waits until the first report has really started. The predicate also covers a runner that
        // notified before the wait began.
        std::unique_lock lock(mutex);
        called.wait(lock, [this] { return !calls.empty(); });
    }
    debug->action(QStringLiteral("copyExiv2Output"))->trigger();
    DumpWindow* queued = openedWindow();
    ASSERT_TRUE(running && queued);
    running->close();
    queued->close();
    // Carries out deletions that closing scheduled, while the first report is still held at the
    // gate and the second has not started.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The gate opens before the wait below, which would otherwise never end.
    release.set_value();
    DebugActions::waitForReports();
    QCoreApplication::sendPostedEvents();
    std::lock_guard lock(mutex);
    ASSERT_EQ(calls.size(), 1u) << "the report not started yet is skipped";
    EXPECT_EQ(calls.front().kind, Kind::MediaInfoTrace);
}

TEST_F(TheDebugActions, readTheMp4MetadataOfARealFileInAWindowThatFollowsThePalette)
{
    // The engines' own report, in this process.
    debug = new DebugActions(&window, {});
    debug->setCurrentFile(QStringLiteral(VELTRIX_FIXTURES_DIR "/media/video.mp4"));
    // The palette belongs to the whole application, so it is put back at the end for the tests
    // that follow.
    const QPalette original = QApplication::palette();
    for (const auto& [name, palette] : lightAndDarkPalettes()) {
        QApplication::setPalette(palette);
        debug->action(QStringLiteral("mp4Metadata"))->trigger();
        DumpWindow* dump = openedWindow();
        ASSERT_TRUE(dump);
        waitForText(dump);
        // The key's first byte, 0xA9, is expected percent-encoded, as %A9.
        EXPECT_TRUE(dump->text().contains(QStringLiteral("identifier=itsk/%A9nam"))) << dump->text().toStdString();
        EXPECT_TRUE(followsTheApplicationPalette(*dump)) << name;
        saveScreenshot(*dump, QStringLiteral("debug-mp4-%1").arg(QLatin1String(name)));
    }
    QApplication::setPalette(original);
}
