#pragma once

#include <QLoggingCategory>

// The system log: one line per event, messages quoted exactly, no levels of our own.
Q_DECLARE_LOGGING_CATEGORY(lcVeltrix)

#define VLOG(...) qCInfo(lcVeltrix).noquote() << QString::asprintf(__VA_ARGS__)
