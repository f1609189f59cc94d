/*
 * Draws per-second byte counts of a file's streams as stacked bars and turns mouse input into
 * zoom, scroll and hover state. The view is two numbers, pixels per second and the first second
 * shown; setPixelsPerSecond and setFirstSecond change them, clampView keeps them inside the file,
 * and viewChanged tells the owner. plotRect is the one source of geometry, so painting, hit
 * testing and zooming agree on where a second lies. Stream indexes in m_shown are used directly as
 * positions in the timeline's stream list, so the two must match. render works for a size passed
 * in, while paintEvent adds the hover band on top for the screen.
 */
#include "app/timeline/TimelineChart.h"

#include <QEvent>
#include <QHelpEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// Upper zoom limit in setPixelsPerSecond, unless eight times the fitted zoom is larger, as it is
// for short files.
constexpr double kMostPixelsPerSecond = 96;
// plotRect reserves this strip under the axis, and both the clip in render and the hit test in
// secondAt extend over it.
constexpr int kKeyMarkHeight = 7;

// One decimal is kept below ten units and dropped from there on: 2,500,000 gives "2.5 Mb/s" and
// 25,000,000 gives "25 Mb/s", with the locale's separators.
QString bitRateText(double bitsPerSecond)
{
    const QLocale locale;
    if (bitsPerSecond >= 1e6)
        return TimelineChart::tr("%1 Mb/s").arg(
            locale.toString(bitsPerSecond / 1e6, 'f', bitsPerSecond >= 1e7 ? 0 : 1));
    if (bitsPerSecond >= 1e3)
        return TimelineChart::tr("%1 kb/s").arg(
            locale.toString(bitsPerSecond / 1e3, 'f', bitsPerSecond >= 1e4 ? 0 : 1));
    return TimelineChart::tr("%1 b/s").arg(locale.toString(bitsPerSecond, 'f', 0));
}

// Hours appear only from 3600 on: 65 gives "1:05" and 3725 gives "1:02:05".
QString clockText(int second)
{
    if (second >= 3600)
        return QStringLiteral("%1:%2:%3")
            .arg(second / 3600)
            .arg(second / 60 % 60, 2, 10, QLatin1Char('0'))
            .arg(second % 60, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2").arg(second / 60).arg(second % 60, 2, 10, QLatin1Char('0'));
}

// A step of 1, 2 or 5 times a power of ten that cuts the range into about `parts`.
double niceStep(double range, int parts)
{
    // The logarithm below needs a positive number.
    if (range <= 0)
        return 1;
    // For a range of 7,300,000 in 5 parts, raw is 1,460,000 and power 1,000,000; factor 1 is too
    // small, so the step becomes 2,000,000.
    const double raw = range / parts;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double factor : {1.0, 2.0, 5.0, 10.0})
        if (factor * power >= raw)
            return factor * power;
    // Reached only if rounding leaves even ten times the power just below raw.
    return 10 * power;
}

QString kindText(TimelineStream::Kind kind)
{
    switch (kind) {
    case TimelineStream::Kind::Video:
        return TimelineChart::tr("video");
    case TimelineStream::Kind::Audio:
        return TimelineChart::tr("audio");
    case TimelineStream::Kind::Subtitle:
        return TimelineChart::tr("subtitles");
    case TimelineStream::Kind::Data:
        return TimelineChart::tr("data");
    case TimelineStream::Kind::Other:
        break;
    }
    return TimelineChart::tr("other");
}

} // namespace

TimelineChart::TimelineChart(QWidget* parent) : QWidget(parent)
{
    setMouseTracking(true);
    setMinimumHeight(120);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setFocusPolicy(Qt::WheelFocus);
}

// Starts afresh with each timeline: streams with packets are selected and zoom, position and hover
// are reset, since the old values belong to another duration. Null is accepted and leaves render
// with its placeholder.
void TimelineChart::setTimeline(std::shared_ptr<const FileTimeline> timeline)
{
    m_timeline = std::move(timeline);
    m_shown.clear();
    if (m_timeline)
        for (const TimelineStream& s : m_timeline->streams)
            if (s.packets > 0)
                m_shown.append(s.index);
    m_pixelsPerSecond = 0;
    m_firstSecond = 0;
    m_hovered = -1;
    update();
    emit viewChanged();
}

