/*
 * Reads an image's properties through QImageReader and shapes them for the result. The reader's
 * answers are first collected in named groups, then flattened into items keyed by group and
 * property. The summary step looks up the pixel size by those keys, and the tree step splits the
 * keys again at their first dot to rebuild the groups beside the file's own items. The keys are
 * thus the contract between the steps, and the flat items must be made first.
 */
#include "analysis/SystemImageAssembly.h"

#include "analysis/FileInfoAssembly.h"
#include "analysis/ImageAssembly.h"

#include "core/Log.h"

#include <QCollator>
#include <QImageReader>
#include <QVariantList>
#include <QVariantMap>

#include <algorithm>

namespace {

// The Exif orientation number of a reader's transformation.
int exifOrientation(QImageIOHandler::Transformations t)
{
    switch (t) {
    case QImageIOHandler::TransformationMirror:
        return 2;
    case QImageIOHandler::TransformationRotate180:
        return 3;
    case QImageIOHandler::TransformationFlip:
        return 4;
    case QImageIOHandler::TransformationFlipAndRotate90:
        return 5;
    case QImageIOHandler::TransformationRotate90:
        return 6;
    case QImageIOHandler::TransformationMirrorAndRotate90:
        return 7;
    case QImageIOHandler::TransformationRotate270:
        return 8;
    // An image without a transformation ends here: 1 is Exif's upright orientation.
    default:
        return 1;
    }
}

// An invalid format gives an empty text, on which the caller leaves the property out. Formats not
// listed as gray count as RGB.
QString colorModel(QImage::Format f)
{
    switch (f) {
    case QImage::Format_Invalid:
        return {};
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
    case QImage::Format_Grayscale8:
    case QImage::Format_Grayscale16:
    case QImage::Format_Alpha8:
        return QStringLiteral("Gray");
    default:
        return QStringLiteral("RGB");
    }
}

// A list becomes its elements joined by commas; a byte array is shown by its size only, not its
// content.
QString textOf(const QVariant& v)
{
    if (v.typeId() == QMetaType::QVariantList) {
        QStringList parts;
        for (const QVariant& e : v.toList())
            parts.append(e.toString());
        return parts.join(QStringLiteral(", "));
    }
    if (v.typeId() == QMetaType::QByteArray)
        return QString::asprintf("(Binary data, %ld bytes)", static_cast<long>(v.toByteArray().size()));
    return v.toString();
}

} // namespace

// A file whose reader gives no valid size is refused as well, because the width and height below
// are taken from it unchecked. The items come out group by group, "{Container}" first, sorted by
// name inside each group.
std::shared_ptr<FlatInfo> SystemImageAssembly::imageioInfoFromFile(const QString& path)
{
    QImageReader reader(path);
    reader.setAutoTransform(false);
    const QSize size = reader.size();
    if (!reader.canRead() || !size.isValid()) {
        VLOG("failed to load source: %i", static_cast<int>(reader.error()));
        return nullptr;
    }

    // The decoder's answers as named property groups: scalars in "{Container}", the format's
    // text chunks in a group of the format's name.
    QStringList groupOrder{QStringLiteral("{Container}")};
    QHash<QString, QVariantMap> groups;
    // This reference points into the hash, and adding another group can invalidate it, so the
    // container properties are all written before the text group is inserted.
    QVariantMap& container = groups[QStringLiteral("{Container}")];
    container.insert(QStringLiteral("PixelWidth"), size.width());
    container.insert(QStringLiteral("PixelHeight"), size.height());
    container.insert(QStringLiteral("Orientation"), exifOrientation(reader.transformation()));
    container.insert(QStringLiteral("FileFormat"), QString::fromLatin1(reader.format()));
    if (const QString model = colorModel(reader.imageFormat()); !model.isEmpty())
        container.insert(QStringLiteral("ColorModel"), model);
    // Readers answer 0 when the format has no notion of several images, so the count is listed
    // only from two upwards.
    if (reader.imageCount() > 1)
        container.insert(QStringLiteral("ImageCount"), reader.imageCount());
    const QStringList textKeys = reader.textKeys();
    if (!textKeys.isEmpty()) {
        const QString group = QStringLiteral("{%1}").arg(QString::fromLatin1(reader.format()).toUpper());
        groupOrder.append(group);
        for (const QString& key : textKeys)
            groups[group].insert(key, reader.text(key));
    }
    // The TIFF group is shown under the name Container below, where an Orientation text would
    // clash with the container's own Orientation key.
    if (groups.contains(QStringLiteral("{TIFF}")))
        groups[QStringLiteral("{TIFF}")].remove(QStringLiteral("Orientation"));

    QCollator numeric;
    numeric.setNumericMode(true);
    auto info = std::make_shared<FlatInfo>();
    for (const QString& group : groupOrder) {
        // Strips the braces: "{PNG}" becomes "PNG", and a text key Author gets the item key
        // "PNG.Author".
        QString display = group.mid(1, group.size() - 2);
        if (display == QLatin1String("TIFF"))
            display = QStringLiteral("Container");
        QStringList names = groups.value(group).keys();
        // Numeric order puts "Item2" before "Item10". Names the collator holds equal fall back to
        // plain comparison, which keeps the order the same on each run.
        std::sort(names.begin(), names.end(), [&](const QString& a, const QString& b) {
            const int c = numeric.compare(a, b);
            return c != 0 ? c < 0 : a < b;
        });
        for (const QString& name : names) {
            const QVariant raw = groups.value(group).value(name);
            // Only lists and byte arrays are turned into text. Other values keep their type, so
            // the pixel sizes stay numbers for the summary.
            const QVariant shown = raw.typeId() == QMetaType::QVariantList || raw.typeId() == QMetaType::QByteArray
                                       ? QVariant(textOf(raw))
                                       : raw;
            info->addItem(FlatItem::itemWithKeyLabelRawValue(QStringLiteral("%1.%2").arg(display, name), name, shown));
        }
    }
    return info;
}

