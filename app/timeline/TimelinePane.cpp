/*
 * Runs a helper command that reads a file's packets and shows the resulting timeline as chart,
 * figures, CSV and picture, in a pane that folds down to its header. setFile or opening the pane
 * leads to readTimeline, whose answer arrives in finished and goes through showTimeline, the one
 * place that fills the chart and the controls. The chart holds the current timeline, and the
 * figures, scroll bar and exports read it from there. m_generation numbers the readings so that
 * late answers are dropped, and m_kept saves recent results so that returning to an unchanged file
 * needs no new reading.
 */
#include "app/timeline/TimelinePane.h"

#include "app/timeline/TimelineChart.h"
#include "pipeline/Settings.h"
#include "pipeline/analyzer/HelperCommandRunners.h"

#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollArea>
#include <QScrollBar>
#include <QSvgGenerator>
#include <QTextDocument>
#include <QToolButton>

#include <cmath>

namespace {

// Limits memory: finished drops the oldest reading beyond this number.
constexpr int kKeptTimelines = 8;
// QScrollBar counts in whole numbers, so the time axis is scrolled in tenths of a second.
constexpr int kScrollUnitsPerSecond = 10;

QString kindName(TimelineStream::Kind kind)
{
    switch (kind) {
    case TimelineStream::Kind::Video:
        return TimelinePane::tr("Video");
    case TimelineStream::Kind::Audio:
        return TimelinePane::tr("Audio");
    case TimelineStream::Kind::Subtitle:
        return TimelinePane::tr("Subtitles");
    case TimelineStream::Kind::Data:
        return TimelinePane::tr("Data");
    case TimelineStream::Kind::Other:
        break;
    }
    return TimelinePane::tr("Other");
}

// Stays in kb/s whatever the size, so that mean and peak can be compared directly in the figures
// table.
QString bitRate(double bitsPerSecond)
{
    return TimelinePane::tr("%1 kb/s").arg(QLocale().toString(bitsPerSecond / 1000, 'f', 1));
}

QString secondsText(double seconds)
{
    return TimelinePane::tr("%1 s").arg(QLocale().toString(seconds, 'f', 3));
}

QString count(uint64_t value)
{
    return QLocale().toString(static_cast<qulonglong>(value));
}

} // namespace