// Needs no viewChanged, because the time axis covers the longest stream whether it is drawn or
// not. The indexes must be valid for the current timeline, as the drawing code does not check
// them.
void TimelineChart::setShownStreams(const QList<int>& streams)
{
    m_shown = streams;
    update();
}

void TimelineChart::setPlaceholder(const QString& text)
{
    m_placeholder = text;
    update();
}

// Each bucket is one second, so the longest bucket list gives the duration; zero without a
// timeline.
int TimelineChart::seconds() const
{
    qsizetype longest = 0;
    if (m_timeline)
        for (const TimelineStream& s : m_timeline->streams)
            longest = std::max(longest, s.buckets.size());
    return static_cast<int>(longest);
}

// The left margin is measured from a wide bit-rate label and the bottom one from the font, so both
// follow font changes. Width and height are at least 1, which keeps the divisions by them valid in
// a tiny widget.
QRect TimelineChart::plotRect(const QSize& size) const
{
    const QFontMetrics metrics(font());
    const int left = metrics.horizontalAdvance(bitRateText(888.8e6)) + 10;
    const int bottom = kKeyMarkHeight + metrics.height() + 6;
    return QRect(left, metrics.height() / 2 + 4, std::max(1, size.width() - left - 10),
                 std::max(1, size.height() - bottom - metrics.height() / 2 - 4));
}

// A plot 600 pixels wide and a file of 300 seconds give 2; an empty timeline counts as one second
// to avoid dividing by zero.
double TimelineChart::fitPixelsPerSecond() const
{
    return static_cast<double>(plotRect(size()).width()) / std::max(1, seconds());
}

double TimelineChart::visibleSeconds() const
{
    return plotRect(size()).width() / pixelsPerSecondOrFit();
}

double TimelineChart::pixelsPerSecondOrFit() const
{
    return m_pixelsPerSecond > 0 ? m_pixelsPerSecond : fitPixelsPerSecond();
}

// Zooms around anchorSecond, or around the middle of the view when it is negative. Example: 600
// pixels, 300 seconds, fitted at 2 pixels per second. Zooming to 4 around second 100 takes its
// offset, 200 pixels, and makes the first second 100 - 200 / 4 = 50, so second 100 is still 200
// pixels in.
void TimelineChart::setPixelsPerSecond(double pixels, double anchorSecond)
{
    const double before = pixelsPerSecondOrFit();
    const double fit = fitPixelsPerSecond();
    // From the whole duration down to a few seconds across the plot, however short the file.
    const double after = std::clamp(pixels, fit, std::max(fit * 8, kMostPixelsPerSecond));
    if (anchorSecond < 0)
        anchorSecond = m_firstSecond + visibleSeconds() / 2;
    // The anchor stays under the same pixel.
    const double offset = (anchorSecond - m_firstSecond) * before;
    // Zero rather than the fitted value is stored, so that the view goes on fitting after a
    // resize. It must be set before the next line, which reads the new zoom through
    // pixelsPerSecondOrFit.
    m_pixelsPerSecond = after <= fit ? 0 : after;
    m_firstSecond = anchorSecond - offset / pixelsPerSecondOrFit();
    // Near either end of the file this may move the anchor, as no empty time is shown beyond the
    // ends.
    clampView();
    update();
    emit viewChanged();
}

void TimelineChart::setFirstSecond(double second)
{
    m_firstSecond = second;
    clampView();
    update();
    emit viewChanged();
}

void TimelineChart::clampView()
{
    // When everything fits, the upper bound could drop below zero; std::clamp needs it no lower
    // than the first.
    m_firstSecond = std::clamp(m_firstSecond, 0.0, std::max(0.0, seconds() - visibleSeconds()));
}

