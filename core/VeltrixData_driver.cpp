/*
 * Fills a VeltrixData from its file through oMediaInfo; when the file does not open, the flags are
 * cleared but m_dict keeps its earlier content.
 */
#include "core/VeltrixData.h"

#include "core/Log.h"
#include "engines/media/oMediaInfo.h"

bool VeltrixData::doProcess()
{
    m_isImage = m_isVideo = m_isAudio = m_isUnknown = false;
    oMediaInfo mi;
    if (!mi.Open(m_filename)) {
        VLOG("Failed to parse with MI: %s", qUtf8Printable(m_filename));
        return false;
    }
    GeneralInfo general = prepareMediainfoGeneral(mi);
    ResultRecord record = prepareMediainfoData(mi, general);
    // The move comes after prepareMediainfoData, which still needs general filled.
    record.general = std::move(general);
    m_dict = std::move(record);
    m_isUnknown = !m_isImage && !m_isVideo && !m_isAudio;
    m_mapLocation = findMapLocation();
    return true;
}
