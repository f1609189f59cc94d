/*
 * Serialises an ExportValue tree to indented JSON. Writer visits the variant and picks the
 * writeValue() overload for the held type; lists and objects call back into write() with two more
 * spaces and one more level. A false result from any level travels straight up, and the partly
 * filled text is then dropped, so a caller gets the whole document or nothing.
 */
#include "export/JsonExportWriter.h"

#include "core/NativePath.h"

#include <cmath>

namespace {

constexpr int kMaximumDepth = 100;

void appendString(QString& out, const QString& value)
{
    // Bytes of a file name that are not UTF-8 as "\xff": the file stays valid UTF-8.
    const QString text = NativePath::escapedBytes(value);
    // The escaping of bytes has already run, so the backslash it puts in is doubled below like any
    // other: "\xff" stands in the file as "\\xff", and a JSON reader gets "\xff" back.
    out += QLatin1Char('"');
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        switch (c) {
        case u'"':
            out += QLatin1String("\\\"");
            break;
        case u'\\':
            out += QLatin1String("\\\\");
            break;
        case 8:
            out += QLatin1String("\\b");
            break;
        case 9:
            out += QLatin1String("\\t");
            break;
        case 10:
            out += QLatin1String("\\n");
            break;
        case 12:
            out += QLatin1String("\\f");
            break;
        case 13:
            out += QLatin1String("\\r");
            break;
        default:
            if (c < 0x20)
                out += QString::asprintf("\\u%04x", static_cast<unsigned>(c));
            else
                out += ch;
        }
    }
    out += QLatin1Char('"');
}

class Writer {
public:
    QString out;

    bool write(const ExportValue& value, int indent, int depth)
    {
        return std::visit([&](const auto& v) { return writeValue(v, indent, depth); }, value.storage());
    }

private:
    static QString spaces(int n) { return QString(n, QLatin1Char(' ')); }

    bool writeValue(std::monostate, int, int)
    {
        out += QLatin1String("null");
        return true;
    }
    bool writeValue(bool b, int, int)
    {
        out += b ? QLatin1String("true") : QLatin1String("false");
        return true;
    }
    bool writeValue(int64_t n, int, int)
    {
        out += QString::number(n);
        return true;
    }
    bool writeValue(double d, int, int)
    {
        // JSON has no spelling for NaN or infinity, so the whole export fails here.
        if (!std::isfinite(d))
            return false;
        // Seventeen significant digits are enough to read back the same double, at the price of
        // longer text: 0.1 is written as 0.10000000000000001.
        out += QString::asprintf("%.17g", d);
        return true;
    }
    bool writeValue(const QString& s, int, int)
    {
        appendString(out, s);
        return true;
    }
    bool writeValue(const ExportValue::List& items, int indent, int depth)
    {
        // depth counts the containers already open around this one. The outermost has depth 0, so
        // the hundredth still passes with 100 and the next one fails.
        if (depth + 1 > kMaximumDepth)
            return false;
        out += QLatin1String("[\n");
        for (size_t i = 0; i < items.size(); ++i) {
            if (i > 0)
                out += QLatin1String(",\n");
            out += spaces(indent + 2);
            if (!write(items[i], indent + 2, depth + 1))
                return false;
        }
        if (!items.empty())
            out += QLatin1Char('\n');
        // The opening line break is written even for an empty list, which thus comes out as "[", a
        // line break, the indentation and "]".
        out += spaces(indent) + QLatin1Char(']');
        return true;
    }
    bool writeValue(const ExportValue::Members& members, int indent, int depth)
    {
        if (depth + 1 > kMaximumDepth)
            return false;
        out += QLatin1String("{\n");
        for (size_t i = 0; i < members.size(); ++i) {
            if (i > 0)
                out += QLatin1String(",\n");
            out += spaces(indent + 2);
            appendString(out, members[i].first);
            out += QLatin1String(": ");
            if (!write(members[i].second, indent + 2, depth + 1))
                return false;
        }
        if (!members.empty())
            out += QLatin1Char('\n');
        out += spaces(indent) + QLatin1Char('}');
        return true;
    }
};

} // namespace

std::optional<QByteArray> JsonExportWriter::serialize(const ExportValue& value)
{
    Writer writer;
    if (!writer.write(value, 0, 0))
        return std::nullopt;
    return writer.out.toUtf8();
}

std::optional<QByteArray> JsonExportWriter::serializeListElement(const ExportValue& value)
{
    Writer writer;
    // Indent 2 and depth 1 stand for the enclosing list, so nested lines and the depth limit match
    // those of a full serialize(). The two spaces before the element itself are left to the
    // caller.
    if (!writer.write(value, 2, 1))
        return std::nullopt;
    return writer.out.toUtf8();
}

std::optional<QByteArray> JsonExportWriter::write(const ExportEntryList& entries) const
{
    return serialize(ExportValue::exportObjectForEntries(entries, m_skipFilePrivate));
}