// Builds the widgets, then the connections, and only then sets the first state, because
// showTimeline and setExpanded use nearly every widget made here.
TimelinePane::TimelinePane(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The header: opens and closes the pane, tells what it is doing.
    auto* header = new QWidget(this);
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(6, 3, 6, 3);
    m_toggle = new QToolButton(header);
    m_toggle->setObjectName(QStringLiteral("timelineToggle"));
    m_toggle->setText(tr("Timeline"));
    m_toggle->setToolTip(tr("Bytes per second, key frames and frame types of the selected file's streams"));
    m_toggle->setCheckable(true);
    m_toggle->setAutoRaise(true);
    m_toggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_toggle->setArrowType(Qt::RightArrow);
    m_status = new QLabel(header);
    m_status->setObjectName(QStringLiteral("timelineStatus"));
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_progress = new QProgressBar(header);
    // Matches the permille values that the helper's progress callback reports.
    m_progress->setRange(0, 1000);
    m_progress->setTextVisible(false);
    m_progress->setMaximumWidth(160);
    m_progress->setAccessibleName(tr("Timeline reading progress"));
    m_progress->hide();
    m_cancel = new QPushButton(tr("Cancel"), header);
    m_cancel->hide();
    m_read = new QPushButton(tr("Read Again"), header);
    m_read->setToolTip(tr("Read the file's packets again"));
    m_read->hide();
    headerLayout->addWidget(m_toggle);
    headerLayout->addWidget(m_status, 1);
    headerLayout->addWidget(m_progress);
    headerLayout->addWidget(m_cancel);
    headerLayout->addWidget(m_read);
    layout->addWidget(header);

    // The body: the tools, the chart with its scroll bar, the figures beside.
    m_body = new QWidget(this);
    auto* bodyLayout = new QVBoxLayout(m_body);
    bodyLayout->setContentsMargins(6, 0, 6, 6);
    auto* tools = new QHBoxLayout;
    m_streams = new QComboBox(m_body);
    m_streams->setObjectName(QStringLiteral("timelineStreams"));
    m_streams->setToolTip(tr("Streams drawn"));
    m_streams->setAccessibleName(tr("Streams drawn"));
    m_streams->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    const auto toolButton = [this](const QString& text, const QString& tip) {
        auto* button = new QToolButton(m_body);
        button->setText(text);
        button->setToolTip(tip);
        return button;
    };
    m_zoomOut = toolButton(tr("−"), tr("Zoom out on the time axis"));
    m_zoomIn = toolButton(tr("+"), tr("Zoom in on the time axis (or turn the wheel over the chart)"));
    m_zoomFit = toolButton(tr("Fit"), tr("Show the whole duration"));
    // The symbols say nothing when read aloud.
    m_zoomOut->setAccessibleName(tr("Zoom out"));
    m_zoomIn->setAccessibleName(tr("Zoom in"));
    m_copy = new QPushButton(tr("Copy CSV"), m_body);
    m_copy->setToolTip(tr("Copy bytes, packets and key frames per stream and second as CSV"));
    m_save = new QPushButton(tr("Save Picture…"), m_body);
    m_save->setToolTip(tr("Save the chart as a PNG or SVG picture"));
    tools->addWidget(m_streams);
    tools->addSpacing(12);
    tools->addWidget(m_zoomOut);
    tools->addWidget(m_zoomIn);
    tools->addWidget(m_zoomFit);
    tools->addStretch(1);
    tools->addWidget(m_copy);
    tools->addWidget(m_save);
    bodyLayout->addLayout(tools);

    auto* content = new QHBoxLayout;
    auto* chartColumn = new QVBoxLayout;
    chartColumn->setSpacing(0);
    m_chart = new TimelineChart(m_body);
    m_chart->setObjectName(QStringLiteral("timelineChart"));
    m_chart->setAccessibleName(tr("Timeline chart"));
    m_chart->setAccessibleDescription(tr("Bytes per second of each stream, key frames marked on the time axis"));
    m_scroll = new QScrollBar(Qt::Horizontal, m_body);
    m_scroll->setAccessibleName(tr("Time shown"));
    chartColumn->addWidget(m_chart, 1);
    chartColumn->addWidget(m_scroll);
    content->addLayout(chartColumn, 1);
    m_figures = new QLabel(m_body);
    m_figures->setObjectName(QStringLiteral("timelineFigures"));
    m_figures->setAccessibleName(tr("Stream figures"));
    m_figures->setTextFormat(Qt::RichText);
    m_figures->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    m_figures->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_figures->setWordWrap(true);
    m_figures->setContentsMargins(6, 0, 6, 0);
    auto* figuresArea = new QScrollArea(m_body);
    figuresArea->setWidget(m_figures);
    figuresArea->setWidgetResizable(true);
    figuresArea->setFrameShape(QFrame::NoFrame);
    // Room for about 44 characters; the horizontal scroll bar is off, so longer text has to wrap.
    figuresArea->setMinimumWidth(fontMetrics().horizontalAdvance(QLatin1Char('x')) * 44);
    figuresArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    content->addWidget(figuresArea);
    bodyLayout->addLayout(content, 1);
    layout->addWidget(m_body, 1);
    m_body->hide();

    // Each new file restarts the wait, so a quick run through a list ends in a single reading.
    m_readSoon.setSingleShot(true);
    m_readSoon.setInterval(250); // moving through the list with the keys reads only where it stops
    connect(&m_readSoon, &QTimer::timeout, this, &TimelinePane::readTimeline);
    connect(m_toggle, &QToolButton::toggled, this, &TimelinePane::setExpanded);
    connect(m_cancel, &QPushButton::clicked, this, &TimelinePane::cancel);
    connect(m_read, &QPushButton::clicked, this, [this] {
        // The kept result is dropped first, so that if this reading fails, selecting the file
        // again later does not bring the old one back.
        m_kept.remove(m_path);
        readTimeline();
    });
    connect(m_streams, &QComboBox::currentIndexChanged, this, &TimelinePane::pickStream);
    connect(m_zoomIn, &QToolButton::clicked, m_chart, &TimelineChart::zoomIn);
    connect(m_zoomOut, &QToolButton::clicked, m_chart, &TimelineChart::zoomOut);
    connect(m_zoomFit, &QToolButton::clicked, m_chart, &TimelineChart::zoomToFit);
    connect(m_copy, &QPushButton::clicked, this, &TimelinePane::copyCsv);
    connect(m_save, &QPushButton::clicked, this, &TimelinePane::chooseAndSavePicture);
    // Chart and scroll bar drive each other. The circle ends in updateScrollBar, which blocks the
    // bar's signals while it sets the value.
    connect(m_chart, &TimelineChart::viewChanged, this, &TimelinePane::updateScrollBar);
    connect(m_scroll, &QScrollBar::valueChanged, this,
            [this](int value) { m_chart->setFirstSecond(static_cast<double>(value) / kScrollUnitsPerSecond); });
    // With no path yet this disables the tools and puts the "No file selected" text in the chart.
    showTimeline(nullptr);
    setExpanded(false);
}

