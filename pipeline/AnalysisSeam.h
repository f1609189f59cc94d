#pragma once

#include "analysis/VeltrixData.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class TagrelayStayOpenProcess;

// The one door through which a DataCacher worker has a file analysed. Each worker creates its own
// seam when it starts (through an AnalysisSeamFactory) and destroys it on its own thread when it
// ends, so a seam may own per-worker resources, such as a helper process, without any locking.
//
// Threads: every method runs on the owning worker only.
// Failures: analyse answers null when the file could not be analysed, never throws; then
// failureReason tells why when the seam knows more than the engines' own log (for example "the
// media engine stopped responding"), and is empty otherwise.
class AnalysisSeam {
public:
    virtual ~AnalysisSeam();

    // The bridge is the worker's (null when it has none); it is only borrowed for the call.
    virtual std::shared_ptr<const VeltrixData> analyse(const QString& path, const AnalysisOptions& options,
                                                       TagrelayStayOpenProcess* bridge) = 0;
    // Why the last analyse answered null; empty when there is nothing to add.
    virtual QString failureReason() const { return {}; }
    // Whether the worker should start its own stay-open bridge when the options ask for ExifTool.
    // A seam that runs the analysis elsewhere, with a bridge of its own, answers false.
    virtual bool usesWorkerBridge() const { return true; }
    // The worker's stop request, set before the first analysis; a seam that can abandon an
    // analysis in flight (a helper process) watches it and answers null at once when it is set.
    virtual void setCancelFlag(const std::atomic<bool>* flag) { (void)flag; }
    // A seam that analyses elsewhere may start on the worker's next file while it still answers the
    // current one, so that the analysis never waits for the worker. When it answers true, the
    // worker may name that file through queueAhead before calling analyse for the current one,
    // and then asks for the named file next, whatever becomes of the current one.
    virtual bool startsAhead() const { return false; }
    virtual void queueAhead(const QString& path) { (void)path; }
    // The worker's answer whether a file the user selected waits to be analysed before the file
    // named ahead (given); set before the first analysis. A seam that works ahead asks it while it
    // waits, and takes back the file named ahead when that file's analysis has not begun.
    using SelectionCheck = std::function<bool(const QString& namedAhead)>;
    virtual void setSelectionCheck(SelectionCheck check) { (void)check; }
    // Whether the last analyse answered null because its file was taken back unanalysed; the
    // worker then queues it again behind the selected files.
    virtual bool wasWithdrawn() const { return false; }
};

// Runs the analysis driver in the worker's own thread.
class DirectAnalysisSeam : public AnalysisSeam {
public:
    std::shared_ptr<const VeltrixData> analyse(const QString& path, const AnalysisOptions& options,
                                               TagrelayStayOpenProcess* bridge) override;
    QString failureReason() const override { return m_failureReason; }

private:
    QString m_failureReason;
};

// Called once on each worker as it starts, possibly on several workers at once; answers the
// worker's seam (never null).
using AnalysisSeamFactory = std::function<std::unique_ptr<AnalysisSeam>()>;

AnalysisSeamFactory directAnalysisSeamFactory();

// The engines' process-wide set-up (oEXIV2, oMediaInfo), done once by whoever asks first; any
// analysis in this process needs it, while a program whose helpers do all the analyses never does.
void setUpEnginesOnce();
// The image engine's set-up alone, which costs little. A helper does only this: the media engine
// sets itself up on the first use of its library, so a helper that reads only images never loads it.
void setUpImageEngineOnce();
// What an analysis in this process needs before its workers start: the image engine and the
// media engine's locale. The media engine's library is then opened and set up by its first use,
// so a run over images alone never loads it.
void prepareEnginesOnce();
