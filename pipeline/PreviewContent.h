#pragma once

#include "analysis/VeltrixData.h"
#include "pipeline/VideoPicture.h"

#include <QImage>
#include <QString>

// What the preview panel shows for a file: the picture itself (images, HEIF and AVIF through
// libheif, orientation applied), else a picture the file carries (a media file's cover or
// thumbnail, a raw image's embedded preview), else a frame of a video (VideoPicture), else a
// summary in text.
struct PreviewContent {
    enum class Kind { Picture, EmbeddedPicture, Summary };

    Kind kind = Kind::Summary;
    QImage image; // Picture and EmbeddedPicture: at most maxPixels on its longer side
    QString text; // Summary: the kind, size and summary lines of the result

    // Reads and decodes the file, so it runs on a worker thread (any thread; stateless). data
    // may be null (not analysed yet, or failed): then the file is tried as a picture and
    // otherwise summarised as not analysed. Never fails: the summary is the last answer. Without
    // video options, a video without a cover shows its summary.
    static PreviewContent forFile(const QString& path, const VeltrixDataPtr& data, int maxPixels,
                                  const VideoPicture::Options* video = nullptr);
};