TimelinePane::~TimelinePane()
{
    // The helper is killed now; its answer never comes.
    m_command.reset();
}

// Puts a new pane directly after content in its parent's box layout. content must already have a
// parent; with another kind of layout, or none, the pane is created but not placed. settings is
// kept by address and must outlive the pane.
TimelinePane* TimelinePane::addBelow(QWidget* content, const Settings& settings)
{
    QWidget* parent = content->parentWidget();
    auto* pane = new TimelinePane(parent);
    pane->setObjectName(QStringLiteral("timelinePane"));
    // Closed, only its header shows below the content; opened, it takes half of the height. A
    // splitter would let the user move the border, but makes every animated change of the tab's
    // layout (the search bar) lay out both sides again.
    auto* box = qobject_cast<QBoxLayout*>(parent->layout());
    if (box)
        box->insertWidget(box->indexOf(content) + 1, pane, 0);
    // Runs after setExpanded, which was connected to the same signal in the constructor. The
    // minimum of 18 text lines keeps the chart usable when the content above would take the space.
    connect(pane->m_toggle, &QToolButton::toggled, pane, [box, pane](bool open) {
        pane->setMinimumHeight(open ? pane->fontMetrics().height() * 18 : 0);
        if (box)
            box->setStretchFactor(pane, open ? 1 : 0);
    });
    const Settings* source = &settings;
    // The options are built anew for each reading, so changed settings take effect the next time
    // without telling the pane.
    pane->setOptionsSource([source] { return HelperCommandRunners::optionsFromSettings(*source); });
    return pane;
}

// Chains the controls after before, in the order the user meets them; each call links one pair, so
// the sequence of the list is the tab order.
void TimelinePane::followInFocusChain(QWidget* before)
{
    QWidget* previous = before;
    for (QWidget* next : std::initializer_list<QWidget*>{m_toggle, m_cancel, m_read, m_streams, m_zoomIn, m_zoomOut,
                                                         m_zoomFit, m_copy, m_save, m_chart, m_scroll}) {
        QWidget::setTabOrder(previous, next);
        previous = next;
    }
}

// Switches to another file. A kept timeline is shown at once, even in a closed pane; otherwise
// reading waits for the timer and starts only if the pane is open. A closed pane leaves it to
// setExpanded.
void TimelinePane::setFile(const QString& path)
{
    if (path == m_path)
        return;
    // Must come before the path changes and before showTimeline, which then replaces the
    // "Cancelled" texts with those for the new file.
    cancel();
    m_path = path;
    if (const auto kept = keptTimeline(path)) {
        showTimeline(kept);
        return;
    }
    showTimeline(nullptr);
    if (isExpanded() && !m_path.isEmpty())
        m_readSoon.start();
}

// The button's checked state is the only record of whether the pane is open.
bool TimelinePane::isExpanded() const
{
    return m_toggle->isChecked();
}

// Called both by code and by the button. If the state differs, it only flips the button, whose
// toggled signal calls this again with matching values; the second pass does the work, so it
// happens once.
void TimelinePane::setExpanded(bool expanded)
{
    if (m_toggle->isChecked() != expanded) {
        m_toggle->setChecked(expanded); // comes back here through toggled
        return;
    }
    m_toggle->setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
    m_body->setVisible(expanded);
    // The body is hidden before this, so the size hint covers just the header and the closed pane
    // cannot grow beyond it.
    setMaximumHeight(expanded ? QWIDGETSIZE_MAX : minimumSizeHint().height());
    // Opening reads only when there is nothing to show and nothing under way, so closing and
    // reopening costs nothing.
    if (expanded && !m_chart->timeline() && !isReading() && !m_path.isEmpty())
        readTimeline();
    // Only a waiting reading is called off; one already running goes on and its result is kept.
    if (!expanded)
        m_readSoon.stop();
}

