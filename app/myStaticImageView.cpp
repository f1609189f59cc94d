/*
 * Paints one image centred in the widget, shrinking it when needed, and remembers whether it was
 * set as a cover.
 */
#include "app/myStaticImageView.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

myStaticImageView::myStaticImageView(QWidget* parent) : QWidget(parent) {}

void myStaticImageView::setImage(const QImage& image)
{
    m_image = image;
    m_isCoverFromFile = false;
    update();
}

void myStaticImageView::setCoverImage(const QImage& image)
{
    m_image = image;
    m_isCoverFromFile = true;
    update();
}

// Keeps the aspect ratio and never enlarges. A 400x200 image in a 200x200 view has factor max(2,
// 1) = 2, so it is drawn 200x100 at (0, 50).
QRectF myStaticImageView::drawnRect(const QSizeF& imageSize, const QSizeF& viewSize)
{
    QSizeF size = imageSize;
    if (size.width() > viewSize.width() || size.height() > viewSize.height()) {
        const qreal factor = std::max(imageSize.width() / viewSize.width(), imageSize.height() / viewSize.height());
        size = imageSize / factor;
    }
    return {(viewSize.width() - size.width()) / 2, (viewSize.height() - size.height()) / 2, size.width(),
            size.height()};
}

void myStaticImageView::paintEvent(QPaintEvent*)
{
    if (m_image.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Counts the image's device pixel ratio: 400 pixels at ratio 2 are laid out as 200.
    const QSizeF imageSize = m_image.deviceIndependentSize();
    painter.drawImage(drawnRect(imageSize, size()), m_image);
}
