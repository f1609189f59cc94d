// The timeline pane on real files, read through the real analyzer helper.

#include "app/timeline/TimelineChart.h"
#include "app/timeline/TimelinePane.h"
#include "engines/timeline/TimelineBuilder.h"
#include "tests/gui/PieceScreenshots.h"
#include "tests/pipeline/EventLoop.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

// Drives a TimelinePane against fixture files and checks what its chart, figures, stream picker,
// status text, clipboard and saved pictures then hold. Readings answer through signals, so
// OpenPane connects to them, starts the reading and runs the event loop until one has arrived or
// the time limit is up. A test that gives the same pane another file waits again in the same way,
// and has to clear what an earlier answer left behind. The chart test at the end needs no file: it
// feeds packets to a TimelineBuilder and hands the result to a TimelineChart.
QString fixture(const char* name)
{
    return QStringLiteral(VELTRIX_FIXTURES_DIR "/") + QString::fromUtf8(name);
}

// A pane of a usable size, opened on a file, once its reading has ended.
struct OpenPane {
    TimelinePane pane;
    bool shown = false;
    QString failure;
    explicit OpenPane(const char* file)
    {
        // Connected before the file is set, so that no answer can slip by unseen, however soon it
        // comes.
        QObject::connect(&pane, &TimelinePane::timelineShown, [this] { shown = true; });
        QObject::connect(&pane, &TimelinePane::timelineFailed, [this](const QString& why) { failure = why; });
        pane.setFile(fixture(file));
        pane.setExpanded(true);
        pane.resize(1000, 360);
        pane.show();
        // The result is dropped: after a timeout shown is false and failure is empty, which the
        // tests' assertions on these two members catch.
        processEventsUntil([this] { return shown || !failure.isEmpty(); }, 60000);
    }
};

} // namespace

// The figures agree with each other: 4 I, 32 P and 64 B frames make 100, which at 25 a second last
// 4 seconds, with one key frame a second and so 25 frames, or 1.000 s, from one to the next.
TEST(TheTimelinePane, readsTheFileWhenOpenedAndShowsItsStreamsAndFigures)
{
    OpenPane open("timeline/gop.mkv");
    ASSERT_TRUE(open.shown) << open.failure.toStdString();
    TimelinePane& pane = open.pane;
    EXPECT_FALSE(pane.isReading());
    ASSERT_NE(pane.chart()->timeline(), nullptr);
    EXPECT_EQ(pane.chart()->seconds(), 4);
    EXPECT_EQ(pane.chart()->shownStreams(), (QList<int>{0, 1}));
    EXPECT_NE(pane.chart()->colourOf(0).rgb(), pane.chart()->colourOf(1).rgb()); // video and audio told apart

    const QString figures = pane.figuresText();
    EXPECT_TRUE(figures.contains(QStringLiteral("Stream 0: Video (h264)"))) << figures.toStdString();
    EXPECT_TRUE(figures.contains(QStringLiteral("Stream 1: Audio (aac)")));
    EXPECT_TRUE(figures.contains(QStringLiteral("Key frames every\n25.0 frames (min 25, max 25)")))
        << figures.toStdString();
    EXPECT_TRUE(figures.contains(QStringLiteral("1.000 s (min 1.000 s, max 1.000 s)")));
    EXPECT_TRUE(figures.contains(QStringLiteral("Key frames\n88, every packet")));
    EXPECT_TRUE(figures.contains(QStringLiteral("I 4, P 32, B 64")));

    // The stream picker: all streams, then each one alone.
    QComboBox* picker = pane.streamPicker();
    // Entry 0 is all streams and stream n is entry n + 1, so two streams make three entries and
    // entry 2 shows stream 1.
    ASSERT_EQ(picker->count(), 3);
    picker->setCurrentIndex(2);
    EXPECT_EQ(pane.chart()->shownStreams(), (QList<int>{1}));
    EXPECT_FALSE(pane.figuresText().contains(QStringLiteral("Stream 0")));
    picker->setCurrentIndex(0);
    EXPECT_EQ(pane.chart()->shownStreams(), (QList<int>{0, 1}));

    // Another file, then back: the first timeline is kept, not read again.
    pane.setFile(fixture("timeline/tone.flac"));
    // Still true from the first file, the flag would end the wait at once. Clearing it after
    // setFile works because the answer comes through the event loop, which runs in the next line.
    open.shown = false;
    ASSERT_TRUE(processEventsUntil([&] { return open.shown; }, 60000));
    EXPECT_EQ(pane.streamPicker()->count(), 2);
    pane.setFile(fixture("timeline/gop.mkv"));
    // No events are run between setFile and these checks, so a kept timeline has to be in the
    // chart by the time setFile returns.
    EXPECT_FALSE(pane.isReading());
    EXPECT_EQ(pane.chart()->seconds(), 4);
}