// Starts a reading of m_path at once, replacing any earlier one. It does not look in m_kept, so it
// also serves for reading again.
void TimelinePane::readTimeline()
{
    // A pending timer would otherwise start the same reading a second time.
    m_readSoon.stop();
    m_command.reset();
    if (m_path.isEmpty())
        return;
    // The callbacks below capture this number. If reading 5 is replaced by reading 6, anything
    // still arriving for 5 no longer matches m_generation and is ignored.
    const quint64 generation = ++m_generation;
    AnalyzerCommand::Options options = m_optionsSource ? m_optionsSource() : AnalyzerCommand::Options{};
    // From the command's thread: queued to this pane, dropped when another reading has begun.
    options.progress = [this, generation](int permille) {
        QMetaObject::invokeMethod(
            this,
            [this, generation, permille] {
                // Checked when the queued call runs, not when it is posted, because the reading
                // may have ended or been cancelled in between.
                if (generation == m_generation && isReading()) {
                    // Ends the busy display that setReading started; from here on the bar shows
                    // real progress.
                    m_progress->setRange(0, 1000);
                    m_progress->setValue(permille);
                }
            },
            Qt::QueuedConnection);
    };
    // The result callback gets its own copy, so the result is filed under the file that was read.
    const QString path = m_path;
    // Has to precede the placeholder, as showTimeline sets its own.
    showTimeline(nullptr);
    m_chart->setPlaceholder(tr("Reading the packets of %1…").arg(QFileInfo(path).fileName()));
    m_command = AnalyzerCommand::start(
        {EngineCommand::Kind::Timeline, path, {}}, this,
        [this, generation, path](const EngineCommand::Result& result) { finished(generation, path, result); }, options);
    // Comes last because showTimeline may clear the status line that this fills.
    setReading(true);
}

// Also stops a reading that is still waiting for the timer. The texts change only if a command was
// running, so it can be called at any time.
void TimelinePane::cancel()
{
    m_readSoon.stop();
    if (!m_command)
        return;
    m_command->abandon();
    m_command.reset();
    // Makes progress or results already on their way from the abandoned command out of date.
    ++m_generation;
    setReading(false);
    m_chart->setPlaceholder(tr("Cancelled"));
    m_status->setText(tr("Reading cancelled"));
    // Set after setReading, which hides this button; the user can start over from here.
    m_read->setText(tr("Read"));
    m_read->setVisible(!m_path.isEmpty());
}

// Takes the answer of one reading: a failure is shown and reported by timelineFailed, a timeline
// is kept, shown and reported by timelineShown.
void TimelinePane::finished(quint64 generation, const QString& path, const EngineCommand::Result& result)
{
    // Leaves everything untouched, since the widgets now belong to a newer reading or to a
    // cancelled state.
    if (generation != m_generation)
        return;
    // The command is released and the reading state ended first, so that the show functions below
    // find the pane idle and set their own status.
    m_command.reset();
    setReading(false);
    std::optional<FileTimeline> timeline = EngineCommand::timelineOf(result);
    if (!timeline) {
        const QString reason = result.failureReason.isEmpty() ? tr("the file cannot be read") : result.failureReason;
        showFailure(reason);
        emit timelineFailed(reason);
        return;
    }
    // Chart and m_kept share this one copy, so dropping the kept entry does not take it from the
    // chart.
    auto shared = std::make_shared<const FileTimeline>(std::move(*timeline));
    const QFileInfo info(path);
    // Time and size are stored as a fingerprint that keptTimeline compares with the file on disk.
    m_kept.insert(path, {shared, info.lastModified(), info.size()});
    // Removing the path first keeps it from appearing twice, where the older entry would later
    // evict the fresh result. The order is that of reading, not of viewing: a ninth file pushes
    // out the one read longest ago.
    m_keptOrder.removeAll(path);
    m_keptOrder.append(path);
    while (m_keptOrder.size() > kKeptTimelines)
        m_kept.remove(m_keptOrder.takeFirst());
    showTimeline(shared);
    emit timelineShown();
}

