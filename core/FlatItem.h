#pragma once

#include <QString>
#include <QVariant>

#include <memory>

// One parameter in flat form. Mutable while an analysis assembles it; read-only once the
// result is handed over. Not thread-safe.
class FlatItem {
public:
    // value is the raw value itself when it is a string, otherwise its textual form.
    static std::shared_ptr<FlatItem> itemWithKeyLabelRawValue(const QString& key, const QString& label,
                                                              const QVariant& rawValue);
    static std::shared_ptr<FlatItem> itemWithKeyStringValueLabelIsPrivateInfoSkipInExtendedSkipInExportSkipInComparison(
        const QString& key, const QString& value, const QString& label, bool isPrivateInfo, bool skipInExtended,
        bool skipInExport, bool skipInComparison);

    bool isPrivateInfo = false;
    bool skipInExtended = false;
    bool skipInExport = false;
    bool skipInComparison = false;
    QString key;
    QString label;
    QString value;
    QVariant rawValue;
};

using FlatItemPtr = std::shared_ptr<FlatItem>;
