#include "engines/tagtool/ExifToolImageInfo.h"

#include "core/Log.h"
#include "core/NativePath.h"
#include "engines/tagtool/ExifToolUtilities.h"
#include "engines/tagtool/Json5ParserHandler.h"

#include <tagrelay/TagrelayStayOpenProcess.h>

#include <QFile>

#include <string>

namespace {

const QString kKey = QStringLiteral("key");
const QString kDuration = QStringLiteral("Duration");

// ExifTool prints "num" only when the printed value differs from the numeric one.
std::optional<double> numericValue(const JsonValue& tag, const JsonValue& val)
{
    if (const JsonValue* num = tag.find(QStringLiteral("num")); num && num->isNumber())
        return num->toDouble();
    if (val.isNumber())
        return val.toDouble();
    return std::nullopt;
}

// The value itself when it is a number, else ExifTool's raw number: "num" may be a table index
// where "val" is already the figure (an MPEG sample rate), or the figure behind a printed text.
std::optional<double> figure(const JsonValue& tag, const JsonValue& val)
{
    if (val.isNumber())
        return val.toDouble();
    if (const JsonValue* num = tag.find(QStringLiteral("num")); num && num->isNumber())
        return num->toDouble();
    return std::nullopt;
}

} // namespace

std::unique_ptr<ExifToolImageInfo> ExifToolImageInfo::initWithFilename(const QString& path,
                                                                       TagrelayStayOpenProcess* bridge)
{
    if (!bridge || !bridge->isRunning()) {
        VLOG("No ExifTool process");
        return nullptr;
    }
    auto tags = imageInfo(path, bridge);
    if (!tags)
        return nullptr;
    ExifToolData data = _dataFromTags(*tags);
    std::optional<QByteArray> picture;
    if (const std::optional<QString> key = _pictureKey(data))
        picture = pictureData(path, *key, bridge);
    return std::unique_ptr<ExifToolImageInfo>(new ExifToolImageInfo(std::move(data), std::move(picture)));
}

std::optional<QString> ExifToolImageInfo::_pictureKey(const ExifToolData& data)
{
    static const QStringList pictureTags = {QStringLiteral("Picture"), QStringLiteral("CoverArt"),
                                            QStringLiteral("ThumbnailImage"), QStringLiteral("PreviewImage")};
    for (const QString& key : data.exifKeys) {
        const QStringList parts = key.split(QLatin1Char('.'));
        if (parts.size() < 3 || !pictureTags.contains(parts.last()))
            continue;
        // Binary values print as a placeholder; anything else is text that only shares a name.
        const ExifToolEntry* entry = data.find(key);
        if (entry && (entry->value.startsWith(QLatin1String("(Binary data ")) ||
                      entry->value.startsWith(QLatin1String("base64:"))))
            return key;
    }
    return std::nullopt;
}

std::optional<QByteArray> ExifToolImageInfo::pictureData(const QString& path, const QString& entryKey,
                                                         TagrelayStayOpenProcess* bridge)
{
    const QStringList parts = entryKey.split(QLatin1Char('.'));
    if (!bridge || parts.size() < 3)
        return std::nullopt;
    // The family-1 group picks the instance the tags listed ("-ID3v2_3:Picture").
    const std::string tag = QStringLiteral("-%1:%2").arg(parts[1], parts.last()).toStdString();
    const PathStandIn standIn(path, PathStandIn::isAwkward(path));
    const auto answer = bridge->outputWithArguments({ExifToolUtilities::pathArgument(standIn.path()), "-b", tag});
    if (!answer || answer->empty())
        return std::nullopt;
    return QByteArray(reinterpret_cast<const char*>(answer->data()), qsizetype(answer->size()));
}

std::optional<std::vector<JsonValue>> ExifToolImageInfo::imageInfo(const QString& path, TagrelayStayOpenProcess* bridge)
{
    if (!bridge)
        return std::nullopt;
    // Long JSON form ("desc" and "val" per tag), every key prefixed with the groups of
    // families 0, 1, 2 and 4, tag ids included, duplicate tags kept.
    // ExifTool reads its arguments a line each: a name it cannot take is given a stand-in.
    const PathStandIn standIn(path, PathStandIn::isAwkward(path));
    const std::vector<std::string> arguments = {
        ExifToolUtilities::pathArgument(standIn.path()), "-json", "-l", "-G:0:1:2:4", "-D", "-a"};
    const auto answer = bridge->outputWithArguments(arguments);
    if (!answer || answer->empty())
        return std::nullopt;
    return _tagsFromAnswer(QByteArray(reinterpret_cast<const char*>(answer->data()), qsizetype(answer->size())));
}

std::optional<std::vector<JsonValue>> ExifToolImageInfo::_tagsFromAnswer(const QByteArray& answer)
{
    if (answer.isEmpty())
        return std::nullopt;
    Json5ParserHandler handler;
    if (!handler.parseData(answer))
        return std::nullopt;
    const JsonValue* root = handler.data();
    if (!root || !root->isArray() || root->items().empty())
        return std::nullopt;
    const JsonValue& file = root->items().front();

    std::vector<JsonValue> tags;
    for (const QString& key : handler.firstContainerKeysOrder()) {
        if (key == QLatin1String("SourceFile"))
            continue;
        const JsonValue* value = file.find(key);
        if (!value)
            continue;
        JsonValue tag = value->isObject() ? *value : JsonValue::object();
        tag.set(kKey, JsonValue::string(key));
        tags.push_back(std::move(tag));
    }
    return tags;
}

ExifToolData ExifToolImageInfo::_dataFromTags(const std::vector<JsonValue>& tags)
{
    ExifToolData data;
    std::optional<double> lastDurationSeconds;
    for (const JsonValue& tag : tags) {
        const JsonValue* key = tag.find(kKey);
        if (!key)
            continue;
        const QStringList parts = key->text().split(QLatin1Char(':'));
        if (parts.size() < 4)
            continue;
        const JsonValue* desc = tag.find(QStringLiteral("desc"));
        const JsonValue* val = tag.find(QStringLiteral("val"));
        if (!desc || !val)
            continue;
        // ExifTool's own information, its warnings included.
        if (parts[1] == QLatin1String("ExifTool"))
            continue;
        // File-system facts: the file information stream supplies them.
        if (parts[0] == QLatin1String("File") && parts[1] == QLatin1String("System"))
            continue;

        ExifToolEntry entry;
        entry.value = val->text();
        entry.label = desc->text();
        entry.number = figure(tag, *val);
        entry.ifd = parts[1] == QLatin1String("File") ? QStringLiteral("Container") : parts[1];

        QString entryKey = parts.join(QLatin1Char('.'));
        if (parts.last() == kDuration) {
            entryKey = kDuration;
            // Every Duration tag shares one entry and the last one printed wins; Matroska's
            // per-track Duration tags are texts printed after the segment's numeric one, so the
            // number is carried over rather than lost.
            if (auto seconds = numericValue(tag, *val))
                lastDurationSeconds = seconds;
            entry.numValue = lastDurationSeconds;
        }
        data.exifData.insert(entryKey, std::move(entry));
        data.exifKeys.append(entryKey);
    }
    return data;
}
