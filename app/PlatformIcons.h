#pragma once

#include "core/ResultRecord.h"

#include <QIcon>
#include <QImage>
#include <QString>

// The pictures the window shows for a file: the platform's icon for its type (the icon theme, else
// the style's generic file icon), a result's cover, and the busy placeholder of the list.
// Main thread only (icons come from the theme); never fails: a missing picture is a null one.
namespace PlatformIcons {
QIcon iconForFile(const QString& path);
// A byte buffer is decoded, a picture is taken as it is; null without a cover or when it does
// not decode.
QImage imageFromCoverData(const CoverData& cover);
// "icon-dashedbox": what a list row shows until its file is analysed.
QIcon busyPlaceholder();
} // namespace PlatformIcons
