/*
 * Sets up the analysis engines and runs an analysis in the calling thread, turning exceptions into
 * a null answer with a reason. The direct seam prepares the engines itself before each analysis,
 * so its caller need not.
 */
#include "pipeline/AnalysisSeam.h"

#include "engines/image/oEXIV2.h"
#include "engines/media/oMediaInfo.h"

#include <exception>
#include <mutex>

void setUpImageEngineOnce()
{
    static std::once_flag done;
    std::call_once(done, [] { oEXIV2::setupLibrary(); });
}

void setUpEnginesOnce()
{
    static std::once_flag done;
    std::call_once(done, [] {
        // This has a flag of its own, so nesting it cannot deadlock, and an earlier image set-up
        // is not repeated.
        setUpImageEngineOnce();
        oMediaInfo::setupLibrary();
    });
}

void prepareEnginesOnce()
{
    setUpImageEngineOnce();
    oMediaInfo::setUpLocale();
}

AnalysisSeam::~AnalysisSeam() = default;

std::shared_ptr<const VeltrixData> DirectAnalysisSeam::analyse(const QString& path, const AnalysisOptions& options,
                                                               TagrelayStayOpenProcess* bridge)
{
    // Otherwise a reason left by the previous file would be reported for this one.
    m_failureReason.clear();
    prepareEnginesOnce();
    try {
        return VeltrixData::dataAboutFileWithOptionsAndExifTool(path, options, bridge);
    } catch (const std::exception& error) {
        // An escaping exception would end the whole program from a worker thread.
        m_failureReason = QString::fromUtf8(error.what());
    } catch (...) {
        m_failureReason = QStringLiteral("unknown failure");
    }
    return nullptr;
}

AnalysisSeamFactory directAnalysisSeamFactory()
{
    return [] { return std::make_unique<DirectAnalysisSeam>(); };
}