// The kind picks a turn of the highlight's hue, and the rank among streams of that kind varies hue
// and lightness. All streams count for the rank, not only the shown ones, so a stream keeps its
// colour when others are hidden.
QColor TimelineChart::colourOf(int stream) const
{
    if (!m_timeline || stream < 0 || stream >= m_timeline->streams.size())
        return palette().color(QPalette::Highlight).toRgb();
    const TimelineStream::Kind kind = m_timeline->streams[stream].kind;
    int rank = 0; // earlier streams of the same kind
    for (int i = 0; i < stream; ++i)
        rank += m_timeline->streams[i].kind == kind ? 1 : 0;
    const QColor highlight = palette().color(QPalette::Highlight).toHsl();
    // Grey has no hue and Qt reports -1 for it, so a fixed hue stands in.
    const int hue = highlight.hslHue() < 0 ? 210 : highlight.hslHue();
    const int turn = kind == TimelineStream::Kind::Video      ? 0
                     : kind == TimelineStream::Kind::Audio    ? 150
                     : kind == TimelineStream::Kind::Subtitle ? 60
                                                              : 270;
    // Enough colour to tell the kinds apart on a grey highlight, and the shade of the base.
    const bool darkBase = palette().color(QPalette::Base).lightness() < 128;
    // Ranks step alternately lighter and darker: on a dark base, ranks 0 to 4 give 150, 175, 125,
    // 200 and 100. The clamp keeps later ones from fading into black or white.
    const int lightness = std::clamp((darkBase ? 150 : 110) + (rank % 2 ? 1 : -1) * 25 * ((rank + 1) / 2), 60, 200);
    return QColor::fromHsl((hue + turn + rank * 25) % 360, std::max(highlight.hslSaturation(), 150), lightness).toRgb();
}

// Requires a timeline when any stream is shown. Streams that end before this second add nothing.
uint64_t TimelineChart::stackedBytes(int second) const
{
    uint64_t total = 0;
    for (int index : m_shown) {
        const TimelineStream& s = m_timeline->streams[index];
        if (second < s.buckets.size())
            total += s.buckets[second].bytes;
    }
    return total;
}

// Scans the whole file, not just the visible part, so the vertical scale stays put while zooming
// and scrolling.
uint64_t TimelineChart::largestStack() const
{
    uint64_t largest = 0;
    const int count = seconds();
    for (int second = 0; second < count; ++second)
        largest = std::max(largest, stackedBytes(second));
    return largest;
}

// Inverse of the bar placement in render: with the plot's left edge at 70, first second 50 and 4
// pixels per second, x = 270 gives 50 + 200 / 4 = 100. The key frame strip counts as part of the
// plot.
int TimelineChart::secondAt(const QPoint& point) const
{
    const QRect plot = plotRect(size());
    if (!m_timeline || point.x() < plot.left() || point.x() > plot.right() || point.y() < plot.top() ||
        point.y() > plot.bottom() + kKeyMarkHeight + 2)
        return -1;
    const int second = static_cast<int>(std::floor(m_firstSecond + (point.x() - plot.left()) / pixelsPerSecondOrFit()));
    return second >= 0 && second < seconds() ? second : -1;
}

// Gives one line per shown stream, and an empty string for a negative second, which callers take
// as the sign to hide the tooltip.
QString TimelineChart::describeSecond(int second) const
{
    if (!m_timeline || second < 0)
        return {};
    QStringList lines{tr("Second %1 (%2 to %3)").arg(second).arg(clockText(second), clockText(second + 1))};
    for (int index : m_shown) {
        const TimelineStream& s = m_timeline->streams[index];
        // A stream that ended earlier still gets its line, with zeros.
        const TimelineBucket b = second < s.buckets.size() ? s.buckets[second] : TimelineBucket{};
        QString line = tr("Stream %1 (%2): %3, %n packet(s)", nullptr, static_cast<int>(b.packets))
                           .arg(s.index)
                           .arg(kindText(s.kind), bitRateText(static_cast<double>(b.bytes) * 8));
        if (s.kind == TimelineStream::Kind::Video && b.keyframes > 0)
            line += tr(", %n key frame(s)", nullptr, static_cast<int>(b.keyframes));
        lines.append(line);
    }
    return lines.join(QLatin1Char('\n'));
}

