/*
 * Maps each extraction kind to the engine that handles it and gathers the result in one Outcome.
 * The returned runner captures nothing, so it can be copied freely and keeps no state between
 * calls.
 */
#include "pipeline/FileExtraction.h"

#include "engines/image/oEXIV2.h"
#include "engines/media/oMediaInfo.h"
#include "engines/tagtool/ExifToolUtilities.h"

#include <QFileInfo>

FileExtraction::Runner FileExtraction::inProcessRunner()
{
    return [](Kind kind, const QString& file, const QString& folder) {
        Outcome outcome;
        switch (kind) {
        case Kind::Previews:
            // A failure half way still reports the previews written before it.
            outcome.readable = oEXIV2::savePreviewsOfFile(file, folder, &outcome.written) || !outcome.written.isEmpty();
            break;
        case Kind::Covers:
            outcome.readable = oMediaInfo::saveCoversOfFile(file, folder, &outcome.written);
            break;
        case Kind::Attachments:
            // The path is made absolute so that its meaning does not depend on the current folder
            // of whatever reads it.
            outcome.readable = ExifToolUtilities::saveEmbeddedFilesFromFile(QFileInfo(file).absoluteFilePath(), folder,
                                                                            &outcome.written);
            break;
        }
        return outcome;
    };
}
