#include "core/FlatItem.h"

#include <QDateTime>

namespace {

QString describe(const QVariant& v)
{
    if (!v.isValid())
        return QStringLiteral("(null)");
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toString(Qt::ISODate);
    if (v.canConvert<QString>())
        return v.toString();
    return QString::fromUtf8(v.typeName());
}

}  // namespace

FlatItemPtr FlatItem::itemWithKeyLabelRawValue(const QString& key, const QString& label, const QVariant& rawValue)
{
    auto item = std::make_shared<FlatItem>();
    item->key = key;
    item->label = label;
    item->rawValue = rawValue;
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