void TimelineChart::render(QPainter& painter, const QSize& size) const
{
    const QPalette& pal = palette();
    painter.save();
    painter.fillRect(QRect(QPoint(0, 0), size), pal.color(QPalette::Base));
    painter.setFont(font());
    const QRect plot = plotRect(size);
    const QFontMetrics metrics(font());
    const int count = seconds();
    const bool hasData = m_timeline && count > 0 && !m_shown.isEmpty();
    if (!hasData) {
        painter.setPen(pal.color(QPalette::PlaceholderText));
        painter.drawText(QRect(QPoint(0, 0), size), Qt::AlignCenter | Qt::TextWordWrap,
                         m_placeholder.isEmpty() ? tr("No timeline") : m_placeholder);
        painter.restore();
        return;
    }

    // Fitting uses the plot of the given size; pixelsPerSecondOrFit would use the widget's own
    // width, which may differ from that of a picture.
    const double pps = m_pixelsPerSecond > 0 ? m_pixelsPerSecond : static_cast<double>(plot.width()) / count;
    // The floor of one byte keeps the scale above zero when all buckets are empty.
    const double largestBits = std::max<double>(static_cast<double>(largestStack()) * 8, 8);
    // As many grid lines as fit with room between their labels.
    const double step = niceStep(largestBits, std::clamp(plot.height() / (metrics.height() * 3), 1, 5));
    // Rounded up to a whole step so that the highest bar ends at or below the top grid line: 7.3
    // million with a step of 2 million gives 8 million.
    const double top = std::ceil(largestBits / step) * step;

    // The bit-rate grid and its labels.
    QColor grid = pal.color(QPalette::Text);
    grid.setAlpha(40);
    // Half a step of tolerance keeps the top line despite rounding errors in the repeated
    // addition.
    for (double value = 0; value <= top + step / 2; value += step) {
        const int y = plot.bottom() - static_cast<int>(std::lround(value / top * plot.height()));
        painter.setPen(grid);
        painter.drawLine(plot.left(), y, plot.right(), y);
        painter.setPen(pal.color(QPalette::Text));
        painter.drawText(QRect(0, y - metrics.height() / 2, plot.left() - 6, metrics.height()),
                         Qt::AlignRight | Qt::AlignVCenter, bitRateText(value));
    }

    // The bars: where a pixel holds several seconds, the busiest one of each group stands for it.
    painter.setClipRect(plot.adjusted(0, 0, 0, kKeyMarkHeight + 2));
    // At 0.3 pixels per second a bar covers ceil(3.33) = 4 seconds, so it is at least one pixel
    // wide.
    const int group = std::max(1, static_cast<int>(std::ceil(1.0 / pps)));
    // Groups start at multiples of their size, not at the view's edge, so the same seconds stay
    // together while scrolling. The first bar may begin left of the plot; the clip cuts it.
    const int firstGroup = static_cast<int>(std::floor(m_firstSecond)) / group * group;
    const int lastSecond = std::min(count, static_cast<int>(std::ceil(m_firstSecond + plot.width() / pps)) + 1);
    QList<QColor> colours;
    for (int index : m_shown)
        colours.append(colourOf(index));
    for (int start = firstGroup; start < lastSecond; start += group) {
        // The sum of the shown streams decides, and the earliest second wins a tie. All segments
        // of the bar then come from that one second.
        int busiest = start;
        for (int second = start + 1; second < std::min(start + group, count); ++second)
            if (stackedBytes(second) > stackedBytes(busiest))
                busiest = second;
        const double x0 = plot.left() + (start - m_firstSecond) * pps;
        const double width = group * pps;
        // A one-pixel gap separates bars once they are wide enough to spare it.
        const double barWidth = width >= 4 ? width - 1 : std::max(width, 1.0);
        double base = plot.bottom() + 1;
        bool keyframe = false;
        QColor keyColour;
        for (int i = 0; i < m_shown.size(); ++i) {
            const TimelineStream& s = m_timeline->streams[m_shown[i]];
            // The whole group is searched, not just its busiest second, so that no key frame
            // disappears when zoomed out.
            for (int second = start; second < std::min(start + group, static_cast<int>(s.buckets.size())); ++second)
                if (s.kind == TimelineStream::Kind::Video && s.buckets[second].keyframes > 0 && !keyframe) {
                    keyframe = true;
                    keyColour = colours[i];
                }
            if (busiest >= s.buckets.size())
                continue;
            const double height = static_cast<double>(s.buckets[busiest].bytes) * 8 / top * plot.height();
            painter.fillRect(QRectF(x0, base - height, barWidth, height), colours[i]);
            // The next stream's segment stands on top of this one.
            base -= height;
        }
        // Key frames of the video streams, under the axis.
        if (keyframe) {
            const double centre = x0 + barWidth / 2;
            const QPointF mark[] = {{centre, static_cast<double>(plot.bottom() + 2)},
                                    {centre - 3, static_cast<double>(plot.bottom() + 2 + kKeyMarkHeight)},
                                    {centre + 3, static_cast<double>(plot.bottom() + 2 + kKeyMarkHeight)}};
            painter.setPen(Qt::NoPen);
            painter.setBrush(pal.color(QPalette::Text));
            painter.drawPolygon(mark, 3);
        }
    }
    // The axis labels lie outside the bars' clip.
    painter.setClipping(false);

    // The time axis: a label every few seconds, far enough apart to be read.
    painter.setPen(pal.color(QPalette::Text));
    painter.drawLine(plot.left(), plot.bottom() + 1, plot.right(), plot.bottom() + 1);
    const int labelWidth = metrics.horizontalAdvance(QStringLiteral("00:00:00")) + 16;
    int tick = 1;
    // The first step wide enough for a label is taken: at 2 pixels per second and labels of 66
    // pixels, 30 seconds give 60 and fail, 60 seconds give 120 and pass. If none passes, the last
    // one stays.
    for (int candidate : {1, 2, 5, 10, 15, 30, 60, 120, 300, 600, 900, 1800, 3600, 7200, 14400, 28800, 86400}) {
        tick = candidate;
        if (candidate * pps >= labelWidth)
            break;
    }
    const int labelTop = plot.bottom() + kKeyMarkHeight + 4;
    // Starts at the first multiple of the step inside the view, so labels keep round times while
    // scrolling.
    for (int second = static_cast<int>(std::ceil(m_firstSecond / tick)) * tick; second <= count; second += tick) {
        const double x = plot.left() + (second - m_firstSecond) * pps;
        if (x > plot.right() + 1)
            break;
        painter.drawLine(QPointF(x, plot.bottom() + 1), QPointF(x, plot.bottom() + 4));
        const QString text = clockText(second);
        const int w = metrics.horizontalAdvance(text);
        // Centred under its tick, but pushed left where it would run over the right edge.
        const int left = std::clamp(static_cast<int>(x) - w / 2, plot.left() - w / 2, size.width() - w - 2);
        painter.drawText(QRect(left, labelTop, w + 2, metrics.height()), Qt::AlignLeft | Qt::AlignTop, text);
    }
    painter.restore();
}

