// The window's responsiveness figures, each printed as one "name value" line:
//   launch     process start to the first window on screen (run as its own process: --launch)
//   keystroke  a keystroke in the file-name filter with 10,000 and 100,000 files, until the list is
//              arranged
//   content    a content search over 10,000 and 100,000 results, until the list is arranged
//   block      the longest stretch the event loop is held while 10,000 results stream in (also
//              with the sheet shown, its rows appearing as the results arrive)
//   sheet      the sheet over 100,000 files: its memory per file, a sort, a column change (add,
//              move, remove) and the longest scroll step, each until drawn
//   walk       a dropped folder of 100,000 files: the longest event-loop block until the walk ends
//              and how soon the first file is listed
// Results come from analysing the fixtures once; the 10,000 items share them, so the figures
// measure the window and not the engines. With VELTRIX_BENCH_STACKS set, the window's thread
// prints its stack to standard error whenever a turn has lasted 40 ms, to find what held it.

#include "app/AppController.h"
#include "app/FilelistModel.h"
#include "app/MainView.h"
#include "app/MainWindowController.h"
#include "app/sheet/SheetController.h"
#include "pipeline/analyzer/AnalyzerLauncher.h"
#include "pipeline/analyzer/AnalyzerService.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <execinfo.h>
#include <fstream>
#include <functional>
#include <pthread.h>
#include <signal.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr int kItems = 10000;
constexpr int kSheetItems = 100000;

long residentKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return 0;
}

// Runs the event loop until the posted work and the drawing it causes are done.
double drawnMs(const QElapsedTimer& timer)
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    return timer.nsecsElapsed() / 1e6;
}

// Seconds since this process started (from the kernel's start time), 10 ms resolution.
double secondsSinceProcessStart()
{
    std::ifstream stat("/proc/self/stat");
    std::string field;
    for (int i = 0; i < 22 && stat >> field; ++i) {
    }
    const double start = std::stod(field) / double(sysconf(_SC_CLK_TCK));
    std::ifstream uptime("/proc/uptime");
    double now = 0;
    uptime >> now;
    return now - start;
}

void waitMs(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

QList<VeltrixDataPtr> fixtureResults(const QString& fixtures)
{
    QList<VeltrixDataPtr> results;
    QDirIterator it(fixtures, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.endsWith(".sh") || path.endsWith(".c"))
            continue;
        if (auto data = VeltrixData::dataAboutFileWithOptions(path, {}))
            results.append(data);
    }
    return results;
}

// Hands out the prepared results in turn, at once: the fastest analysis the window can meet.
class ReplaySeam : public AnalysisSeam {
public:
    explicit ReplaySeam(const QList<VeltrixDataPtr>& results) : m_results(results) {}
    std::shared_ptr<const VeltrixData> analyse(const QString& path, const AnalysisOptions&,
                                               TagrelayStayOpenProcess*) override
    {
        return m_results.at(qHash(path) % m_results.size());
    }

private:
    const QList<VeltrixDataPtr>& m_results;
};

QList<FilelistItemPtr> doneItems(const QList<VeltrixDataPtr>& results, int count = kItems)
{
    QList<FilelistItemPtr> items;
    for (int i = 0; i < count; ++i) {
        const VeltrixDataPtr& data = results.at(i % results.size());
        const QString name =
            QStringLiteral("shoot %1/clip %2.%3").arg(i / 100).arg(i).arg(QFileInfo(data->filename()).suffix());
        auto item = FilelistItem::itemWithFilenameAndPrefixedPath("/bench/" + name, name);
        item->setVeltrixData(data);
        item->setIsDone(true);
        items.append(item);
    }
    return items;
}

