#pragma once

#include <QLoggingCategory>

// The system log: one line per event, messages quoted exactly, no levels of our own.
Q_DECLARE_LOGGING_CATEGORY(lcVeltrix)

// The engine libraries' own messages (warnings about the files they read), one category each, so
// that they reach the program's log rather than a terminal: "veltrix.engine.exiv2", ".mediainfo",
// ".heif", ".exiftool".
Q_DECLARE_LOGGING_CATEGORY(lcEngineExiv2)
Q_DECLARE_LOGGING_CATEGORY(lcEngineMediaInfo)
Q_DECLARE_LOGGING_CATEGORY(lcEngineHeif)
Q_DECLARE_LOGGING_CATEGORY(lcEngineExifTool)

#define VLOG(...) qCInfo(lcVeltrix).noquote() << QString::asprintf(__VA_ARGS__)
