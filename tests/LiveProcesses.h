#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

// Live (not zombie) processes whose command line holds one of the parts and whose environment
// holds the mark, so that a test sees only the processes its own runs started, whatever else runs
// in parallel. Each entry is "PID command line".
inline QStringList liveMarkedProcesses(const QByteArray& mark, const QList<QByteArray>& commandParts)
{
    QStringList found;
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        QFile environ(QStringLiteral("/proc/%1/environ").arg(pid));
        if (!cmdline.open(QIODevice::ReadOnly) || !stat.open(QIODevice::ReadOnly) || !environ.open(QIODevice::ReadOnly))
            continue;
        const QByteArray command = cmdline.readAll();
        const QList<QByteArray> fields = stat.readAll().split(' ');
        const QList<QByteArray> variables = environ.readAll().split('\0');
        bool named = false;
        for (const QByteArray& part : commandParts)
            named = named || command.contains(part);
        if (named && variables.contains(mark) && fields.size() > 2 && fields[2] != "Z")
            found.append(pid + QLatin1Char(' ') + QString::fromLocal8Bit(command).replace(QChar(0), QLatin1Char(' ')));
    }
    return found;
}
