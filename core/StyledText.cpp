#include "core/StyledText.h"

StyledText& StyledText::append(const QString& text, bool asTitle)
{
    if (asTitle && !text.isEmpty())
        m_titleRanges.append({m_text.size(), text.size()});
    m_text += text;
    return *this;
}

StyledText& StyledText::append(const StyledText& other)
{
    const qsizetype offset = m_text.size();
    for (const Range& r : other.m_titleRanges)
        m_titleRanges.append({r.start + offset, r.length});
    m_text += other.m_text;
    return *this;
}
