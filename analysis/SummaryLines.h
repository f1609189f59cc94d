#pragma once

#include "core/StyledText.h"

#include <QString>
#include <QStringList>

// The pieces of the summary's stream lines, shared by the engines' assemblies so that a file reads
// alike whichever engine described it. The number forms are those the media engine prints.
namespace SummaryLines {

// The parts joined by ", ", then " - " and the title in the title face when there is one.
StyledText lineWithTitle(const QStringList& parts, const QString& title);
// "Video" for the only stream of its kind, "Video #2" for the second of several.
QString streamName(const char* word, int index, int count);
// "Mono", "Stereo" or "6 ch"; "" for an empty text.
QString channelsText(const QString& channels);
// "8 536 b/s", "65.5 kb/s", "129 kb/s", "1 536 kb/s", "12.5 Mb/s"; "" when not positive.
QString bitRateText(double bitsPerSecond);
// "8 000 Hz", "44.1 kHz"; "" when not positive.
QString samplingRateText(double hertz);
// "25.000 fps"; "" when not positive.
QString frameRateText(double framesPerSecond);

} // namespace SummaryLines
