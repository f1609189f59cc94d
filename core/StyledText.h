#pragma once

#include <QList>
#include <QString>

#include <memory>

// Text with the runs that are set in the title face (italic in the panes). The core only marks
// the runs; whoever draws picks the font, so workers never create fonts. A plain string is a
// StyledText without runs, which is why the conversion from QString is implicit.
class StyledText {
public:
    struct Range {
        qsizetype start = 0;
        qsizetype length = 0;
        bool operator==(const Range&) const = default;
    };

    StyledText() = default;
    StyledText(QString text) : m_text(std::move(text)) {}             // NOLINT(google-explicit-constructor)
    StyledText(const char* text) : m_text(QString::fromUtf8(text)) {} // NOLINT(google-explicit-constructor)
    StyledText(const StyledText& other);
    StyledText(StyledText&&) noexcept = default;
    StyledText& operator=(const StyledText& other);
    StyledText& operator=(StyledText&&) noexcept = default;
    ~StyledText() = default;

    const QString& plainText() const { return m_text; }
    const QList<Range>& titleRanges() const;
    bool isStyled() const { return m_titleRanges != nullptr; }
    bool isEmpty() const { return m_text.isEmpty(); }

    // Appends text; with asTitle the appended characters form one title run.
    StyledText& append(const QString& text, bool asTitle = false);
    StyledText& append(const StyledText& other);

    bool operator==(const StyledText& other) const;

private:
    friend class VeltrixDataCodec;

    void addRange(Range range);

    QString m_text;
    // Null when no run is styled, as for nearly every value: a result holds hundreds of values and
    // a list holds results by the thousand, so the empty case costs one pointer.
    std::unique_ptr<QList<Range>> m_titleRanges;
};
