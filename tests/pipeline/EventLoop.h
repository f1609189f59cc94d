#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

// Runs the event loop until the condition holds; false when it did not within the time limit.
template <typename Condition> bool processEventsUntil(Condition condition, int timeoutMs = 10000)
{
    const QDeadlineTimer deadline(timeoutMs);
    QEventLoop loop;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        if (condition() || deadline.hasExpired())
            loop.quit();
    });
    QCoreApplication::processEvents();
    if (condition())
        return true;
    tick.start(1);
    loop.exec();
    return condition();
}

// Lets the notices already posted arrive.
inline void drainEvents()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}
