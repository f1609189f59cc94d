/*
 * Gives each logging category its single definition, under the name that logging rules match.
 */
#include "core/Log.h"

Q_LOGGING_CATEGORY(lcVeltrix, "veltrix")
Q_LOGGING_CATEGORY(lcEngineExiv2, "veltrix.engine.exiv2")
Q_LOGGING_CATEGORY(lcEngineMediaInfo, "veltrix.engine.mediainfo")
Q_LOGGING_CATEGORY(lcEngineHeif, "veltrix.engine.heif")
Q_LOGGING_CATEGORY(lcEngineExifTool, "veltrix.engine.exiftool")