TEST(TheTimelinePane, zoomsScrollsAndTellsTheSecondUnderThePointer)
{
    OpenPane open("timeline/mpeg2.ts");
    ASSERT_TRUE(open.shown) << open.failure.toStdString();
    TimelineChart* chart = open.pane.chart();
    const double fit = chart->pixelsPerSecond();
    EXPECT_NEAR(chart->visibleSeconds(), chart->seconds(), 0.01);

    chart->zoomIn();
    EXPECT_GT(chart->pixelsPerSecond(), fit);
    EXPECT_LT(chart->visibleSeconds(), chart->seconds());
    chart->setFirstSecond(1000); // held inside the duration
    EXPECT_NEAR(chart->firstSecond() + chart->visibleSeconds(), chart->seconds(), 0.01);
    chart->zoomToFit();
    EXPECT_DOUBLE_EQ(chart->pixelsPerSecond(), fit);
    EXPECT_DOUBLE_EQ(chart->firstSecond(), 0);

    // The wheel zooms in around the pointer; never further out than the whole duration.
    const QPointF at(chart->width() * 0.75, chart->height() / 2.0);
    // Qt counts a wheel notch as 120, so 240 is two notches. sendEvent delivers the event before
    // it returns, and the scale can be checked straight away.
    QWheelEvent in(at, chart->mapToGlobal(at), {}, {0, 240}, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(chart, &in);
    EXPECT_GT(chart->pixelsPerSecond(), fit);
    // Ten turns out against one turn in would go well past the fitting scale, so equality
    // afterwards shows that the zoom stops there.
    for (int i = 0; i < 10; ++i) {
        QWheelEvent out(at, chart->mapToGlobal(at), {}, {0, -240}, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                        false);
        QApplication::sendEvent(chart, &out);
    }
    EXPECT_DOUBLE_EQ(chart->pixelsPerSecond(), fit);

    const int second = chart->secondAt(at.toPoint());
    ASSERT_GE(second, 0);
    const QString tip = chart->describeSecond(second);
    EXPECT_TRUE(tip.startsWith(QStringLiteral("Second %1 ").arg(second))) << tip.toStdString();
    EXPECT_TRUE(tip.contains(QStringLiteral("Stream 0 (video): ")));
    EXPECT_TRUE(tip.contains(QStringLiteral("Stream 1 (audio): ")));
    EXPECT_EQ(chart->secondAt(QPoint(0, 0)), -1);
}

TEST(TheTimelinePane, copiesTheDataAsCsvAndSavesTheChartAsPngAndSvg)
{
    OpenPane open("timeline/gop.mkv");
    ASSERT_TRUE(open.shown) << open.failure.toStdString();
    open.pane.copyCsv();
    const QString copied = QApplication::clipboard()->text();
    EXPECT_TRUE(copied.startsWith(QStringLiteral("stream,second,bytes,packets,keyframes\n0,0,")));
    // One header line plus four seconds for each of two streams: 9 line breaks, so the last row
    // ends with one too.
    EXPECT_EQ(copied.count(QLatin1Char('\n')), 1 + 4 + 4);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(open.pane.savePicture(dir.filePath("chart.png")));
    const QImage picture(dir.filePath("chart.png"));
    ASSERT_FALSE(picture.isNull());
    EXPECT_GE(picture.width(), open.pane.chart()->width() * 2);
    // Bars in the stream colours are in it, not only the background.
    const QColor video = open.pane.chart()->colourOf(0);
    bool found = false;
    for (int y = 0; y < picture.height() && !found; y += 2)
        for (int x = 0; x < picture.width() && !found; x += 2)
            found = picture.pixelColor(x, y).rgb() == video.rgb();
    EXPECT_TRUE(found);

    ASSERT_TRUE(open.pane.savePicture(dir.filePath("chart.svg")));
    QFile svg(dir.filePath("chart.svg"));
    ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
    const QByteArray text = svg.readAll();
    EXPECT_TRUE(text.contains("<svg"));
    EXPECT_TRUE(text.contains("gop.mkv"));
    EXPECT_FALSE(open.pane.savePicture(dir.filePath("missing/folder/chart.png")));
}

TEST(TheTimelinePane, showsTheHelpersReasonForAFileItCannotReadAndGoesOn)
{
    OpenPane open("timeline/truncated.mp4");
    EXPECT_FALSE(open.shown);
    EXPECT_FALSE(open.failure.isEmpty());
    EXPECT_TRUE(open.pane.statusText().contains(open.failure)) << open.pane.statusText().toStdString();
    EXPECT_EQ(open.pane.chart()->timeline(), nullptr);
    EXPECT_TRUE(open.pane.csv().isEmpty());

    open.pane.setFile(fixture("media/notes.txt"));
    // The first file's message has to go before the wait, which would otherwise take it for the
    // second file's answer.
    open.failure.clear();
    ASSERT_TRUE(processEventsUntil([&] { return !open.failure.isEmpty(); }, 60000));

    open.pane.setFile(fixture("timeline/vp9.webm"));
    ASSERT_TRUE(processEventsUntil([&] { return open.shown; }, 60000));
    EXPECT_NE(open.pane.chart()->timeline(), nullptr);
}

TEST(TheTimelinePane, cancelsAReadingAndNeverShowsItsLateAnswer)
{
    TimelinePane pane;
    bool answered = false;
    QObject::connect(&pane, &TimelinePane::timelineShown, [&] { answered = true; });
    QObject::connect(&pane, &TimelinePane::timelineFailed, [&] { answered = true; });
    pane.setFile(fixture("timeline/mpeg2.ts"));
    pane.setExpanded(true);
    // The reading is under way as soon as setExpanded returns; without this check the test could
    // pass with nothing to cancel.
    ASSERT_TRUE(pane.isReading());
    pane.cancel();
    EXPECT_FALSE(pane.isReading());
    // A condition that is never met makes the wait use its full time, which gives a late answer
    // the chance to arrive. Both signals set answered, so a cancel must not be reported as a
    // failure either.
    processEventsUntil([] { return false; }, 1500);
    EXPECT_FALSE(answered);
    EXPECT_EQ(pane.chart()->timeline(), nullptr);
    EXPECT_EQ(pane.statusText(), QStringLiteral("Reading cancelled"));

    // Closed, the pane reads nothing when the file changes.
    pane.setExpanded(false);
    pane.setFile(fixture("timeline/gop.mkv"));
    processEventsUntil([] { return false; }, 500);
    EXPECT_FALSE(pane.isReading());
}

TEST(TheTimelinePane, followsTheLightAndDarkPalettes)
{
    // The palette belongs to the whole application, so it is put back after each file; otherwise
    // later panes would open in the last one tried.
    const QPalette original = QApplication::palette();
    for (const char* file : {"timeline/gop.mkv", "timeline/tone.flac"}) {
        OpenPane open(file);
        ASSERT_TRUE(open.shown) << open.failure.toStdString();
        EXPECT_TRUE(followsTheApplicationPalette(open.pane));
        QList<QColor> videoColours;
        for (const auto& [name, palette] : lightAndDarkPalettes()) {
            QApplication::setPalette(palette);
            processEventsUntil([] { return false; }, 50);
            // The chart's background is the palette's, its bars stand out from it.
            const QImage shot = open.pane.chart()->grab().toImage();
            EXPECT_EQ(shot.pixelColor(2, 2).rgb(), palette.color(QPalette::Base).rgb()) << name;
            EXPECT_NE(open.pane.chart()->colourOf(0).rgb(), palette.color(QPalette::Base).rgb()) << name;
            videoColours.append(open.pane.chart()->colourOf(0));
            saveScreenshot(open.pane, QStringLiteral("timeline-%1-%2")
                                          .arg(QString::fromLatin1(file).section('/', 1).section('.', 0, 0),
                                               QString::fromLatin1(name)));
        }
        EXPECT_NE(videoColours[0].rgb(), videoColours[1].rgb());
        QApplication::setPalette(original);
    }
}

// At most 800 pixels for 10,800 seconds puts 13 or more seconds in one column. A mean over 14 of
// them would be (100000 + 13 * 20000) / 14, about 25,700 bytes, hardly above the quiet 20,000, so
// the chart has to draw the largest second of a column for the busy one to stand out.
TEST(TheTimelineChart, drawsHoursOfSecondsWithTheBusiestSecondOfEachPixel)
{
    // Three hours of one video stream: a quiet second everywhere, one busy second at 7,200.
    TimelineBuilder builder;
    builder.describeStream(0, TimelineStream::Kind::Video, QStringLiteral("h264"));
    for (int second = 0; second < 3 * 3600; ++second) {
        TimelineBuilder::Packet p;
        // The middle of the second, clear of its borders, so rounding cannot move the packet into
        // a neighbour.
        p.seconds = second + 0.5;
        p.size = second == 7200 ? 100000 : 20000;
        p.key = second % 10 == 0;
        builder.add(p);
    }
    TimelineChart chart;
    chart.resize(800, 240);
    chart.setTimeline(std::make_shared<const FileTimeline>(builder.finish(0)));
    ASSERT_LT(chart.pixelsPerSecond(), 1.0);

    QImage image(chart.size(), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    chart.render(painter, chart.size());
    painter.end();
    // The busy second stands as a full-height bar where it falls, the rest stays low.
    const QRgb bar = chart.colourOf(0).rgb();
    int tallest = -1, tallestX = -1;
    for (int x = 0; x < image.width(); ++x) {
        int height = 0;
        for (int y = 0; y < image.height(); ++y)
            height += image.pixel(x, y) == bar ? 1 : 0;
        if (height > tallest) {
            tallest = height;
            tallestX = x;
        }
    }
    ASSERT_GT(tallest, 0);
    const int second = chart.secondAt(QPoint(tallestX, chart.height() / 2));
    // If all 800 pixels are used for the 10,800 seconds, two pixels are 27 seconds.
    EXPECT_NEAR(second, 7200, 2 / chart.pixelsPerSecond()); // within a pixel or two
    // Low bars everywhere else: the quiet seconds are not lost between the pixels.
    int columnsWithBars = 0;
    // This row is low enough to cut through the quiet bars, which stand for a fifth of the busy
    // second's bytes.
    for (int x = 0; x < image.width(); ++x)
        columnsWithBars += image.pixel(x, image.height() - 40) == bar ? 1 : 0;
    EXPECT_GT(columnsWithBars, image.width() / 2);
}
