/*
 * Turns raw stream figures into the short texts of the summary lines. The number forms answer an
 * empty text for zero, a negative value or one that is not a number, so a caller can simply drop
 * that part. Nothing is kept between calls; bit rates and sampling rates share the digit grouping
 * helper.
 */
#include "analysis/SummaryLines.h"

#include <cmath>

namespace {

// Digits in groups of three separated by spaces, as the media engine prints them.
QString grouped(double value, int decimals)
{
    QString text = QString::number(value, 'f', decimals);
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    // Working from the right keeps the positions still to come valid after each insert: 8536 has
    // four digits, so one space goes in at 1 and gives "8 536".
    for (qsizetype at = (point < 0 ? text.size() : point) - 3; at > 0; at -= 3)
        text.insert(at, QLatin1Char(' '));
    return text;
}

} // namespace

StyledText SummaryLines::lineWithTitle(const QStringList& parts, const QString& title)
{
    StyledText line(parts.join(QStringLiteral(", ")));
    if (!title.isEmpty())
        line.append(QStringLiteral(" - ")).append(title, true);
    return line;
}

QString SummaryLines::streamName(const char* word, int index, int count)
{
    const QString name = QString::fromLatin1(word);
    return count == 1 ? name : QStringLiteral("%1 #%2").arg(name).arg(index + 1);
}

QString SummaryLines::channelsText(const QString& channels)
{
    if (channels == QLatin1String("2"))
        return QStringLiteral("Stereo");
    if (channels == QLatin1String("1"))
        return QStringLiteral("Mono");
    if (channels.isEmpty())
        return {};
    return QStringLiteral("%1 ch").arg(channels);
}

QString SummaryLines::bitRateText(double bps)
{
    // The negated test also refuses NaN, which a plain "bps <= 0" would let through.
    if (!(bps > 0))
        return {};
    // The limits are tested before rounding: 65536 is below 100000 and gives "65.5 kb/s", 1536000
    // gives "1 536 kb/s".
    if (bps < 10000)
        return grouped(std::round(bps), 0) + QStringLiteral(" b/s");
    if (bps < 100000)
        return grouped(bps / 1000, 1) + QStringLiteral(" kb/s");
    if (bps < 10000000)
        return grouped(std::round(bps / 1000), 0) + QStringLiteral(" kb/s");
    if (bps < 100000000)
        return grouped(bps / 1000000, 1) + QStringLiteral(" Mb/s");
    return grouped(std::round(bps / 1000000), 0) + QStringLiteral(" Mb/s");
}

QString SummaryLines::samplingRateText(double hertz)
{
    if (!(hertz > 0))
        return {};
    if (hertz < 10000)
        return grouped(std::round(hertz), 0) + QStringLiteral(" Hz");
    return grouped(hertz / 1000, 1) + QStringLiteral(" kHz");
}

QString SummaryLines::frameRateText(double framesPerSecond)
{
    if (!(framesPerSecond > 0))
        return {};
    return QStringLiteral("%1 fps").arg(QString::number(framesPerSecond, 'f', 3));
}