// The hover band is drawn here and not in render, so saved pictures do not contain it.
void TimelineChart::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    render(painter, size());
    if (m_hovered >= 0 && m_timeline) {
        const QRect plot = plotRect(size());
        const double pps = pixelsPerSecondOrFit();
        QColor band = palette().color(QPalette::Highlight);
        band.setAlpha(60);
        const double x = plot.left() + (m_hovered - m_firstSecond) * pps;
        painter.fillRect(QRectF(x, plot.top(), std::max(pps, 1.0), plot.height()), band);
    }
}

// A notch of 120 units zooms by 1.25 or scrolls by a tenth of the visible time; finer devices send
// smaller deltas and get a proportional part. The stronger direction wins, so a slightly slanted
// swipe does not do both.
void TimelineChart::wheelEvent(QWheelEvent* event)
{
    if (!m_timeline) {
        event->ignore();
        return;
    }
    const QPoint delta = event->angleDelta();
    if (delta.y() != 0 && std::abs(delta.y()) >= std::abs(delta.x())) {
        const QRect plot = plotRect(size());
        const double anchor = m_firstSecond + (event->position().x() - plot.left()) / pixelsPerSecondOrFit();
        setPixelsPerSecond(pixelsPerSecondOrFit() * std::pow(1.25, delta.y() / 120.0), anchor);
    } else if (delta.x() != 0) {
        setFirstSecond(m_firstSecond - delta.x() / 120.0 * visibleSeconds() / 10);
    }
    event->accept();
}

// A wider plot shows more seconds, so the old first second may now lie too far right.
void TimelineChart::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    clampView();
    emit viewChanged();
}

bool TimelineChart::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString text = describeSecond(secondAt(help->pos()));
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, this);
        return true;
    }
    return QWidget::event(event);
}

// Repaints only when the pointer enters another second, not on every pixel.
void TimelineChart::mouseMoveEvent(QMouseEvent* event)
{
    const int second = secondAt(event->position().toPoint());
    if (second != m_hovered) {
        m_hovered = second;
        update();
        // A tooltip already open follows the pointer from second to second.
        if (QToolTip::isVisible()) {
            const QString text = describeSecond(second);
            if (text.isEmpty())
                QToolTip::hideText();
            else
                QToolTip::showText(event->globalPosition().toPoint(), text, this);
        }
    }
    QWidget::mouseMoveEvent(event);
}

void TimelineChart::leaveEvent(QEvent* event)
{
    m_hovered = -1;
    update();
    QWidget::leaveEvent(event);
}
