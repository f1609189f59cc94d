#pragma once

#include "core/ResultRecord.h"

#include <QIcon>
#include <QImage>
#include <QString>

#include <optional>

// The pictures the window shows for a file: the platform's icon for its type (the icon theme, else
// the icon Veltrix ships for its kind), a result's cover, and the busy placeholder of the list.
// Main thread only (icons come from the theme); never fails: a missing picture is a null one.
namespace PlatformIcons {
enum class FileKind { Video, Audio, Image, Unknown, Folder, Failed };

// The icon theme's icon of that name when the theme has it, else the SVG Veltrix ships under
// shippedName (name when empty) in ":/icons", so that a bare X display without a theme shows
// pictures too.
QIcon themedIcon(const QString& name, const QString& shippedName = {});
// Distinct for every kind.
QIcon iconForKind(FileKind kind);
// The theme's icon for the file's MIME type; without one, the icon of its kind (the given one, else
// guessed from the MIME type).
QIcon iconForFile(const QString& path, std::optional<FileKind> kind = std::nullopt);
// The kind an analysis found.
FileKind kindOf(bool isVideo, bool isAudio, bool isImage);
// A byte buffer is decoded, a picture is taken as it is; null without a cover or when it does
// not decode.
QImage imageFromCoverData(const CoverData& cover);
// "icon-dashedbox": what a list row shows until its file is analysed.
QIcon busyPlaceholder();
} // namespace PlatformIcons
