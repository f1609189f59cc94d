#include "export/ExportTextCoding.h"

namespace {

const char* htmlEntityName(char16_t c)
{
    switch (c) {
    case 0x0022: return "quot";
    case 0x0026: return "amp";
    case 0x0027: return "apos";
    case 0x003C: return "lt";
    case 0x003E: return "gt";
    case 0x0152: return "OElig";
    case 0x0153: return "oelig";
    case 0x0160: return "Scaron";
    case 0x0161: return "scaron";
    case 0x0178: return "Yuml";
    case 0x02C6: return "circ";
    case 0x02DC: return "tilde";
    case 0x2002: return "ensp";
    case 0x2003: return "emsp";
    case 0x2009: return "thinsp";
    case 0x200C: return "zwnj";
    case 0x200D: return "zwj";
    case 0x200E: return "lrm";
    case 0x200F: return "rlm";
    case 0x2013: return "ndash";
    case 0x2014: return "mdash";
    case 0x2018: return "lsquo";
    case 0x2019: return "rsquo";
    case 0x201A: return "sbquo";
    case 0x201C: return "ldquo";
    case 0x201D: return "rdquo";
    case 0x201E: return "bdquo";
    case 0x2020: return "dagger";
    case 0x2021: return "Dagger";
    case 0x2030: return "permil";
    case 0x2039: return "lsaquo";
    case 0x203A: return "rsaquo";
    case 0x20AC: return "euro";
    default: return nullptr;
    }
}

bool isXmlPredefined(char16_t c)
{
    return c == u'"' || c == u'&' || c == u'\'' || c == u'<' || c == u'>';
}

bool isLineBreak(char16_t c)
{
    return c == 0x000A || c == 0x000D || c == 0x0085 || c == 0x000C || c == 0x2028 || c == 0x2029;
}

}  // namespace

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

QString ExportTextCoding::xmlEntities(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
            out += text[i];
            out += text[++i];
        } else if ((c < 0x20 && c != 0x09 && c != 0x0A && c != 0x0D) || c == 0xFFFE || c == 0xFFFF ||
                   QChar::isSurrogate(c)) {
            out += QChar(QChar::ReplacementCharacter);
        } else if (const char* name = htmlEntityName(c)) {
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
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) {
            out += br;
            i += 2;
            continue;
        }
        while (i < text.size() && isLineBreak(text[i].unicode())) {
            out += br;
            ++i;
        }
    }
    return out;
}
