/*
 * Finds a video's picture by the cheapest way first: the shared cache, then a recorded failure
 * that ends the search, and only then an engine run. The run's outcome, picture or failure, goes
 * back to the cache when the options allow it.
 */
#include "pipeline/VideoPicture.h"

#include "core/Log.h"
#include "pipeline/ThumbnailCache.h"

#include <QTemporaryDir>

namespace VideoPicture {

QImage pictureOf(const QString& path, const Options& options)
{
    if (QImage cached = ThumbnailCache::read(path); !cached.isNull())
        return cached;
    if (ThumbnailCache::hasFailure(path))
        return {};

    const QTemporaryDir folder;
    if (!folder.isValid())
        return {};
    const EngineCommand::Request request{EngineCommand::Kind::VideoFrame, path, folder.path()};
    const EngineCommand::Result result = options.runner ? options.runner(request) : EngineCommand::run(request);
    // Checked before any failure is recorded: an entry made for a stopped run would block later
    // attempts until the file's modification time changes.
    if (options.stop && options.stop->load())
        return {};

    QImage picture;
    // Loaded here in full, since the temporary folder is deleted on return.
    if (result.ok && !result.written.isEmpty())
        picture = QImage(result.written.constFirst());
    if (picture.isNull()) {
        VLOG("No picture of %s: %s", qUtf8Printable(path),
             qUtf8Printable(result.failureReason.isEmpty() ? QStringLiteral("unreadable") : result.failureReason));
        if (options.writeSharedCache)
            ThumbnailCache::writeFailure(path);
        return {};
    }
    if (options.writeSharedCache && !ThumbnailCache::write(path, picture))
        VLOG("The picture of %s could not be saved in %s", qUtf8Printable(path),
             qUtf8Printable(ThumbnailCache::root()));
    return picture;
}

} // namespace VideoPicture
