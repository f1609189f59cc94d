/*
 * Fills the analysis result either bare, from path and options, or finished, from an assembly's
 * findings.
 */
#include "analysis/VeltrixData.h"

// Leaves every kind flag false, isUnknown included.
VeltrixData::VeltrixData(QString path, AnalysisOptions options)
    : m_filename(std::move(path)), m_options(std::move(options))
{
}

VeltrixData::VeltrixData(QString path, AnalysisOptions options, AnalysisFindings findings)
    : m_filename(std::move(path)), m_options(std::move(options)), m_duration(findings.duration),
      m_isImage(findings.isImage), m_isVideo(findings.isVideo), m_isAudio(findings.isAudio),
      m_isUnknown(!findings.isImage && !findings.isVideo && !findings.isAudio), m_dict(std::move(findings.record)),
      m_toolInfo(std::move(findings.toolInfo)), m_treeData(std::move(findings.treeData))
{
    // Runs last, once the record and kinds are set.
    m_mapLocation = findMapLocation();
}
