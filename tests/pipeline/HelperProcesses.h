#pragma once

#include "../LiveProcesses.h"

#include "pipeline/analyzer/AnalyzerLauncher.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QThread>

#include <chrono>

// Every process this test program starts inherits a mark in its environment, so that the checks for
// left-over helpers, ExifTool children and watchdogs see only ours, not those of suites running
// beside this one.
inline QByteArray helperRunMark()
{
    return "VELTRIX_PIPELINE_TEST_RUN=" + QByteArray::number(QCoreApplication::applicationPid());
}

inline void markHelperRun()
{
    const QList<QByteArray> mark = helperRunMark().split('=');
    qputenv(mark[0].constData(), mark[1]);
}

// Live (not zombie) helpers, ExifTool children and watchdogs started by this test program; not the
// launcher it may run, which lives as long as the program.
inline QStringList liveHelperProcesses()
{
    QStringList found = liveMarkedProcesses(helperRunMark(), {"veltrix-analyzer", "libexec/tagrelay"});
    const QString launcher = QString::number(AnalyzerLauncher::processId()) + QLatin1Char(' ');
    found.removeIf([&launcher](const QString& entry) { return entry.startsWith(launcher); });
    return found;
}

// ExifTool ends on its watchdog's signal, which takes up to a tenth of a second.
inline bool noHelperProcessWithin(std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!liveHelperProcesses().isEmpty()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        QThread::msleep(20);
    }
    return true;
}
