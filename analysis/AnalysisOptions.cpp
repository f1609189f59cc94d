/*
 * Packs the options into one byte of flags followed by two strings, and unpacks them again. Both
 * directions rely on the same field order and the same stream version, so a change to one needs
 * the same change in the other.
 */
#include "analysis/AnalysisOptions.h"

#include <QDataStream>
#include <QIODevice>

namespace {

enum Flag : quint8 {
    SIUnits = 1,
    SlowThumbProcessing = 2,
    OtherTracksInGeneral = 4,
    FileHashes = 8,
    SkipExtAttributes = 16,
    // The sum of the bits above, 1 + 2 + 4 + 8 + 16. A new flag must be added here too, or decode
    // refuses it.
    AllFlags = 31,
};

} // namespace

QByteArray AnalysisOptions::encode() const
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_6_4);
    const quint8 flags = (useSIUnits ? SIUnits : 0) | (useSlowThumbProcessing ? SlowThumbProcessing : 0) |
                         (displayOtherTracksInGeneral ? OtherTracksInGeneral : 0) |
                         (computeFileHashes ? FileHashes : 0) | (skipExtAttributes ? SkipExtAttributes : 0);
    stream << flags << videoUtility << legacyTextEncoding;
    return bytes;
}

std::optional<AnalysisOptions> AnalysisOptions::decode(const QByteArray& bytes)
{
    QDataStream stream(bytes);
    stream.setVersion(QDataStream::Qt_6_4);
    quint8 flags = 0;
    AnalysisOptions options;
    stream >> flags >> options.videoUtility >> options.legacyTextEncoding;
    // Truncated input fails the status, surplus bytes leave the stream short of its end, and a bit
    // such as 32 lies outside AllFlags.
    if (stream.status() != QDataStream::Ok || !stream.atEnd() || (flags & ~AllFlags) != 0)
        return std::nullopt;
    options.useSIUnits = flags & SIUnits;
    options.useSlowThumbProcessing = flags & SlowThumbProcessing;
    options.displayOtherTracksInGeneral = flags & OtherTracksInGeneral;
    options.computeFileHashes = flags & FileHashes;
    options.skipExtAttributes = flags & SkipExtAttributes;
    return options;
}
