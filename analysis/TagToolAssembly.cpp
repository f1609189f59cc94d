#include "analysis/TagToolAssembly.h"

#include "analysis/FileInfoAssembly.h"
#include "analysis/ImageAssembly.h"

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

GeneralInfo TagToolAssembly::prepareExiftoolGeneral(const QString& path, const AnalysisOptions& options,
                                                  const ExifToolImageInfo& info, AnalysisFindings& findings)
{
    const ExifToolData& d = info.data();
    GeneralInfo g;
    FileInfoAssembly::getFileInfo(path, options, g);
    g.imageSize = QString();
    g.bitrate = QString();
    const ExifToolEntry* type = fileType(d);
    g.format = type ? type->value : QString();
    const ExifToolEntry* duration = d.find(QStringLiteral("Duration"));
    g.duration = duration ? duration->value : QString();
    if (duration)
        findings.duration = static_cast<int64_t>(std::trunc(duration->numValue.value_or(0.0) * 1000.0));
    return g;
}

ResultRecord TagToolAssembly::prepareExiftoolData(const QString& path, const ExifToolImageInfo& info,
                                                 const GeneralInfo& general)
{
    const ExifToolData& d = info.data();
    const QString file = QStringLiteral("File");
    QStringList order{file};
    QHash<QString, QList<SourceItem>> groups;
    groups[file] = FileInfoAssembly::prepareFileStream(path, general);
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
        ImageAssembly::appendSection(record, groups.value(group), group, group);
    return record;
}
