#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// How one file is analysed, each field named after the user setting it comes from. The defaults
// are those of an analysis made without settings (tests, benchmarks); the window and the command
// line build theirs from the settings.
struct AnalysisOptions {
    bool useSIUnits = true;                             // file sizes in decimal units, else base-2
    bool useSlowThumbProcessing = false;                // an image without a large preview is decoded for its cover
    bool displayOtherTracksInGeneral = false;           // the media summary also lists "Other" streams
    bool computeFileHashes = false;                     // the file information includes MD5 and SHA-1 digests
    bool skipExtAttributes = false;                     // the file information reads no extended attributes
    QString videoUtility = QStringLiteral("mediainfo"); // "exiftool" sends files that are no images to ExifTool
    // The encoding of image metadata text that is neither UTF-8 nor declared; empty: the image
    // engine's default.
    QString legacyTextEncoding;

    bool useExiftoolForVideo() const { return videoUtility == QLatin1String("exiftool"); }

    // The form in which the analyzer helper receives them; decode refuses anything else.
    QByteArray encode() const;
    static std::optional<AnalysisOptions> decode(const QByteArray& bytes);

    bool operator==(const AnalysisOptions&) const = default;
};
