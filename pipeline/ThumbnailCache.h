#pragma once

#include <QImage>
#include <QString>

#include <optional>

// The desktop's shared thumbnail cache (freedesktop Thumbnail Managing Standard):
// $XDG_CACHE_HOME/thumbnails/<size>/<md5 of the file's URI>.png, each PNG naming the file
// (Thumb::URI) and its modification time (Thumb::MTime). Pictures a file manager made are read
// here, and the pictures Veltrix decodes are saved here for it.
//
//     if (QImage picture = ThumbnailCache::read(path); !picture.isNull()) ...
//     ThumbnailCache::write(path, frame);
//
// Threads: any thread; stateless (the environment is read at each call).
// Failures: nothing throws; a missing, stale or unreadable thumbnail reads as absent; a write that
// cannot complete leaves no partial file and answers false.
namespace ThumbnailCache {

enum class Size { Normal, Large, XLarge };
int pixelsOf(Size size);       // 128, 256, 512
QString folderName(Size size); // "normal", "large", "x-large"

// file:// URI of an absolute local path, escaped as GLib escapes it (spaces and non-ASCII bytes as
// %XX), so that the name matches what GNOME and KDE compute.
QString uriOf(const QString& path);
// $XDG_CACHE_HOME/thumbnails, else ~/.cache/thumbnails.
QString root();
// Where the thumbnail of path at size lives, and where a failure to make one is recorded.
QString thumbnailPath(const QString& path, Size size);
QString failurePath(const QString& path);

// The largest fresh thumbnail of path (URI matching, MTime equal to the file's); null if none.
QImage read(const QString& path);
// Whether a fresh failure entry says Veltrix could not make a picture of the file as it is now.
bool hasFailure(const QString& path);

// Saves picture at the sizes large and x-large (scaled down to fit, never up), each written to a
// temporary file beside it and renamed; folders made 0700, files 0600. False when none was saved.
bool write(const QString& path, const QImage& picture);
// Records that no picture could be made of the file as it is now.
bool writeFailure(const QString& path);

} // namespace ThumbnailCache
