#pragma once

// Shared by the GUI suites: event-loop waits, a private settings file per test, and a folder of
// small fixture files to open.

#include "app/AppController.h"
#include "app/MainView.h"
#include "app/MainWindowController.h"
#include "pipeline/WindowWorker.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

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

// A test's own application controller over a settings file in a temporary folder, and a folder
// with copies of the fixtures it names.
class GuiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_app = std::make_unique<AppController>(settingsFile());
    }
    void TearDown() override { m_app.reset(); }

    QString settingsFile() const { return m_dir.filePath(QStringLiteral("settings.ini")); }
    AppController& app() { return *m_app; }
    // A fresh controller over the same settings file, as the next launch would have.
    void relaunch()
    {
        m_app.reset();
        m_app = std::make_unique<AppController>(settingsFile());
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
    std::unique_ptr<AppController> m_app;
};
