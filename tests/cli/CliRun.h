#pragma once

// Running veltrix-cli as a user does, and finding what it left behind.

#include "../LiveProcesses.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include <gtest/gtest.h>

struct CliRun {
    int status = -1;
    QString out;
    QString err;
};

// Every process a test run starts carries this mark in its environment, so that the checks for
// left-over processes see only ours, not those of suites running beside this one.
inline const QByteArray kRunMark = "VELTRIX_CLI_TEST_RUN=" + QByteArray::number(QCoreApplication::applicationPid());

inline QProcessEnvironment markedEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QList<QByteArray> mark = kRunMark.split('=');
    env.insert(QString::fromLatin1(mark[0]), QString::fromLatin1(mark[1]));
    return env;
}

inline CliRun cli(const QStringList& arguments, const QString& workingDirectory = {},
                  const QProcessEnvironment& environment = markedEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    if (!workingDirectory.isEmpty())
        process.setWorkingDirectory(workingDirectory);
    process.start(QStringLiteral(VELTRIX_CLI), arguments);
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished(60000));
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

inline QString fixture(const char* name)
{
    return QStringLiteral(VELTRIX_FIXTURES_DIR "/media/") + QString::fromUtf8(name);
}

inline QString imageFixture(const char* name)
{
    return QStringLiteral(VELTRIX_FIXTURES_DIR "/image/") + QString::fromUtf8(name);
}

// Live (not zombie) helpers and processes of Tagrelay's bundle started by this test run.
inline QStringList liveBundleProcesses()
{
    return liveMarkedProcesses(kRunMark, {"libexec/tagrelay", "libexec/veltrix"});
}

inline bool noBundleProcessWithin(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (!liveBundleProcesses().isEmpty()) {
        if (timer.elapsed() > milliseconds)
            return false;
        QThread::msleep(20);
    }
    return true;
}