// Gives the kept timeline only if the file still has the same modification time and size, and null
// otherwise. An outdated entry stays in the map until a new reading replaces it or it is pushed
// out.
std::shared_ptr<const FileTimeline> TimelinePane::keptTimeline(const QString& path) const
{
    const auto kept = m_kept.constFind(path);
    if (kept == m_kept.cend())
        return nullptr;
    const QFileInfo info(path);
    return info.lastModified() == kept->modified && info.size() == kept->size ? kept->timeline : nullptr;
}

// Switches the header between reading and idle. The read button is hidden either way, so callers
// that want it must show it afterwards. Ending a reading leaves the status text for the caller to
// set.
void TimelinePane::setReading(bool reading)
{
    m_progress->setVisible(reading);
    m_progress->setRange(0, 0); // busy until the helper tells how far it is
    m_cancel->setVisible(reading);
    m_read->setVisible(false);
    if (reading)
        m_status->setText(tr("Reading %1…").arg(QFileInfo(m_path).fileName()));
}

// Fills the whole pane from a timeline, or empties it for null. Callers that want another
// placeholder or status set it after this call.
void TimelinePane::showTimeline(std::shared_ptr<const FileTimeline> timeline)
{
    // Goes first, because updateFigures and updateScrollBar take their data from the chart.
    m_chart->setTimeline(timeline);
    m_chart->setPlaceholder(m_path.isEmpty() ? tr("No file selected") : QString());
    {
        // Clearing and refilling changes the current index, which would otherwise run pickStream
        // on a half-filled list.
        const QSignalBlocker block(m_streams);
        m_streams->clear();
        if (timeline) {
            // The item data is the stream index; -1 stands for all of them in pickStream.
            m_streams->addItem(tr("All streams"), -1);
            for (const TimelineStream& s : timeline->streams)
                if (s.packets > 0)
                    m_streams->addItem(tr("Stream %1: %2 (%3)").arg(s.index).arg(kindName(s.kind), s.codec), s.index);
        }
    }
    const bool has = timeline != nullptr;
    for (QWidget* w : std::initializer_list<QWidget*>{m_streams, m_zoomIn, m_zoomOut, m_zoomFit, m_copy, m_save})
        w->setEnabled(has);
    if (has) {
        m_status->setText(QFileInfo(m_path).fileName());
        m_read->setText(tr("Read Again"));
        m_read->setVisible(true);
    } else if (!isReading()) {
        m_status->clear();
        m_read->setVisible(false);
    }
    updateFigures();
    updateScrollBar();
}

// The texts follow showTimeline, which would otherwise overwrite them and hide the button.
void TimelinePane::showFailure(const QString& text)
{
    showTimeline(nullptr);
    m_chart->setPlaceholder(tr("The timeline could not be read: %1").arg(text));
    m_status->setText(tr("%1: %2").arg(QFileInfo(m_path).fileName(), text));
    m_read->setText(tr("Try Again"));
    m_read->setVisible(true);
}

QString TimelinePane::statusText() const
{
    return m_status->text();
}

// Applies the choice in the list to the chart, then rebuilds the figures, which follow the chart's
// shown streams. Streams without packets stay out even for "All streams".
void TimelinePane::pickStream()
{
    const auto& timeline = m_chart->timeline();
    if (!timeline)
        return;
    const int picked = m_streams->currentData().toInt();
    QList<int> shown;
    for (const TimelineStream& s : timeline->streams)
        if (s.packets > 0 && (picked < 0 || picked == s.index))
            shown.append(s.index);
    m_chart->setShownStreams(shown);
    updateFigures();
}

