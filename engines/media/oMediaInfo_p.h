#pragma once

// Internal to the media engine: the only place besides the .cpp files that sees the library.
// The library header uses size_t without including its definition.
#include <cstddef>

#include <MediaInfoDLL/MediaInfoDLL_Static.h>

#include "engines/media/oMediaInfo.h"

#include <QString>

#include <memory>

namespace mediainfo_detail {

static_assert(sizeof(wchar_t) == 4, "the library's wide characters are taken as UTF-32 code units");

// A process-wide library option; the answer is copied at once, the library reuses its buffer.
QString globalOption(const QString& option, const QString& value);
// The same for an option every later analysis relies on: it is remembered, and set again after
// anything that resets the library's parameter tables.
QString lastingOption(const QString& option, const QString& value);
// True for the options whose answer rebuilds the parameter tables ("Info_Parameters_CSV", ...).
bool rebuildsParameterTables(const QString& option);
// Such an option asked through the handle (or none), with the lasting options set again after.
QString optionRestoringTables(void* handle, const QString& option, const QString& value);

// MediaInfo_Open with whatever the library throws answered as a failure.
// `openedAs` receives the stand-in name given to the library, or nothing when the path itself was.
bool openHandle(void* handle, const QString& path, QString* openedAs = nullptr);

// Regular files only: the library would block forever on a FIFO and read devices without end.
bool isRegularFile(const QString& path);

// The set-up of oMediaInfo::setupLibrary, unless it has run: every way into the library passes
// here first, so a process that reads no media file never loads the library.
void ensureSetUp();

} // namespace mediainfo_detail
