#pragma once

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

// Live (not zombie) helpers, ExifTool children and watchdogs started by this test program.
inline QStringList liveHelperProcesses()
{
    QStringList found;
    const QByteArray mark = helperRunMark();
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        QFile environ(QStringLiteral("/proc/%1/environ").arg(pid));
        if (!cmdline.open(QIODevice::ReadOnly) || !stat.open(QIODevice::ReadOnly) || !environ.open(QIODevice::ReadOnly))
            continue;
        const QByteArray command = cmdline.readAll();
        const QList<QByteArray> fields = stat.readAll().split(' ');
        const QList<QByteArray> variables = environ.readAll().split('\0');
        if ((command.contains("veltrix-analyzer") || command.contains("libexec/tagrelay")) &&
            variables.contains(mark) && fields.size() > 2 && fields[2] != "Z")
            found.append(pid + QLatin1Char(' ') + QString::fromLocal8Bit(command).replace(QChar(0), QLatin1Char(' ')));
    }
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