// Rebuilds the figures as HTML for the streams the chart shows, and clears them without a
// timeline. It has no side effects on the chart, so it can be called whenever streams or palette
// change.
void TimelinePane::updateFigures()
{
    const auto& timeline = m_chart->timeline();
    if (!timeline) {
        m_figures->clear();
        return;
    }
    // One table for every stream, so that the values line up from one stream to the next.
    QString html = QStringLiteral("<table cellspacing=\"0\" cellpadding=\"1\">");
    bool first = true;
    // Both texts are escaped, since they may contain characters with a meaning in HTML. Passing
    // them in one arg call keeps a percent sign in the label from being taken for a placeholder.
    const auto row = [](const QString& label, const QString& value) {
        return QStringLiteral("<tr><td>%1</td><td>%2</td></tr>").arg(label.toHtmlEscaped(), value.toHtmlEscaped());
    };
    for (int index : m_chart->shownStreams()) {
        const TimelineStream& s = timeline->streams[index];
        if (!first)
            html += QStringLiteral("<tr><td colspan=\"2\">&nbsp;</td></tr>");
        first = false;
        // The square has the stream's colour in the chart and so serves as the legend.
        html += QStringLiteral("<tr><td colspan=\"2\"><span style=\"color:%1\">&#9632;</span> <b>%2</b></td></tr>")
                    .arg(m_chart->colourOf(index).name(),
                         tr("Stream %1: %2 (%3)").arg(s.index).arg(kindName(s.kind), s.codec).toHtmlEscaped());
        html += row(tr("Packets"), count(s.packets));
        html +=
            row(tr("Bytes"), QLocale().formattedDataSize(static_cast<qint64>(s.bytes), 1, QLocale::DataSizeSIFormat));
        // Where every packet is a key frame (most audio), an interval says nothing.
        const bool everyPacket = s.keyframes == s.packets;
        html +=
            row(tr("Key frames"), everyPacket ? tr("%1, every packet").arg(count(s.keyframes)) : count(s.keyframes));
        // The count is zero when no interval was recorded, and then there is no mean, minimum or
        // maximum to show.
        if (s.keyframeIntervalFrames.count > 0 && !everyPacket) {
            const TimelineRange& f = s.keyframeIntervalFrames;
            html +=
                row(tr("Key frames every"),
                    tr("%1 frames (min %2, max %3)").arg(QLocale().toString(f.mean(), 'f', 1)).arg(f.min).arg(f.max));
            if (s.keyframeIntervalSeconds.count > 0) {
                const TimelineRange& t = s.keyframeIntervalSeconds;
                // The empty label places the seconds under the frames as a second line of the same
                // entry.
                html +=
                    row(QString(),
                        tr("%1 (min %2, max %3)").arg(secondsText(t.mean()), secondsText(t.min), secondsText(t.max)));
            }
        }
        html += row(tr("Mean bit rate"), bitRate(s.meanBitRate()));
        html += row(
            tr("Peak bit rate"),
            tr("%1 at second %2").arg(bitRate(static_cast<double>(s.peakBitRate()))).arg(std::max(s.peakSecond(), 0)));
        // Without known types the counts would read as zeros, so the row is left out.
        if (s.typesKnown)
            html += row(tr("Frame types"),
                        tr("I %1, P %2, B %3").arg(count(s.iFrames), count(s.pFrames), count(s.bFrames)) +
                            (s.otherFrames ? tr(", other %1").arg(count(s.otherFrames)) : QString()));
    }
    html += QStringLiteral("</table>");
    if (timeline->untimedPackets > 0)
        html += QStringLiteral("<p>%1</p>")
                    .arg(tr("%n packet(s) without a timestamp, counted in the second of the last time known.", nullptr,
                            static_cast<int>(std::min<uint64_t>(timeline->untimedPackets, INT_MAX)))
                             .toHtmlEscaped());
    if (!timeline->readError.isEmpty())
        html +=
            QStringLiteral("<p>%1</p>")
                .arg(tr("The file is damaged: reading stopped early (%1).").arg(timeline->readError).toHtmlEscaped());
    m_figures->setText(html);
}

// Lets QTextDocument turn the HTML back into plain text, so tags and entities are gone from the
// result.
QString TimelinePane::figuresText() const
{
    QTextDocument document;
    document.setHtml(m_figures->text());
    return document.toPlainText();
}

// Copies the chart's view to the scroll bar. For 300 seconds with 150 visible from second 50, the
// range is 0 to 1500, the page step 1500 and the value 500.
void TimelinePane::updateScrollBar()
{
    const double visible = m_chart->visibleSeconds();
    const int total = m_chart->seconds();
    // Changing the range can also change the value; the signal would move the chart while its own
    // change is being handled.
    const QSignalBlocker block(m_scroll);
    // Rounded up so that the very end can be reached; clampView in the chart takes back any
    // excess.
    m_scroll->setRange(0, std::max(0, static_cast<int>(std::ceil((total - visible) * kScrollUnitsPerSecond))));
    m_scroll->setPageStep(std::max(1, static_cast<int>(visible * kScrollUnitsPerSecond)));
    m_scroll->setSingleStep(kScrollUnitsPerSecond);
    m_scroll->setValue(static_cast<int>(std::lround(m_chart->firstSecond() * kScrollUnitsPerSecond)));
    // Hidden when there is nothing to scroll, as at the fitted zoom.
    m_scroll->setVisible(m_scroll->maximum() > 0);
}

