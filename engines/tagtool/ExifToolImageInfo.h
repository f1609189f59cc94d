#pragma once

#include "engines/tagtool/JsonValue.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class TagrelayStayOpenProcess;

// One tag as ExifTool described it, in the shape of the image engine's Exif entries.
struct ExifToolEntry {
    QString value; // the printed value; a list's elements joined by ", ", a number as ExifTool printed it
    QString label; // ExifTool's description of the tag
    QString ifd;   // the family-1 group; ExifTool's "File" group is named "Container"
    // Only on the "Duration" entry: the duration in seconds that ExifTool reported as a number,
    // taken from the last Duration tag that had one; absent when none had.
    std::optional<double> numValue;
    // The tag's value as a number: "val" when it is one, else ExifTool's numeric "num".
    std::optional<double> number;

    bool operator==(const ExifToolEntry&) const = default;
};

// The tags of one file. exifKeys lists entry keys in the order ExifTool printed the tags and may
// hold a key more than once ("Duration"); exifData then holds the later entry. Every key of
// exifKeys has an entry.
struct ExifToolData {
    QStringList exifKeys;
    QHash<QString, ExifToolEntry> exifData;

    // Null when the key has no entry.
    const ExifToolEntry* find(const QString& key) const
    {
        auto it = exifData.constFind(key);
        return it == exifData.constEnd() ? nullptr : &*it;
    }
    bool operator==(const ExifToolData&) const = default;
};

// The tag-tool reading of one file: one request through the worker's stay-open ExifTool, its
// JSON answer read in document order and flattened into ordered entries.
//
// Entry keys are the tag's group names of families 0, 1, 2 and 4 and its name, joined by "."
// ("QuickTime.Track1.Video..TrackDuration"); every tag named Duration has the key "Duration".
// Tags of ExifTool's own group and the file-system facts ("File.System") are left out.
//
// Ownership: the object owns its data, a plain value. The bridge is the worker's: it is only
// used during the call that takes it, never kept and never owned.
// Threads: runs on the worker thread that owns the bridge; the finished object may then be read
// from any thread.
// When the tags list an embedded picture (Picture, CoverArt, ThumbnailImage or PreviewImage, the
// first one printed), a second request through the same bridge fetches its bytes.
//
// Failures: nothing throws; the operations answer null. "No ExifTool process" is logged when the
// bridge is missing or its child has stopped; a JSON syntax error logs
// "json parser found error: <description>"; anything else (ExifTool reported an error, the
// answer is empty, incomplete or holds no file object) answers null silently.
class ExifToolImageInfo {
public:
    // The file's entries (possibly none), or null. The path goes to ExifTool made absolute.
    static std::unique_ptr<ExifToolImageInfo> initWithFilename(const QString& path, TagrelayStayOpenProcess* bridge);

    // The file's tags in printing order, each the tag's object ("desc", "val", ...) plus "key"
    // holding the full group-prefixed key; null when the request or its answer failed.
    static std::optional<std::vector<JsonValue>> imageInfo(const QString& path, TagrelayStayOpenProcess* bridge);

    // The reading of an answer, apart from the request: the tags of its first file object.
    static std::optional<std::vector<JsonValue>> _tagsFromAnswer(const QByteArray& answer);
    // The flattening of those tags into entries.
    static ExifToolData _dataFromTags(const std::vector<JsonValue>& tags);

    // The entry key of the first embedded picture; null when the tags list none.
    static std::optional<QString> _pictureKey(const ExifToolData& data);
    // The bytes of the tag under that entry key, asked through the bridge; null when ExifTool
    // gives none.
    static std::optional<QByteArray> pictureData(const QString& path, const QString& entryKey,
                                                 TagrelayStayOpenProcess* bridge);

    const ExifToolData& data() const { return _data; }
    // The first embedded picture's bytes, as the file holds them; null without one.
    const std::optional<QByteArray>& picture() const { return _picture; }

private:
    ExifToolImageInfo(ExifToolData data, std::optional<QByteArray> picture)
        : _data(std::move(data)), _picture(std::move(picture))
    {
    }

    ExifToolData _data;
    std::optional<QByteArray> _picture;
};
