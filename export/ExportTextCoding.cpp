/*
 * Escapes text for the HTML and XML outputs. Both codings look characters up in one entity table,
 * but XML keeps only its five predefined names and writes the rest as numbers. Line breaks are a
 * separate step that emits markup, so it has to run after htmlEntities(), which would otherwise
 * escape the tags.
 */
#include "export/ExportTextCoding.h"

#include "core/NativePath.h"

namespace {

struct Entity {
    char16_t character;
    const char* name;
};

// The XHTML 1.0 special-character set.
constexpr Entity kEntities[] = {
    {0x0022, "quot"},   {0x0026, "amp"},    {0x0027, "apos"},   {0x003C, "lt"},     {0x003E, "gt"},
    {0x0152, "OElig"},  {0x0153, "oelig"},  {0x0160, "Scaron"}, {0x0161, "scaron"}, {0x0178, "Yuml"},
    {0x02C6, "circ"},   {0x02DC, "tilde"},  {0x2002, "ensp"},   {0x2003, "emsp"},   {0x2009, "thinsp"},
    {0x200C, "zwnj"},   {0x200D, "zwj"},    {0x200E, "lrm"},    {0x200F, "rlm"},    {0x2013, "ndash"},
    {0x2014, "mdash"},  {0x2018, "lsquo"},  {0x2019, "rsquo"},  {0x201A, "sbquo"},  {0x201C, "ldquo"},
    {0x201D, "rdquo"},  {0x201E, "bdquo"},  {0x2020, "dagger"}, {0x2021, "Dagger"}, {0x2030, "permil"},
    {0x2039, "lsaquo"}, {0x203A, "rsaquo"}, {0x20AC, "euro"},
};

const char* htmlEntityName(char16_t c)
{
    // A linear scan over the small table; null means the character needs no entity, and both
    // callers use it as that test.
    for (const Entity& e : kEntities)
        if (e.character == c)
            return e.name;
    return nullptr;
}

bool isXmlPredefined(char16_t c)
{
    return c == u'"' || c == u'&' || c == u'\'' || c == u'<' || c == u'>';
}

bool isLineBreak(char16_t c)
{
    return c == 0x000A || c == 0x000D || c == 0x0085 || c == 0x000C || c == 0x2028 || c == 0x2029;
}

} // namespace

QString ExportTextCoding::htmlEntities(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar ch : text) {
        if (const char* name = htmlEntityName(ch.unicode()))
            out += QLatin1Char('&') + QLatin1String(name) + QLatin1Char(';');
        else
            out += ch;
    }
    return out;
}

QString ExportTextCoding::xmlAttribute(const QString& text)
{
    // The references go in after the entity pass. Put in before it, their ampersand would be
    // escaped too and a tab would read "&amp;#x9;".
    QString out = xmlEntities(text);
    out.replace(QLatin1Char('\t'), QLatin1String("&#x9;"));
    out.replace(QLatin1Char('\n'), QLatin1String("&#xA;"));
    out.replace(QLatin1Char('\r'), QLatin1String("&#xD;"));
    return out;
}

QString ExportTextCoding::xmlEntities(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // Whole pairs are taken before the tests below, because the low half of a valid pair can
        // lie in the byte range: U+1F480 is D83D DC80. The second half is consumed here by the
        // extra increment.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
            out += text[i];
            out += text[++i];
        } else if (c >= 0xDC80 && c <= 0xDCFF) {
            // Tested before the general surrogate case, which would turn the byte into U+FFFD and
            // lose its value.
            out += NativePath::escapedBytes(text.mid(i, 1)); // a byte of a file name that is not UTF-8
        } else if ((c < 0x20 && c != 0x09 && c != 0x0A && c != 0x0D) || c == 0xFFFE || c == 0xFFFF ||
                   QChar::isSurrogate(c)) {
            out += QChar(QChar::ReplacementCharacter);
        } else if (const char* name = htmlEntityName(c)) {
            // An en dash, U+2013, has the table name "ndash" but comes out as "&#x2013;", since an
            // XML parser without a DTD rejects the name.
            if (isXmlPredefined(c))
                out += QLatin1Char('&') + QLatin1String(name) + QLatin1Char(';');
            else
                out += QString::asprintf("&#x%X;", static_cast<unsigned>(c));
        } else {
            out += text[i];
        }
    }
    return out;
}

QString ExportTextCoding::htmlLineBreaks(const QString& text)
{
    static const QString br = QStringLiteral("<br />");
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const char16_t c = text[i].unicode();
        if (!isLineBreak(c)) {
            out += text[i++];
            continue;
        }
        // A pair counts as one break only when the outer loop stands on its CR, so CR LF CR LF
        // gives two tags.
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) {
            out += br;
            i += 2;
            continue;
        }
        // Takes the whole run at once, one tag per character; LF CR LF therefore gives three.
        while (i < text.size() && isLineBreak(text[i].unicode())) {
            out += br;
            ++i;
        }
    }
    return out;
}