// Covers the timeline as a whole, whatever streams are picked in the list. Empty without a
// timeline.
QByteArray TimelinePane::csv() const
{
    return m_chart->timeline() ? m_chart->timeline()->csv() : QByteArray();
}

void TimelinePane::copyCsv() const
{
    if (m_chart->timeline())
        QApplication::clipboard()->setText(QString::fromUtf8(csv()));
}

// Writes SVG for a path ending in .svg and PNG for any other. QSaveFile replaces the target only
// in commit, so each early return leaves an existing file as it was.
bool TimelinePane::savePicture(const QString& path) const
{
    if (!m_chart->timeline())
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // A chart without a size yet would give an empty picture, so a fixed size is used.
    const QSize size = m_chart->size().isEmpty() ? QSize(900, 300) : m_chart->size();
    if (path.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)) {
        QSvgGenerator svg;
        svg.setOutputDevice(&file);
        svg.setSize(size);
        // One unit of the drawing equals one pixel of the chart, so render needs no scaling.
        svg.setViewBox(QRect(QPoint(0, 0), size));
        svg.setTitle(tr("Timeline of %1").arg(QFileInfo(m_path).fileName()));
        QPainter painter(&svg);
        m_chart->render(painter, size);
        // The SVG is completed when painting ends, which must happen before the file is committed.
        if (!painter.end())
            return false;
    } else {
        // At least twice the pixels of the screen, so that the picture stays sharp when printed.
        const qreal ratio = std::max<qreal>(2, m_chart->devicePixelRatioF());
        // The image has more pixels but the same logical size: 900 by 300 at ratio 2 becomes 1800
        // by 600, and render still draws in 900 by 300.
        QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        m_chart->render(painter, size);
        // Painting has to be finished before the image is read for saving.
        painter.end();
        if (!image.save(&file, "PNG"))
            return false;
    }
    // Write errors that went unnoticed until now also make this false.
    return file.commit();
}

// Opens the dialog without waiting for it; the saving happens in the fileSelected handler, and the
// dialog deletes itself when closed.
void TimelinePane::chooseAndSavePicture()
{
    if (!m_chart->timeline())
        return;
    auto* dialog = new QFileDialog(window(), tr("Save Picture"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    const QString png = tr("PNG picture (*.png)"), svg = tr("SVG picture (*.svg)");
    dialog->setNameFilters({png, svg});
    dialog->setDefaultSuffix(QStringLiteral("png"));
    const QFileInfo source(m_path);
    dialog->setDirectory(source.absolutePath());
    // Only the last suffix is dropped: "trip.part1.mkv" suggests "trip.part1 timeline.png".
    dialog->selectFile(tr("%1 timeline.png").arg(source.completeBaseName()));
    // The suffix is what savePicture goes by, so a name typed without one must get that of the
    // chosen filter.
    connect(dialog, &QFileDialog::filterSelected, dialog, [dialog, svg](const QString& filter) {
        dialog->setDefaultSuffix(filter == svg ? QStringLiteral("svg") : QStringLiteral("png"));
    });
    // With the pane as context, the connection ends with it and the handler never runs on a
    // deleted pane.
    connect(dialog, &QFileDialog::fileSelected, this, [this](const QString& path) {
        if (!savePicture(path)) {
            auto* box =
                new QMessageBox(QMessageBox::Warning, tr("Save Picture"),
                                tr("The picture could not be saved as %1.").arg(path), QMessageBox::Ok, window());
            box->setAttribute(Qt::WA_DeleteOnClose);
            // Shown without blocking, like the file dialog, and deleted when closed.
            box->open();
        }
    });
    dialog->open();
}

void TimelinePane::changeEvent(QEvent* event)
{
    // The colours of the figures' marks follow the palette.
    if (event->type() == QEvent::PaletteChange)
        QTimer::singleShot(0, this, &TimelinePane::updateFigures); // once the chart has its new palette too
    QWidget::changeEvent(event);
}
