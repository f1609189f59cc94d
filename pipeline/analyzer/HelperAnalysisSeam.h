#pragma once

#include "core/AnalysisProgress.h"
#include "pipeline/AnalysisSeam.h"
#include "pipeline/analyzer/AnalyzerProcess.h"

#include <QHash>
#include <QStringList>

#include <chrono>
#include <optional>

class Settings;

// How a worker's helper is run.
struct HelperOptions {
    QString program = AnalyzerProcess::helperProgram();
    // The helper is killed when it reports nothing for this long: progress, not total time, is
    // limited, so a long digest or a long stream that keeps reporting is never cut short.
    std::chrono::milliseconds timeLimit{20000};
    // Once an engine call has read to the end of the file, the silence it is allowed: the data is
    // all read, so an engine that shows no progress of its own for this long is spinning.
    std::chrono::milliseconds endGrace{2000};
};

// Runs each analysis in the worker's veltrix-analyzer helper, started on first use. The file named
// ahead is sent at once, so the helper goes on without waiting; when the user selects another file
// meanwhile, the seam takes the file sent ahead back (a Withdraw request) unless its analysis has
// begun, so that the selected file comes right after the one in flight. When the helper
// dies or reports nothing within the time limit, the seam kills it (and with it its ExifTool
// child), answers null with the reason ("the media engine stopped responding", "the image engine
// crashed", ...), and starts a fresh helper for the next file. The helper brings its own ExifTool
// bridge, so the worker needs none.
//
// When the helper cannot be started at all, the seam logs one warning and analyses in the worker's
// own thread from then on.
//
// Ownership: owns the helper process. Threads: the owning worker only; the helper is tied to the
// thread that started it. The cancel flag is read while waiting: once it is set, the helper is
// killed at once (within a polling slice of 50 ms) and analyse answers null.
class HelperAnalysisSeam : public AnalysisSeam {
public:
    explicit HelperAnalysisSeam(HelperOptions options);
    ~HelperAnalysisSeam() override;

    std::shared_ptr<const VeltrixData> analyse(const QString& path, const AnalysisOptions& options,
                                               TagrelayStayOpenProcess* bridge) override;
    QString failureReason() const override { return m_failureReason; }
    bool usesWorkerBridge() const override { return false; }
    void setCancelFlag(const std::atomic<bool>* flag) override { m_cancel = flag; }
    bool startsAhead() const override { return !m_fallback; }
    void queueAhead(const QString& path) override { m_ahead = path; }
    void setSelectionCheck(SelectionCheck check) override { m_selectionWaits = std::move(check); }
    bool wasWithdrawn() const override { return m_withdrawn; }

    // Starts one helper now, on the calling thread, for the first seam that needs one: its start-up
    // (loading the engine libraries) then overlaps with the caller's own. Call it on a thread that
    // lives as long as the program (the main thread), before the run; a helper nobody takes is
    // killed at exit. Does nothing when the settings choose the in-process path.
    static void warmUp(const Settings& settings);

    // The helper in use, if any (diagnostics and tests).
    pid_t helperProcessId() const { return m_process ? m_process->processId() : -1; }

    // "the media engine stopped responding", "the analyzer crashed (signal 11)", ...
    static QString stoppedRespondingReason(AnalysisProgress::Stage stage);
    static QString crashedReason(AnalysisProgress::Stage stage, int signal, int exitStatus);
    // "the media engine stopped making progress": given up after the grace at the end of the file.
    static QString stoppedMakingProgressReason(AnalysisProgress::Stage stage);

private:
    bool ensureProcess();
    bool send(const QString& path, const AnalysisOptions& options);
    void dropProcess();

    HelperOptions m_options;
    std::unique_ptr<AnalyzerProcess> m_process;
    std::unique_ptr<DirectAnalysisSeam> m_fallback; // once the helper could not start
    std::unique_ptr<TagrelayStayOpenProcess> m_fallbackBridge;
    const std::atomic<bool>* m_cancel = nullptr;
    QString m_failureReason;
    // The files the helper was asked for and has not answered yet, in its order: the one it works
    // on, and the one it takes next.
    QStringList m_sent;
    std::optional<QString> m_ahead; // named by the worker, not sent yet
    SelectionCheck m_selectionWaits;
    // A Withdraw is on its way for the second file sent; the helper's answer to it is still due.
    bool m_withdrawing = false;
    bool m_withdrawn = false; // the last analyse's file was taken back
};

// The helper when it can run, or the worker's own thread when the settings ask for it
// ("analyzeInProcess") or no helper is installed (logged once).
AnalysisSeamFactory analysisSeamFactoryForSettings(const Settings& settings);
AnalysisSeamFactory helperAnalysisSeamFactory(HelperOptions options);
