/*
 * Chooses the picture for a file by asking the icon theme first and falling back to the SVGs built
 * into the program. iconForFile tries folder, then MIME type, then kind; the kind's icon comes
 * from iconForKind, which passes through themedIcon and so through the same fallback. Cover
 * decoding and the drawn busy placeholder stand apart from that path.
 */
#include "app/PlatformIcons.h"

#include <QApplication>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QPainter>
#include <QPixmap>
#include <QStyle>

// The shipped icons sit in a static library; Q_INIT_RESOURCE must run from the global namespace.
static void registerShippedIcons()
{
    Q_INIT_RESOURCE(icons);
}

namespace PlatformIcons {

QIcon themedIcon(const QString& name, const QString& shippedName)
{
    // The static's initialiser registers the resources once, on the first call; without it the
    // ":/icons" paths below would not be found.
    static const bool registered = (registerShippedIcons(), true);
    Q_UNUSED(registered);
    if (QIcon::hasThemeIcon(name))
        return QIcon::fromTheme(name);
    return QIcon(QStringLiteral(":/icons/%1.svg").arg(shippedName.isEmpty() ? name : shippedName));
}

QIcon iconForKind(FileKind kind)
{
    switch (kind) {
    case FileKind::Video:
        return themedIcon(QStringLiteral("video-x-generic"));
    case FileKind::Audio:
        return themedIcon(QStringLiteral("audio-x-generic"));
    case FileKind::Image:
        return themedIcon(QStringLiteral("image-x-generic"));
    case FileKind::Folder:
        return themedIcon(QStringLiteral("folder"));
    case FileKind::Failed:
        return themedIcon(QStringLiteral("dialog-error"));
    case FileKind::Unknown:
        break;
    }
    return themedIcon(QStringLiteral("unknown"));
}

FileKind kindOf(bool isVideo, bool isAudio, bool isImage)
{
    // The first true flag wins, so a video that also has sound (true, true, false) is Video, not
    // Audio.
    return isVideo ? FileKind::Video : isAudio ? FileKind::Audio : isImage ? FileKind::Image : FileKind::Unknown;
}

QIcon iconForFile(const QString& path, std::optional<FileKind> kind)
{
    static QMimeDatabase database;
    const QFileInfo info(path);
    if (info.isDir())
        return iconForKind(FileKind::Folder);
    const QMimeType type = database.mimeTypeForFile(info);
    // The exact icon is tried before the generic one: for text/plain, "text-plain" and then
    // "text-x-generic".
    for (const QString& name : {type.iconName(), type.genericIconName()})
        if (!name.isEmpty() && QIcon::hasThemeIcon(name))
            return QIcon::fromTheme(name);
    if (!kind) {
        // The part before the slash decides: "image/png" gives Image, "application/pdf" gives
        // Unknown.
        const QString media = type.name().section(QLatin1Char('/'), 0, 0);
        kind = media == QLatin1String("video")   ? FileKind::Video
               : media == QLatin1String("audio") ? FileKind::Audio
               : media == QLatin1String("image") ? FileKind::Image
                                                 : FileKind::Unknown;
    }
    return iconForKind(*kind);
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
        // Drawn once, on the first call, which needs a running QApplication for the palette and
        // pixmaps.
        QIcon result;
        for (const int side : {16, 32}) {
            QPixmap pixmap(side, side);
            pixmap.fill(Qt::transparent);
            QPainter painter(&pixmap);
            painter.setRenderHint(QPainter::Antialiasing);
            QPen pen(QApplication::palette().color(QPalette::Mid), side / 16.0, Qt::DashLine);
            painter.setPen(pen);
            // The inset keeps the whole stroke inside the pixmap: at side 32 the pen is 2 wide,
            // the inset 3, the rectangle 26 by 26 and the corner radius 4.
            const qreal inset = side / 16.0 * 1.5;
            painter.drawRoundedRect(QRectF(inset, inset, side - 2 * inset, side - 2 * inset), side / 8.0, side / 8.0);
            result.addPixmap(pixmap);
        }
        return result;
    }();
    return icon;
}

} // namespace PlatformIcons
