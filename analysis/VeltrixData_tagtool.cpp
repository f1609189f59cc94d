#include "analysis/VeltrixData.h"

#include "engines/tagtool/ExifToolImageInfo.h"

#include <cmath>

namespace {

// ExifTool names its tags with all their group families ("File.File.Other..FileType"), so the
// file type is the FileType tag of the file's own group wherever its key puts the families.
const ExifToolEntry* fileType(const ExifToolData& d)
{
    if (const ExifToolEntry* exact = d.find(QStringLiteral("File.FileType")))
        return exact;
    for (const QString& key : d.exifKeys) {
        const ExifToolEntry* entry = d.find(key);
        if (entry && key.startsWith(QLatin1String("File.")) && key.endsWith(QLatin1String(".FileType")))
            return entry;
    }
    return nullptr;
}

}  // namespace

GeneralInfo VeltrixData::prepareExiftoolGeneral(const ExifToolImageInfo& info)
{
    const ExifToolData& d = info.data();
    GeneralInfo g;
    getFileInfo(g);
    g.imageSize = QString();
    g.bitrate = QString();
    const ExifToolEntry* type = fileType(d);
    g.format = type ? type->value : QString();
    const ExifToolEntry* duration = d.find(QStringLiteral("Duration"));
    g.duration = duration ? duration->value : QString();
    if (duration) {
        // Milliseconds that do not fit 64 bits (or are not a number) give no duration.
        const double milliseconds = std::trunc(duration->numValue.value_or(0.0) * 1000.0);
        const bool fits = milliseconds > -9.2e18 && milliseconds < 9.2e18;
        m_duration = fits ? static_cast<int64_t>(milliseconds) : 0;
    }
    return g;
}

ResultRecord VeltrixData::prepareExiftoolData(const ExifToolImageInfo& info, const GeneralInfo& general) const
{
    const ExifToolData& d = info.data();
    const QString file = QStringLiteral("File");
    QStringList order{file};
    QHash<QString, QList<SourceItem>> groups;
    groups[file] = prepareFileStream(general);
    for (const QString& key : d.exifKeys) {
        const ExifToolEntry* entry = d.find(key);
        if (!entry)
            continue;
        if (!groups.contains(entry->ifd))
            order.append(entry->ifd);
        groups[entry->ifd].append({key, entry->label, entry->value});
    }

    ResultRecord record;
    for (const QString& group : order)
        _appendSection(record, groups.value(group), group, group);
    return record;
}
