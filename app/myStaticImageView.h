#pragma once

#include <QImage>
#include <QWidget>

// Shows one picture (a cover, a preview or the file's icon) centred, at its natural size when it
// fits and scaled down to fit otherwise. Main thread only.
class myStaticImageView : public QWidget {
    Q_OBJECT
public:
    explicit myStaticImageView(QWidget* parent = nullptr);

    // setImage clears isCoverFromFile; setCoverImage sets it.
    void setImage(const QImage& image);
    void setCoverImage(const QImage& image);
    const QImage& image() const { return m_image; }
    bool isCoverFromFile() const { return m_isCoverFromFile; }

    // Where the picture is drawn within a view of the given size.
    static QRectF drawnRect(const QSizeF& imageSize, const QSizeF& viewSize);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_image;
    bool m_isCoverFromFile = false;
};
