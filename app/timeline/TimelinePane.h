#pragma once

#include "engines/timeline/StreamTimeline.h"
#include "pipeline/analyzer/AnalyzerCommand.h"

#include <QDateTime>
#include <QHash>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QScrollBar;
class QToolButton;
class Settings;
class TimelineChart;

// The stream timeline of the selected file, a pane below the Extended tab's parameters: a header
// that opens and closes it, the chart (TimelineChart) with its stream picker, zoom, copy as CSV and
// save as PNG or SVG, and the figures of each stream beside it. The pane sits with the parameters
// of the same file, so bit rates and frame rates are read next to the picture, and the tabs stay
// as they are.
//
// Reading is on demand: when the pane is opened, or the file changes while it is open, the
// timeline of the file is read in a fresh veltrix-analyzer helper (the engine command Timeline),
// with its progress shown and a Cancel button that kills the helper. A file the helper cannot read (or that
// crashes it) shows the helper's reason; the window goes on. The last timelines read are kept
// for the session, as long as their file has not changed.
//
// Ownership: owns its command and the timelines it keeps. Threads: main thread only.
class TimelinePane : public QWidget {
    Q_OBJECT
public:
    using OptionsSource = std::function<AnalyzerCommand::Options()>;

    explicit TimelinePane(QWidget* parent = nullptr);
    ~TimelinePane() override;

    // Puts a closed pane below content in its parent's box layout. The options of each reading come
    // from the settings ("analyzeInProcess", "analyzerTimeLimit").
    static TimelinePane* addBelow(QWidget* content, const Settings& settings);
    // Puts the pane's controls right after before in the window's Tab order, in their own order.
    void followInFocusChain(QWidget* before);

    void setOptionsSource(OptionsSource source) { m_optionsSource = std::move(source); }
    // The selected file; empty when none is. Reads it when the pane is open.
    void setFile(const QString& path);
    const QString& file() const { return m_path; }
    void setExpanded(bool expanded);
    bool isExpanded() const;

    void readTimeline();
    void cancel();
    bool isReading() const { return m_command != nullptr; }

    TimelineChart* chart() const { return m_chart; }
    QComboBox* streamPicker() const { return m_streams; }
    QString statusText() const;
    QString figuresText() const; // the figures beside the chart, as plain text
    // The timeline shown as CSV, as veltrix-cli --timeline writes it; empty without one.
    QByteArray csv() const;
    void copyCsv() const;
    // A picture of the chart: SVG when the name ends in .svg, PNG otherwise. Never leaves half a file.
    bool savePicture(const QString& path) const;

signals:
    void timelineShown(); // a timeline is on screen
    void timelineFailed(const QString& reason);

protected:
    void changeEvent(QEvent* event) override;

private:
    struct Kept {
        std::shared_ptr<const FileTimeline> timeline;
        QDateTime modified;
        qint64 size = 0;
    };
    void finished(quint64 generation, const QString& path, const EngineCommand::Result& result);
    void showTimeline(std::shared_ptr<const FileTimeline> timeline);
    void showFailure(const QString& text);
    void setReading(bool reading);
    void pickStream();
    void updateFigures();
    void updateScrollBar();
    void chooseAndSavePicture();
    std::shared_ptr<const FileTimeline> keptTimeline(const QString& path) const;

    OptionsSource m_optionsSource;
    QString m_path;
    std::unique_ptr<AnalyzerCommand> m_command;
    quint64 m_generation = 0;
    QHash<QString, Kept> m_kept;
    QStringList m_keptOrder; // oldest first
    QTimer m_readSoon;

    QToolButton* m_toggle = nullptr;
    QLabel* m_status = nullptr;
    QProgressBar* m_progress = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_read = nullptr;
    QWidget* m_body = nullptr;
    QComboBox* m_streams = nullptr;
    QToolButton* m_zoomIn = nullptr;
    QToolButton* m_zoomOut = nullptr;
    QToolButton* m_zoomFit = nullptr;
    QPushButton* m_copy = nullptr;
    QPushButton* m_save = nullptr;
    TimelineChart* m_chart = nullptr;
    QScrollBar* m_scroll = nullptr;
    QLabel* m_figures = nullptr;
};
