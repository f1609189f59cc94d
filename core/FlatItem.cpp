/*
 * Builds flat items from a key, a label and a value. One factory derives the display text from a
 * raw variant through describe, which calls itself for nested lists and maps; the other takes
 * finished text and uses it as the raw value too.
 */
#include "core/FlatItem.h"

#include <QDateTime>
#include <QStringList>
#include <QVariantMap>

namespace {

QString describe(const QVariant& v)
{
    if (!v.isValid())
        return QStringLiteral("(null)");
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toString(Qt::ISODate);
    // A list or a map reads as its elements; their type name tells a reader nothing.
    if (v.typeId() == QMetaType::QVariantList || v.typeId() == QMetaType::QStringList) {
        QStringList parts;
        for (const QVariant& element : v.toList())
            parts.append(describe(element));
        return parts.join(QStringLiteral(", "));
    }
    // toMap() sorts a hash by key, so the text does not depend on hash order. Nested values are
    // not bracketed: {a: [1, 2], b: 3} reads "a: 1, 2, b: 3".
    if (v.typeId() == QMetaType::QVariantMap || v.typeId() == QMetaType::QVariantHash) {
        QStringList parts;
        const QVariantMap map = v.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            parts.append(QStringLiteral("%1: %2").arg(it.key(), describe(it.value())));
        return parts.join(QStringLiteral(", "));
    }
    if (v.canConvert<QString>())
        return v.toString();
    // Last resort for a type without a text conversion: its type name stands in for the value.
    return QString::fromUtf8(v.typeName());
}

} // namespace

FlatItemPtr FlatItem::itemWithKeyLabelRawValue(const QString& key, const QString& label, const QVariant& rawValue)
{
    auto item = std::make_shared<FlatItem>();
    item->key = key;
    item->label = label;
    item->rawValue = rawValue;
    // The flags keep their false defaults here; a caller that needs one sets it on the returned
    // item.
    item->value = rawValue.typeId() == QMetaType::QString ? rawValue.toString() : describe(rawValue);
    return item;
}

FlatItemPtr FlatItem::itemWithKeyStringValueLabelIsPrivateInfoSkipInExtendedSkipInExportSkipInComparison(
    const QString& key, const QString& value, const QString& label, bool isPrivateInfo, bool skipInExtended,
    bool skipInExport, bool skipInComparison)
{
    auto item = std::make_shared<FlatItem>();
    item->key = key;
    item->label = label;
    item->value = value;
    item->rawValue = value;
    item->isPrivateInfo = isPrivateInfo;
    item->skipInExtended = skipInExtended;
    item->skipInExport = skipInExport;
    item->skipInComparison = skipInComparison;
    return item;
}
