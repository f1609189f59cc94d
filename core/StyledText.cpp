/*
 * Keeps text and its title runs in step through copying, comparing and appending. The runs sit
 * behind a pointer that stays null until addRange needs it, so copies duplicate the list and
 * readers go through titleRanges.
 */
#include "core/StyledText.h"

StyledText::StyledText(const StyledText& other)
    : m_text(other.m_text),
      m_titleRanges(other.m_titleRanges ? std::make_unique<QList<Range>>(*other.m_titleRanges) : nullptr)
{
}

StyledText& StyledText::operator=(const StyledText& other)
{
    if (this != &other) {
        m_text = other.m_text;
        m_titleRanges = other.m_titleRanges ? std::make_unique<QList<Range>>(*other.m_titleRanges) : nullptr;
    }
    return *this;
}

const QList<StyledText::Range>& StyledText::titleRanges() const
{
    static const QList<Range> none;
    return m_titleRanges ? *m_titleRanges : none;
}

bool StyledText::operator==(const StyledText& other) const
{
    // Compared through titleRanges, so a null pointer equals an empty list.
    return m_text == other.m_text && titleRanges() == other.titleRanges();
}

void StyledText::addRange(Range range)
{
    if (!m_titleRanges)
        m_titleRanges = std::make_unique<QList<Range>>();
    m_titleRanges->append(range);
}

StyledText& StyledText::append(const QString& text, bool asTitle)
{
    // Recorded before the text grows, as the old size is the run's start: "cde" after "ab" gives
    // {2, 3}. Empty text adds no run.
    if (asTitle && !text.isEmpty())
        addRange({m_text.size(), text.size()});
    m_text += text;
    return *this;
}

StyledText& StyledText::append(const StyledText& other)
{
    const qsizetype offset = m_text.size();
    for (const Range& r : other.titleRanges())
        addRange({r.start + offset, r.length});
    m_text += other.m_text;
    return *this;
}
