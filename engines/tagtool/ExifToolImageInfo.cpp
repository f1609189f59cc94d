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
        // At least three parts, the last one a picture tag's name.
        const qsizetype lastDot = key.lastIndexOf(QLatin1Char('.'));
        if (lastDot <= key.indexOf(QLatin1Char('.')) || !pictureTags.contains(QStringView(key).mid(lastDot + 1)))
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
    // Read in place: the answer outlives its reading.
    return _tagsFromAnswer(
        QByteArray::fromRawData(reinterpret_cast<const char*>(answer->data()), qsizetype(answer->size())));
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
    const QStringList keys = handler.firstContainerKeysOrder();

    std::vector<JsonValue> tags;
    tags.reserve(size_t(keys.size()));
    const auto tagOf = [](const QString& key, JsonValue value) {
        JsonValue tag = value.isObject() ? std::move(value) : JsonValue::object();
        tag.set(kKey, JsonValue::string(key));
        return tag;
    };

    // ExifTool prints every key once, so the keys read are the file object's members in order:
    // the tags are then taken over as they stand.
    const JsonValue::Object& members = root->items().front().members();
    bool keysAreMembers = members.size() == size_t(keys.size());
    for (size_t i = 0; keysAreMembers && i < members.size(); ++i)
        keysAreMembers = members[i].first == keys[qsizetype(i)];
    if (keysAreMembers) {
        JsonValue::Object taken = handler.takeData()->takeItems().front().takeMembers();
        for (auto& [key, value] : taken) {
            if (key != QLatin1String("SourceFile"))
                tags.push_back(tagOf(key, std::move(value)));
        }
        return tags;
    }

    // A repeated key holds its last value, listed once for each time it was printed.
    const JsonValue& file = root->items().front();
    for (const QString& key : keys) {
        if (key == QLatin1String("SourceFile"))
            continue;
        if (const JsonValue* value = file.find(key))
            tags.push_back(tagOf(key, *value));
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
        // The parts between ":" are the groups of families 0, 1, 2 and 4, then the tag's name.
        const QString keyText = key->text();
        const qsizetype firstColon = keyText.indexOf(QLatin1Char(':'));
        const qsizetype secondColon = firstColon < 0 ? -1 : keyText.indexOf(QLatin1Char(':'), firstColon + 1);
        if (secondColon < 0 || keyText.indexOf(QLatin1Char(':'), secondColon + 1) < 0)
            continue;
        const QStringView family0 = QStringView(keyText).left(firstColon);
        const QStringView family1 = QStringView(keyText).mid(firstColon + 1, secondColon - firstColon - 1);
        const JsonValue* desc = tag.find(QStringLiteral("desc"));
        const JsonValue* val = tag.find(QStringLiteral("val"));
        if (!desc || !val)
            continue;
        // ExifTool's own information, its warnings included.
        if (family1 == QLatin1String("ExifTool"))
            continue;
        // File-system facts: the file information stream supplies them.
        if (family0 == QLatin1String("File") && family1 == QLatin1String("System"))
            continue;

        ExifToolEntry entry;
        entry.value = val->text();
        entry.label = desc->text();
        entry.number = figure(tag, *val);
        entry.ifd = family1 == QLatin1String("File") ? QStringLiteral("Container") : family1.toString();

        QString entryKey;
        if (QStringView(keyText).mid(keyText.lastIndexOf(QLatin1Char(':')) + 1) != kDuration) {
            entryKey = keyText;
            entryKey.replace(QLatin1Char(':'), QLatin1Char('.'));
        } else {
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
