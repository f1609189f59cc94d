#pragma once

#include "analysis/EngineCommand.h"

#include <QImage>
#include <QString>

#include <atomic>
#include <memory>

// The picture shown for a video that carries no cover: the shared thumbnail cache's when a fresh
// one is there (the file manager may have made it), else a frame decoded by the VideoFrame engine
// command, saved to the cache for the next reader.
//
//     VideoPicture::Options options{settings.get(SettingKeys::writeSharedThumbnails),
//                                   HelperCommandRunners::commandRunner(helperOptions), stop};
//     QImage picture = VideoPicture::pictureOf(path, options);
//
// The cache is written here, on the caller's side, not in the helper: when the decoder crashes or
// hangs on a hostile file only this side lives on to record the failure, so the file is not
// decoded again until it changes.
// Threads: blocks while the command runs, so call it from a worker thread.
// Failures: nothing throws; a file that gives no picture answers a null image.
namespace VideoPicture {

struct Options {
    bool writeSharedCache = true;
    EngineCommand::Runner runner; // runs the command; null: EngineCommand::run in this process
    // Set by the owner when the answer is no longer wanted: the runner may stop early, and then
    // nothing is written to the cache.
    std::shared_ptr<std::atomic<bool>> stop;
};

QImage pictureOf(const QString& path, const Options& options);

} // namespace VideoPicture
