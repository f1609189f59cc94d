#pragma once

// Shared by the GUI suites: event-loop waits, a private settings file per test, and a folder of
// small fixture files to open.

#include "app/AppController.h"
#include "app/FilelistModel.h"
#include "app/FilelistTable.h"
#include "app/MainView.h"
#include "app/MainWindowController.h"
#include "pipeline/WindowWorker.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <ostream>

// Readable failures.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

// Runs the event loop until the condition holds; false when it did not within the time limit.
template <typename Condition> bool processEventsUntil(Condition condition, int timeoutMs = 20000)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Lets the queued work of the current turn run (deferred hand-overs, coalesced re-arranging).
inline void settle(int ms = 150)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

inline QString fixturePath(const QString& relative)
{
    return QDir(QStringLiteral(VELTRIX_FIXTURES_DIR)).filePath(relative);
}

// The pipeline's own analysis, except for the files a test holds back (until released) or fails
// (with a reason). Shared by the seams of every worker.
class ScriptedAnalysis {
public:
    AnalysisSeamFactory factory()
    {
        return [this] { return std::make_unique<Seam>(*this); };
    }
    void hold(const QString& fileName)
    {
        std::lock_guard lock(m_lock);
        m_held.insert(fileName);
    }
    void release(const QString& fileName)
    {
        std::lock_guard lock(m_lock);
        m_held.remove(fileName);
        m_changed.notify_all();
    }
    void failWith(const QString& fileName, const QString& reason)
    {
        std::lock_guard lock(m_lock);
        m_failures.insert(fileName, reason);
    }
    QStringList started() const
    {
        std::lock_guard lock(m_lock);
        return m_started;
    }
    void releaseAll()
    {
        std::lock_guard lock(m_lock);
        m_held.clear();
        m_changed.notify_all();
    }

private:
    class Seam : public AnalysisSeam {
    public:
        explicit Seam(ScriptedAnalysis& owner) : m_owner(owner) {}
        std::shared_ptr<const VeltrixData> analyse(const QString& path, const AnalysisOptions& options,
                                                   TagrelayStayOpenProcess* bridge) override
        {
            const QString name = QFileInfo(path).fileName();
            {
                std::unique_lock lock(m_owner.m_lock);
                m_owner.m_started.append(name);
                m_owner.m_changed.wait(lock, [&] { return !m_owner.m_held.contains(name); });
                m_reason = m_owner.m_failures.value(name);
                if (m_owner.m_failures.contains(name))
                    return nullptr;
            }
            return m_direct.analyse(path, options, bridge);
        }
        QString failureReason() const override { return m_reason; }

    private:
        ScriptedAnalysis& m_owner;
        DirectAnalysisSeam m_direct;
        QString m_reason;
    };

    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    QSet<QString> m_held;
    QHash<QString, QString> m_failures;
    QStringList m_started;
};

// A test's own application controller over a settings file in a temporary folder, and a folder
// with copies of the fixtures it names.
class GuiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_app = std::make_unique<AppController>(settingsFile());
        m_app->setAnalysisSeamFactory(m_scripted.factory());
    }
    void TearDown() override
    {
        m_scripted.releaseAll(); // held analyses go before the windows wait for them
        m_app.reset();
    }

    QString settingsFile() const { return m_dir.filePath(QStringLiteral("settings.ini")); }
    AppController& app() { return *m_app; }
    // A fresh controller over the same settings file, as the next launch would have.
    void relaunch()
    {
        m_app.reset();
        m_app = std::make_unique<AppController>(settingsFile());
        m_app->setAnalysisSeamFactory(m_scripted.factory());
    }

    // Copies fixtures (relative to the fixtures folder) into the folder "files", under their names.
    QString folderWith(const QStringList& fixtures)
    {
        const QString folder = m_dir.filePath(QStringLiteral("files"));
        QDir().mkpath(folder);
        for (const QString& fixture : fixtures)
            QFile::copy(fixturePath(fixture), QDir(folder).filePath(QFileInfo(fixture).fileName()));
        return folder;
    }
    QString writeFile(const QString& name, const QByteArray& content)
    {
        const QString path = m_dir.filePath(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(content);
        return path;
    }

    // Opens the locations in a new window and waits until its run is done.
    MainWindowController* openAndWait(const QStringList& paths)
    {
        QList<QUrl> urls;
        for (const QString& path : paths)
            urls.append(QUrl::fromLocalFile(path));
        MainWindowController* window = app().doWorkInNewWindow(urls);
        waitForRun(window);
        return window;
    }
    static bool waitForRun(MainWindowController* window)
    {
        return processEventsUntil(
            [window] { return !window->myView()->filelist().isEmpty() && window->worker().processingIsDone(); });
    }

    QTemporaryDir m_dir;
    ScriptedAnalysis m_scripted;
    std::unique_ptr<AppController> m_app;
};

// The list's names as shown, after the window's filter and order.
inline QStringList arrangedNames(MainWindowController* window)
{
    QStringList names;
    for (const FilelistItemPtr& item : window->myView()->arrangedModel()->arrangedItems())
        names.append(item->prefixedPath());
    return names;
}

// Selects the shown row of that name, as a click would.
inline void select(MainWindowController* window, const QString& name)
{
    const int row = static_cast<int>(arrangedNames(window).indexOf(name));
    ASSERT_GE(row, 0) << name.toStdString();
    window->filelistTable()->selectRow(row);
}
