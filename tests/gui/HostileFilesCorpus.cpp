// The window over the files that make the engine libraries misbehave, and a FIFO: every file ends
// analysed or failed with its reason, the event loop keeps turning, and nothing is left running.

#include "../LiveProcesses.h"
#include "GuiTestSupport.h"

#include <QElapsedTimer>
#include <QLabel>

#include <atomic>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kHostile = QStringLiteral(VELTRIX_CORPUS_DIR "/hostile");
const QString kCanNotProcess = QStringLiteral("Can not process the file");

// The longest time between two turns of a 20 ms timer on the event loop. Should the loop block,
// a watchdog opens the FIFO's write end after 10 s, which releases a reader waiting in it, and
// says so: the test then fails instead of hanging.
class LoopWatch {
public:
    explicit LoopWatch(const QString& fifo) : m_fifo(QFile::encodeName(fifo))
    {
        m_clock.start();
        m_lastTurn = m_clock.elapsed();
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = m_clock.elapsed();
            m_longest = std::max(m_longest, now - m_lastTurn.load());
            m_lastTurn = now;
        });
        m_timer.start(20);
        m_watchdog = std::thread([this] {
            while (!m_stop) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                if (m_clock.elapsed() - m_lastTurn.load() > 10000 && !m_blocked.exchange(true)) {
                    const int writer = ::open(m_fifo.constData(), O_WRONLY | O_NONBLOCK);
                    if (writer >= 0)
                        ::close(writer);
                }
            }
        });
    }
    ~LoopWatch()
    {
        m_stop = true;
        m_watchdog.join();
    }
    qint64 longestGapMs() const { return m_longest; }
    bool blocked() const { return m_blocked; }

private:
    QByteArray m_fifo;
    QTimer m_timer;
    QElapsedTimer m_clock;
    std::atomic<qint64> m_lastTurn{0};
    qint64 m_longest = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_blocked{false};
    std::thread m_watchdog;
};

QString label(MainWindowController* window, const char* name)
{
    return window->findChild<QLabel*>(QString::fromLatin1(name))->text();
}

// Live (not zombie) children of this process.
QStringList liveChildren()
{
    QStringList children;
    const QByteArray self = QByteArray::number(static_cast<qint64>(::getpid()));
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray status = stat.readAll();
        const QList<QByteArray> fields = status.mid(status.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields[1] == self && fields[0] != "Z")
            children.append(pid + QLatin1Char(' ') + QString::fromLatin1(status.left(status.lastIndexOf(')') + 1)));
    }
    return children;
}

class TheWindowOverHostileFiles : public GuiTest {
protected:
    void SetUp() override
    {
        if (!QFileInfo(kHostile).isDir())
            GTEST_SKIP() << "no corpus at " << kHostile.toStdString();
        // Every process the window starts carries the mark, so only ours are counted.
        qputenv("VELTRIX_GUI_CORPUS_RUN", QByteArray::number(static_cast<qint64>(::getpid())));
        GuiTest::SetUp();
    }
    static QStringList ourProcesses()
    {
        return liveMarkedProcesses("VELTRIX_GUI_CORPUS_RUN=" + QByteArray::number(static_cast<qint64>(::getpid())),
                                   {"veltrix-analyzer", "libexec/tagrelay", "exiftool"});
    }
};

} // namespace

TEST_F(TheWindowOverHostileFiles, analysesOrFailsEveryFileStaysResponsiveAndLeavesNothingRunning)
{
    const QString folder = m_dir.filePath(QStringLiteral("odd"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString fifo = QDir(folder).filePath(QStringLiteral("pipe.mp4"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_TRUE(QFile::copy(fixturePath(QStringLiteral("media/mono.wav")), QDir(folder).filePath("mono.wav")));
    const QStringList hostile = QDir(kHostile).entryList(QDir::Files);
    ASSERT_FALSE(hostile.isEmpty());

    for (const char* engine : {"mediainfo", "exiftool"}) {
        SCOPED_TRACE(engine);
        relaunch();
        app().setAnalysisSeamFactory({}); // the helpers, as the program has them
        app().settings().setValue(QStringLiteral("videoUtility"), QString::fromLatin1(engine));
        app().settings().setValue(QStringLiteral("analyzerTimeLimit"), 3.0);
        {
            LoopWatch watch(fifo);
            MainWindowController* window = app().doWorkInNewWindow(
                {QUrl::fromLocalFile(kHostile), QUrl::fromLocalFile(QDir(folder).filePath("pipe.mp4")),
                 QUrl::fromLocalFile(QDir(folder).filePath("mono.wav"))});
            ASSERT_TRUE(processEventsUntil(
                [window] { return !window->myView()->filelist().isEmpty() && window->worker().processingIsDone(); },
                120000));
            EXPECT_EQ(window->myView()->filelist().size(), hostile.size() + 2);

            for (const FilelistItemPtr& item : window->myView()->filelist()) {
                const QString name = QFileInfo(item->filename()).fileName();
                SCOPED_TRACE(name.toStdString());
                ASSERT_TRUE(item->isDone());
                select(window, item->prefixedPath());
                // Every pane meets the file, as a user going through the tabs would.
                for (const auto tab : {MainWindowController::ExtendedTab, MainWindowController::ComparisonTab,
                                       MainWindowController::SheetTab, MainWindowController::GeneralTab}) {
                    window->setCurrentTab(tab);
                    settle(50);
                }
                if (item->isFailed()) {
                    EXPECT_EQ(label(window, "labelGeneralFormat"), kCanNotProcess);
                    EXPECT_FALSE(label(window, "labelGeneralKind").isEmpty()) << "a failure shows its reason";
                } else {
                    EXPECT_NE(label(window, "labelGeneralFormat"), kCanNotProcess);
                    EXPECT_FALSE(label(window, "labelGeneralFormat").isEmpty());
                }
                if (name == QLatin1String("pipe.mp4")) {
                    EXPECT_TRUE(item->isFailed());
                    EXPECT_EQ(label(window, "labelGeneralKind"), "a named pipe (FIFO), not a regular file");
                }
                if (name == QLatin1String("mono.wav")) {
                    EXPECT_FALSE(item->isFailed()) << item->failureReason().toStdString();
                }
            }
            EXPECT_FALSE(watch.blocked()) << "the event loop stopped turning";
            // A behaviour check with a generous bound: the loop turns while engines misbehave.
            EXPECT_LT(watch.longestGapMs(), 5000);
        }
        m_scripted.releaseAll();
        m_app.reset();
        EXPECT_TRUE(processEventsUntil([] { return ourProcesses().isEmpty() && liveChildren().isEmpty(); }, 5000))
            << (ourProcesses() + liveChildren()).join(QLatin1Char('\n')).toStdString();
    }
}
