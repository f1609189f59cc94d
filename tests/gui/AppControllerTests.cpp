// The application controller: where files handed over go, the tab of new windows, temporary
// folders, and the single-instance channel with the real veltrix program.

#include "GuiTestSupport.h"

#include "app/InstanceChannel.h"

#include <QProcess>
#include <QTabWidget>

namespace {

// Checks one AppController inside the test process, then the single-instance channel with
// separately started copies of the program. The in-process tests open windows, hand them files and
// wait with waitForRun before they read a list. The tests with child programs skip themselves when
// the binary is missing. There the runtime folder given to ProgramRun decides which instance a
// child can reach, and the test's event loop must keep turning while a child runs.
QString veltrixProgram()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../bin/veltrix"));
}

// A veltrix process that never outlives its test.
class ProgramRun {
public:
    ProgramRun(const QStringList& arguments, const QString& runtimeDir)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The child inherits the environment except for these two: it needs no display, and its
        // runtime folder is the one the test chose.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
        process.setProcessEnvironment(environment);
        process.start(veltrixProgram(), arguments);
    }
    ~ProgramRun()
    {
        if (process.state() == QProcess::NotRunning)
            return;
        // A polite request first, a kill after 5 seconds, and a second wait so that the child is
        // gone before process is destroyed.
        process.terminate();
        if (!process.waitForFinished(5000)) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
    bool finishedWhileEventsRun(int timeoutMs = 20000)
    {
        // Blocking in waitForFinished would stop this process's event loop, and the controller
        // under test could not serve the child.
        return processEventsUntil([this] { return process.state() == QProcess::NotRunning; }, timeoutMs);
    }

    QProcess process;
};

} // namespace

class TheAppController : public GuiTest {};

TEST_F(TheAppController, opensNewWindowsOnTheTabTheSettingsAsk)
{
    // With openTab 0 the window takes lastTab. Other values count tabs from one: 3 opens tab 2
    // whatever lastTab says, and 6, which is out of range, gives tab 0.
    const struct {
        int openTab;
        int lastTab;
        int expected;
    } cases[] = {{0, 1, 1}, {3, 1, 2}, {3, 0, 2}, {6, 1, 0}, {0, 0, 0}};
    for (const auto& c : cases) {
        app().settings().setValue("openTab", c.openTab);
        app().settings().setValue("lastTab", c.lastTab);
        MainWindowController* window = app().openEmptyWindow();
        EXPECT_EQ(window->currentTab(), c.expected) << c.openTab << " " << c.lastTab;
        window->close();
    }
    app().settings().setValue("openTab", 0);
    MainWindowController* window = app().openEmptyWindow();
    window->setCurrentTab(MainWindowController::ExtendedTab);
    window->close();
    EXPECT_EQ(app().settings().intValue("lastTab"), 1);
    EXPECT_TRUE(app().windows().isEmpty());
}

TEST_F(TheAppController, givesHandedOverFilesToAnEmptyKeyWindowElseToANewOne)
{
    const QString first = writeFile("one.txt", "1");
    const QString second = writeFile("two.txt", "2");
    MainWindowController* empty = app().openEmptyWindow();
    app().applicationOpenFiles({first});
    ASSERT_TRUE(waitForRun(empty));
    EXPECT_EQ(app().windows().size(), 1);
    EXPECT_EQ(empty->myView()->filelist().first()->filename(), first);

    // The first window now has a file, so it no longer counts as empty and the second file must
    // get a window of its own.
    app().applicationOpenFiles({second});
    ASSERT_EQ(app().windows().size(), 2);
    MainWindowController* added = app().windows().last();
    ASSERT_TRUE(waitForRun(added));
    EXPECT_EQ(added->myView()->filelist().first()->filename(), second);
    EXPECT_EQ(empty->myView()->filelist().size(), 1);

    // Nothing handed over: a window is brought forward, none is added.
    app().applicationOpenFiles({});
    EXPECT_EQ(app().windows().size(), 2);
}

TEST_F(TheAppController, deletesItsTemporaryFoldersAtExit)
{
    const QString folder = m_dir.filePath("extracted");
    QDir().mkpath(folder);
    const QString cover = writeFile("extracted/cover.png", "not really");
    const QString previews = QDir::temp().filePath("_Previews/abc");
    QDir().mkpath(previews);
    app().processTemporaryFilesInNewWindow({cover}, folder);
    // Only the extraction folder is recorded here, yet the exit must remove the whole _Previews
    // folder as well.
    EXPECT_EQ(app().tempFiles(), QStringList{folder});
    ASSERT_TRUE(waitForRun(app().windows().last()));
    app().applicationWillTerminate();
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_FALSE(QFileInfo::exists(QDir::temp().filePath("_Previews")));
}

TEST_F(TheAppController, receivesTheFilesOfASecondInvocation)
{
    if (!QFileInfo::exists(veltrixProgram()))
        GTEST_SKIP() << "veltrix is not built";
    ASSERT_TRUE(app().startInstanceChannel());
    const QString first = writeFile("a.txt", "a");
    const QString second = writeFile("b.txt", "b");
    // One plain path and one file URL: both must arrive as local paths, in argument order.
    ProgramRun run({first, QUrl::fromLocalFile(second).toString()}, qEnvironmentVariable("XDG_RUNTIME_DIR"));
    ASSERT_TRUE(run.finishedWhileEventsRun());
    EXPECT_EQ(run.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run.process.exitCode(), 0);
    ASSERT_TRUE(processEventsUntil([&] { return !app().windows().isEmpty(); }));
    MainWindowController* window = app().windows().last();
    ASSERT_TRUE(waitForRun(window));
    QStringList names;
    for (const FilelistItemPtr& item : window->myView()->filelist())
        names.append(item->filename());
    EXPECT_EQ(names, (QStringList{first, second}));
}

TEST_F(TheAppController, handsFilesFromOneRunningProgramToTheOther)
{
    if (!QFileInfo::exists(veltrixProgram()))
        GTEST_SKIP() << "veltrix is not built";
    const QString runtime = m_dir.filePath("runtime");
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ProgramRun running({}, runtime);
    // Without this wait the second program could start before the first one listens.
    ASSERT_TRUE(processEventsUntil([&] { return QFileInfo::exists(runtime + "/veltrix-instance"); }));

    const QString file = writeFile("c.txt", "c");
    // d.txt is never written but is handed over all the same, so the log must say 2.
    ProgramRun second({file, m_dir.filePath("d.txt")}, runtime);
    ASSERT_TRUE(second.finishedWhileEventsRun());
    EXPECT_EQ(second.process.exitCode(), 0);
    QByteArray log;
    EXPECT_TRUE(processEventsUntil([&] {
        // Each read empties the buffer, so the pieces are joined: the message may arrive split.
        log += running.process.readAllStandardError();
        return log.contains("Files handed over by another invocation: 2");
    })) << log.toStdString();
    EXPECT_EQ(running.process.state(), QProcess::Running);
}
