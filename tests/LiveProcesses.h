#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

// The names the programs give the analyzer launcher and the helpers it forks, whose command lines
// are those of the program they were forked from.
inline const QList<QByteArray> kForkedHelperNames = {"veltrix-analyze", "veltrix-launch"};

// Live (not zombie) processes whose command line holds one of the parts, or whose name is one of
// the names, and whose environment holds the mark, so that a test sees only the processes its own
// runs started, whatever else runs in parallel. Each entry is "PID command line".
inline QStringList liveMarkedProcesses(const QByteArray& mark, const QList<QByteArray>& commandParts,
                                       const QList<QByteArray>& names = kForkedHelperNames)
{
    QStringList found;
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        QFile environ(QStringLiteral("/proc/%1/environ").arg(pid));
        if (!cmdline.open(QIODevice::ReadOnly) || !stat.open(QIODevice::ReadOnly) || !environ.open(QIODevice::ReadOnly))
            continue;
        const QByteArray command = cmdline.readAll();
        const QByteArray status = stat.readAll();
        const QByteArray name = status.mid(status.indexOf('(') + 1, status.lastIndexOf(')') - status.indexOf('(') - 1);
        const QList<QByteArray> fields = status.mid(status.lastIndexOf(')')).split(' ');
        const QList<QByteArray> variables = environ.readAll().split('\0');
        bool named = names.contains(name);
        for (const QByteArray& part : commandParts)
            named = named || command.contains(part);
        if (named && variables.contains(mark) && fields.size() > 1 && fields[1] != "Z")
            found.append(pid + QLatin1Char(' ') + QString::fromLocal8Bit(command).replace(QChar(0), QLatin1Char(' ')));
    }
    return found;
}
