#include "app/PlatformIcons.h"

#include <QApplication>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QPainter>
#include <QPixmap>
#include <QStyle>

namespace PlatformIcons {

QIcon iconForFile(const QString& path)
{
    static QMimeDatabase database;
    const QFileInfo info(path);
    if (info.isDir())
        return QIcon::fromTheme(QStringLiteral("folder"), QApplication::style()->standardIcon(QStyle::SP_DirIcon));
    const QMimeType type = database.mimeTypeForFile(info);
    QIcon icon = QIcon::fromTheme(type.iconName());
    if (icon.isNull())
        icon = QIcon::fromTheme(type.genericIconName());
    if (icon.isNull())
        icon = QApplication::style()->standardIcon(QStyle::SP_FileIcon);
    return icon;
}

QImage imageFromCoverData(const CoverData& cover)
{
    if (const auto* bytes = std::get_if<QByteArray>(&cover))
        return QImage::fromData(*bytes);
    if (const auto* image = std::get_if<QImage>(&cover))
        return *image;
    return {};
}

QIcon busyPlaceholder()
{
    // Drawn rather than loaded: the dashes take the palette's mid tone, so they suit dark themes.
    static const QIcon icon = [] {
        QIcon result;
        for (const int side : {16, 32}) {
            QPixmap pixmap(side, side);
            pixmap.fill(Qt::transparent);
            QPainter painter(&pixmap);
            painter.setRenderHint(QPainter::Antialiasing);
            QPen pen(QApplication::palette().color(QPalette::Mid), side / 16.0, Qt::DashLine);
            painter.setPen(pen);
            const qreal inset = side / 16.0 * 1.5;
            painter.drawRoundedRect(QRectF(inset, inset, side - 2 * inset, side - 2 * inset), side / 8.0, side / 8.0);
            result.addPixmap(pixmap);
        }
        return result;
    }();
    return icon;
}

} // namespace PlatformIcons