// The longest stretch between two turns of the event loop while it runs, and an optional check at
// every turn.
// Samples the window's thread while a turn lasts too long: a signal makes it print its own stack.
class StackSampler {
public:
    StackSampler() : m_enabled(qEnvironmentVariableIsSet("VELTRIX_BENCH_STACKS")), m_target(pthread_self())
    {
        if (!m_enabled)
            return;
        void* warm[4];
        backtrace(warm, 4); // loads the unwinder outside the handler
        struct sigaction action {};
        action.sa_handler = [](int) {
            void* frames[48];
            const int n = backtrace(frames, 48);
            backtrace_symbols_fd(frames, n, 2);
            (void)!write(2, "----\n", 5);
        };
        sigaction(SIGUSR2, &action, nullptr);
        m_turnNs = now();
        m_thread = std::thread([this] {
            while (!m_stop.load()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                const qint64 held = now() - m_turnNs.load();
                if (held > 40'000'000 && held - m_sampledAt.load() > 15'000'000) {
                    m_sampledAt = held;
                    std::fprintf(stderr, "held %.0f ms:\n", held / 1e6);
                    pthread_kill(m_target, SIGUSR2);
                }
            }
        });
    }
    ~StackSampler() { stop(); }
    void stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    void turned()
    {
        if (m_enabled) {
            m_turnNs = now();
            m_sampledAt = 0;
        }
    }

private:
    static qint64 now()
    {
        timespec t{};
        clock_gettime(CLOCK_MONOTONIC, &t);
        return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
    }
    bool m_enabled;
    pthread_t m_target;
    std::atomic<qint64> m_turnNs{0};
    std::atomic<qint64> m_sampledAt{0};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// With VELTRIX_BENCH_STACKS set, names every event delivery that takes 30 ms or more (the
// innermost one is the culprit): receiver class, object name, event type, a label's text length.
class TimedApplication : public QApplication {
public:
    TimedApplication(int& argc, char** argv)
        : QApplication(argc, argv), m_enabled(qEnvironmentVariableIsSet("VELTRIX_BENCH_STACKS"))
    {
    }
    bool notify(QObject* receiver, QEvent* event) override
    {
        if (!m_enabled)
            return QApplication::notify(receiver, event);
        QElapsedTimer timer;
        timer.start();
        const int type = event->type();
        const bool done = QApplication::notify(receiver, event);
        if (const qint64 ms = timer.elapsed(); ms >= 30) {
            QString detail;
            if (auto* label = qobject_cast<QLabel*>(receiver))
                detail = QStringLiteral(" label of %1 characters").arg(label->text().size());
            std::fprintf(stderr, "event %d to %s \"%s\"%s: %lld ms\n", type, receiver->metaObject()->className(),
                         qPrintable(receiver->objectName()), qPrintable(detail), static_cast<long long>(ms));
        }
        return done;
    }

private:
    bool m_enabled;
};

class LoopWatch {
public:
    explicit LoopWatch(std::function<void()> onTurn = {}) : m_onTurn(std::move(onTurn))
    {
        m_gap.start();
        m_gapCpu = threadCpuNs();
        QObject::connect(&m_tick, &QTimer::timeout, [this] {
            turn();
            if (m_onTurn)
                m_onTurn();
        });
        m_tick.start(0);
    }
    void turn()
    {
        m_sampler.turned();
        const qint64 cpu = threadCpuNs();
        m_longest = std::max(m_longest, m_gap.nsecsElapsed());
        m_longestCpu = std::max(m_longestCpu, cpu - m_gapCpu);
        m_gap.restart();
        m_gapCpu = cpu;
    }
    double longestMs()
    {
        m_tick.stop();
        m_sampler.stop();
        return m_longest / 1e6;
    }
    // The most processor time the window's thread spent in one turn: what a quiet machine would
    // show as the longest block, where a loaded one stretches turns by the waits for a core.
    double longestCpuMs() const { return m_longestCpu / 1e6; }

private:
    static qint64 threadCpuNs()
    {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
    }

