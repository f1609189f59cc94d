#pragma once

#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QtGlobal>

// Collects the messages logged while it lives, so tests can assert what the system log got.
class LogCapture {
public:
    LogCapture()
    {
        s_previous = qInstallMessageHandler(&LogCapture::handle);
        s_lines().clear();
    }
    ~LogCapture() { qInstallMessageHandler(s_previous); }
    QStringList lines() const
    {
        QMutexLocker lock(&s_mutex);
        return s_lines();
    }

private:
    static void handle(QtMsgType, const QMessageLogContext&, const QString& message)
    {
        QMutexLocker lock(&s_mutex);
        s_lines().append(message);
    }
    static QStringList& s_lines()
    {
        static QStringList lines;
        return lines;
    }
    static inline QtMessageHandler s_previous = nullptr;
    static inline QMutex s_mutex;
};
