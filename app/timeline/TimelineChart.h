#pragma once

#include "engines/timeline/StreamTimeline.h"

#include <QList>
#include <QWidget>

#include <memory>

class QPainter;

// Bytes per second of one file's streams as stacked bars, drawn with QPainter: each stream in a
// colour derived from the palette (video from the highlight colour, audio and the others turned
// away from it on the colour wheel), key frames of the video streams marked under the time axis,
// the bit rate on the left axis. The wheel zooms the time axis around the pointer, the horizontal
// scroll bar of the owner moves it (firstSecond); the tooltip tells the values of the second under
// the pointer. Where one pixel holds several seconds, each bar is the busiest of them.
//
// Ownership: shares the finished timeline it shows. Threads: main thread only.
class TimelineChart : public QWidget {
    Q_OBJECT
public:
    explicit TimelineChart(QWidget* parent = nullptr);

    void setTimeline(std::shared_ptr<const FileTimeline> timeline);
    const std::shared_ptr<const FileTimeline>& timeline() const { return m_timeline; }
    // The container indexes of the streams drawn; all streams with packets by default.
    void setShownStreams(const QList<int>& streams);
    const QList<int>& shownStreams() const { return m_shown; }
    // Text drawn in place of the chart while there is none ("Reading…", a failure).
    void setPlaceholder(const QString& text);

    int seconds() const; // the length of the time axis
    double pixelsPerSecond() const { return pixelsPerSecondOrFit(); }
    double fitPixelsPerSecond() const;
    void setPixelsPerSecond(double pixels, double anchorSecond = -1);
    double firstSecond() const { return m_firstSecond; }
    void setFirstSecond(double second);
    // Seconds the plot area shows at the current zoom.
    double visibleSeconds() const;
    void zoomIn() { setPixelsPerSecond(pixelsPerSecondOrFit() * 1.5); }
    void zoomOut() { setPixelsPerSecond(pixelsPerSecondOrFit() / 1.5); }
    void zoomToFit() { setPixelsPerSecond(fitPixelsPerSecond()); }

    // The colour of a stream as the chart draws it with the widget's palette.
    QColor colourOf(int stream) const;
    // The second under a point of the widget; -1 outside the plot.
    int secondAt(const QPoint& point) const;
    // The tooltip text for a second.
    QString describeSecond(int second) const;
    // Draws the chart into any painter (the screen, a picture, an SVG file) over the given size.
    void render(QPainter& painter, const QSize& size) const;

signals:
    void viewChanged(); // zoom or position moved

protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QRect plotRect(const QSize& size) const;
    double pixelsPerSecondOrFit() const;
    uint64_t stackedBytes(int second) const;
    uint64_t largestStack() const;
    void clampView();

    std::shared_ptr<const FileTimeline> m_timeline;
    QList<int> m_shown;
    QString m_placeholder;
    double m_pixelsPerSecond = 0; // 0: the whole time axis fits the width
    double m_firstSecond = 0;
    int m_hovered = -1;
};