    std::function<void()> m_onTurn;
    StackSampler m_sampler;
    QElapsedTimer m_gap;
    qint64 m_gapCpu = 0;
    QTimer m_tick;
    qint64 m_longest = 0;
    qint64 m_longestCpu = 0;
};

double typeInto(QLineEdit* field, const QString& text, bool pressReturn)
{
    QElapsedTimer timer;
    timer.start();
    field->setText(text);
    if (pressReturn) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(field, &press);
    }
    QCoreApplication::processEvents(); // the arranged list drawn
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    AnalyzerLauncher::startEarly(&AnalyzerService::run); // as the application does
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.filePath("config").toLocal8Bit());
    TimedApplication app(argc, argv);
    AppController::initialize();
    AppController controller(home.filePath("settings.ini"));
    const QStringList arguments = QCoreApplication::arguments();

    if (arguments.contains("--launch")) {
        MainWindowController* window = controller.openEmptyWindow();
        while (!window->windowHandle() || !window->windowHandle()->isExposed())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        std::printf("launch %.3f s\n", secondsSinceProcessStart());
        return 0;
    }
    const QString fixtures = arguments.size() > 1 && !arguments.at(1).startsWith(QLatin1String("--"))
                                 ? arguments.at(1)
                                 : QStringLiteral(VELTRIX_FIXTURES_DIR);
    const QList<VeltrixDataPtr> results = fixtureResults(fixtures);
    if (results.isEmpty()) {
        std::fprintf(stderr, "no fixtures analysed in %s\n", qPrintable(fixtures));
        return 1;
    }

    // --walk: the folder walk alone.
    const bool walkOnly = arguments.contains("--walk");
    for (const int count : {kItems, kSheetItems}) {
        if (walkOnly)
            break;
        MainWindowController* window = controller.openEmptyWindow();
        window->resize(1000, 700);
        window->myView()->filelistModel()->setItems(doneItems(results, count));
        waitMs(200);
        auto* nameField = window->findChild<QLineEdit*>("filenameSearchField");
        QList<double> keystrokes;
        for (const char* text : {"c", "cl", "cli", "clip", "clip ", "clip 1", "clip 12", "clip 1", "clip", ""})
            keystrokes.append(typeInto(nameField, QString::fromLatin1(text), false));
        std::sort(keystrokes.begin(), keystrokes.end());
        std::printf("keystroke %.1f ms (median %.1f ms, %d files)\n", keystrokes.last(),
                    keystrokes.at(keystrokes.size() / 2), count);
        const double content = typeInto(window->globalSearchField(), "AAC", true);
        std::printf("content %.1f ms (%d of %d arranged)\n", content, window->myView()->arrangedModel()->rowCount(),
                    count);
        window->close();
        waitMs(100);
    }

    if (!walkOnly) {
        MainWindowController* window = controller.openEmptyWindow();
        window->resize(1000, 700);
        window->myView()->filelistModel()->setItems(doneItems(results, kSheetItems));
        waitMs(300);
        const long before = residentKb();
        QElapsedTimer timer;
        timer.start();
        window->setCurrentTab(MainWindowController::SheetTab);
        const double shown = drawnMs(timer);
        SheetController* sheet = window->myView()->sheetController();
        QTableView* table = sheet->table();
        const long after = residentKb();
        std::printf("sheet memory %.0f bytes per file (%d rows, %d columns, shown in %.1f ms)\n",
                    (after - before) * 1024.0 / kSheetItems, sheet->model()->rowCount(), sheet->model()->columnCount(),
                    shown);

        QList<double> sorts;
        for (const SheetColumn& column : {SheetColumn{"File", "Size"}, SheetColumn{"Container", "Duration"},
                                          SheetColumn{"File", "Name"}, SheetColumn{"Video", "Width"}}) {
            const int position = sheet->model()->columnOf(column);
            if (position < 0)
                continue;
            for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
                timer.restart();
                table->sortByColumn(position, order);
                sorts.append(drawnMs(timer));
            }
        }
        std::sort(sorts.begin(), sorts.end());
        std::printf("sheet sort %.1f ms worst, %.1f ms median (%lld sorts of %d rows)\n", sorts.last(),
                    sorts.at(sorts.size() / 2), static_cast<long long>(sorts.size()), kSheetItems);

        QList<double> changes;
        timer.restart();
        sheet->addColumn(SheetColumn{"Audio", "Channel(s)"});
        changes.append(drawnMs(timer));
        timer.restart();
        sheet->moveColumn(sheet->model()->columnCount() - 1, 0);
        changes.append(drawnMs(timer));
        timer.restart();
        sheet->removeColumn(0);
        changes.append(drawnMs(timer));
        timer.restart();
        sheet->removeColumn(sheet->model()->sortColumn()); // the sort's own column: back to list order
        changes.append(drawnMs(timer));
        std::sort(changes.begin(), changes.end());
        std::printf("sheet column change %.1f ms worst (add, move, remove, remove the sorted one)\n", changes.last());

        QScrollBar* bar = table->verticalScrollBar();
        double longest = 0;
        for (int step = 0; step <= 200; ++step) {
            timer.restart();
            bar->setValue(step % 2 ? bar->value() + bar->pageStep() : int(qint64(bar->maximum()) * step / 200));
            longest = std::max(longest, drawnMs(timer));
        }
        std::printf("sheet scroll %.1f ms longest step (jumps and pages through %d rows)\n", longest, kSheetItems);

        timer.restart();
        sheet->setMarkDifferences(true);
        const double marked = drawnMs(timer);
        longest = 0;
        for (int step = 0; step <= 50; ++step) {
            timer.restart();
            bar->setValue(int(qint64(bar->maximum()) * step / 50));
            longest = std::max(longest, drawnMs(timer));
        }
        std::printf("sheet marking %.1f ms to first draw, then %.1f ms longest scroll step\n", marked, longest);
        window->close();
        waitMs(100);
    }

    for (const int variant : {0, 1, 2}) {
        if (walkOnly)
            break;
        const bool filtered = variant == 1;
        const bool sheetShown = variant == 2;
        QTemporaryDir files;
        for (int i = 0; i < kItems; ++i)
            QFile(files.filePath(QStringLiteral("f%1.bin").arg(i))).open(QIODevice::WriteOnly);
        controller.setAnalysisSeamFactory([&results] { return std::make_unique<ReplaySeam>(results); });
        controller.settings().setValue("MTMode", 256);
        MainWindowController* window = controller.openEmptyWindow();
        window->resize(1000, 700);
        waitMs(100);
        if (filtered)
            window->findChild<QLineEdit*>("filenameSearchField")->setText("1");
        if (sheetShown)
            window->setCurrentTab(MainWindowController::SheetTab);
        QElapsedTimer total;
        total.start();
        window->myView()->processFiles({QUrl::fromLocalFile(files.path())});
        LoopWatch watch;
        MainView* view = window->myView();
        while (view->isWalkingFolders() || !window->worker().processingIsDone() || view->filelist().size() != kItems)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::printf("block %.1f ms, %.1f ms processor time (%s, run of %d results in %.2f s)\n", watch.longestMs(),
                    watch.longestCpuMs(), sheetShown ? "sheet shown" : (filtered ? "name filter on" : "no filter"),
                    kItems, total.nsecsElapsed() / 1e9);
        window->close();
    }

    {
        // A dropped folder of 100,000 files (in 100 subfolders) walked while the results stream in:
        // the longest event-loop block from the drop until the walk has ended and the list stands
        // in its order, and how soon the first file is listed.
        QTemporaryDir files;
        for (int i = 0; i < kSheetItems; ++i) {
            const QString folder = files.filePath(QStringLiteral("d%1").arg(i % 100));
            if (i < 100)
                QDir().mkpath(folder);
            QFile(folder + QStringLiteral("/f%1.bin").arg(i)).open(QIODevice::WriteOnly);
        }
        controller.setAnalysisSeamFactory([&results] { return std::make_unique<ReplaySeam>(results); });
        MainWindowController* window = controller.openEmptyWindow();
        window->resize(1000, 700);
        waitMs(100);
        MainView* view = window->myView();
        QElapsedTimer total;
        total.start();
        qint64 firstListed = -1;
        LoopWatch watch([&] {
            if (firstListed < 0 && !view->filelist().isEmpty())
                firstListed = total.nsecsElapsed();
        });
        view->processFiles({QUrl::fromLocalFile(files.path())});
        watch.turn(); // the drop itself
        while (view->isWalkingFolders())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const double walked = total.nsecsElapsed() / 1e9;
        const double longest = watch.longestMs();
        std::printf("walk %.1f ms longest block (%.1f ms processor time), first file listed after %.0f ms, %lld "
                    "files listed in %.2f s\n",
                    longest, watch.longestCpuMs(), firstListed / 1e6, static_cast<long long>(view->filelist().size()),
                    walked);
        window->close();
        waitMs(100);
    }
    return 0;
}