// The file facts are filled in first, and the assignments after that call replace what it may have
// set for duration, bit rate and format.
GeneralInfo SystemImageAssembly::prepareImageioGeneral(const QString& path, const AnalysisOptions& options,
                                                       const FlatInfo& info)
{
    GeneralInfo g;
    FileInfoAssembly::getFileInfo(path, options, g);
    g.duration = QString();
    g.bitrate = QString();
    g.format = QStringLiteral("HEIC");
    const FlatItemPtr width = info.itemForKey(QStringLiteral("Container.PixelWidth"));
    const FlatItemPtr height = info.itemForKey(QStringLiteral("Container.PixelHeight"));
    // The size needs both items with valid values; otherwise the size and megapixel fields stay as
    // the file facts left them. A width of 4032 and a height of 3024 give "4032 x 3024".
    if (width && height && width->rawValue.isValid() && height->rawValue.isValid()) {
        const QString w = QString::number(width->rawValue.toLongLong());
        const QString h = QString::number(height->rawValue.toLongLong());
        g.imageSize = QStringLiteral("%1 x %2").arg(w, h);
        g.imageSizeMP = ImageAssembly::imageSizeMP(w, h);
    }
    return g;
}

// Rebuilds the groups from the flat keys. The hash has no order of its own, so a separate list
// records each group when it first appears, with File in front.
ResultRecord SystemImageAssembly::prepareImageioExtended(const FlatInfo& info, const FlatInfo& fileInfo,
                                                         const GeneralInfo&, AnalysisFindings& findings)
{
    QStringList order{QStringLiteral("File")};
    QHash<QString, QList<FlatItemPtr>> groups;
    groups[QStringLiteral("File")] = fileInfo.items();
    for (const QString& key : info.keys()) {
        // Only the first dot separates, so a property name may itself contain dots. A key without
        // a dot belongs to no group and is left out.
        const qsizetype dot = key.indexOf(QLatin1Char('.'));
        if (dot < 0)
            continue;
        const QString group = key.left(dot);
        if (!groups.contains(group))
            order.append(group);
        groups[group].append(info.itemForKey(key));
    }
    ExtTreeItemList trees;
    for (const QString& group : order) {
        ExtTreeItemList children;
        // Items marked to be skipped are filtered here, but their group still gets a tree, which
        // may then be empty.
        for (const FlatItemPtr& item : groups.value(group))
            if (item && !item->skipInExtended)
                children.append(ExtTreeItem::itemWithFlatItem(item));
        trees.append(ExtTreeItem::groupTreeWithKey(group, group, children, 0));
    }
    findings.treeData = trees;
    ResultRecord record;
    record.extended = trees;
    return record;
}
