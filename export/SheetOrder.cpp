/*
 * Orders rows by the text of their cells, reading dates, clock times, sizes, durations and other
 * numbers by magnitude. sortedOrder turns each cell into a key once, through forCell and
 * magnitude, then sorts row indexes by comparing keys. magnitude tries the readers from the
 * strictest shape to the loosest: date, clock time, then number with unit. Where magnitudes tie or
 * a cell has none, naturalCompare decides on the case-folded text. The readers take a position in
 * the text and write their results only on success, so a failed attempt leaves the caller free to
 * try the next one.
 */
#include "export/SheetOrder.h"

#include <QDate>
#include <QHash>

#include <algorithm>
#include <cmath>

namespace {

// ASCII digits only, unlike QChar::isDigit. An index past the end gives false, so callers can look
// ahead without a bounds check of their own.
bool isDigit(const QString& t, qsizetype i)
{
    return i < t.size() && t.at(i).unicode() >= '0' && t.at(i).unicode() <= '9';
}

// Does no check: the caller must have seen isDigit succeed at i.
int digitAt(const QString& t, qsizetype i)
{
    return t.at(i).unicode() - '0';
}

// Reads n digits at i; -1 when they are not all there.
int fixedDigits(const QString& t, qsizetype i, int n)
{
    // A further digit after the n is not looked at; callers that care test for it themselves.
    int v = 0;
    for (int k = 0; k < n; ++k) {
        if (!isDigit(t, i + k))
            return -1;
        v = v * 10 + digitAt(t, i + k);
    }
    return v;
}

void skipSpaces(const QString& t, qsizetype& i)
{
    while (i < t.size() && t.at(i).isSpace())
        ++i;
}

// "2024-05-01", "2024:05:01", then an optional " 10:20" or "T10:20:30.5", then an optional zone
// ("Z", "UTC", "+02:00", "-0500"): seconds on one scale, the zone applied.
enum class DateRead { NotADate, Date, InvalidDate };

// value is set only when the result is Date. InvalidDate is kept apart from NotADate so that
// magnitude stops there; otherwise "2024-13-01" would go on to readNumber and sort as 2024.
DateRead readDate(const QString& t, qsizetype i, double& value)
{
    const int year = fixedDigits(t, i, 4);
    if (year < 0 || i + 4 >= t.size())
        return DateRead::NotADate;
    const QChar sep = t.at(i + 4);
    if (sep != QLatin1Char('-') && sep != QLatin1Char(':'))
        return DateRead::NotADate;
    const int month = fixedDigits(t, i + 5, 2);
    // Both separators must be the same, so "2024-05:01" is not a date.
    if (month < 0 || i + 7 >= t.size() || t.at(i + 7) != sep)
        return DateRead::NotADate;
    const int day = fixedDigits(t, i + 8, 2);
    // A digit straight after the day means a longer run of digits, not a date.
    if (day < 0 || isDigit(t, i + 10))
        return DateRead::NotADate;
    const QDate date(year, month, day);
    // "0000:00:00" is how cameras write an unset date: no magnitude, it sorts as text.
    if (!date.isValid())
        return DateRead::InvalidDate;
    // Whole days in seconds, so that the time of day and the zone can simply be added.
    double seconds = double(date.toJulianDay()) * 86400.0;
    qsizetype p = i + 10;
    if (p < t.size() && (t.at(p) == QLatin1Char(' ') || t.at(p) == QLatin1Char('T'))) {
        const int h = fixedDigits(t, p + 1, 2);
        // Stays -1 unless both hour and minute are there; the cell then counts as the date alone,
        // at midnight.
        const int m = h >= 0 && p + 3 < t.size() && t.at(p + 3) == QLatin1Char(':') ? fixedDigits(t, p + 4, 2) : -1;
        if (m >= 0) {
            seconds += h * 3600.0 + m * 60.0;
            p += 6;
            if (p < t.size() && t.at(p) == QLatin1Char(':') && fixedDigits(t, p + 1, 2) >= 0) {
                seconds += fixedDigits(t, p + 1, 2);
                p += 3;
                if (p < t.size() && t.at(p) == QLatin1Char('.')) {
                    double scale = 0.1;
                    for (++p; isDigit(t, p); ++p, scale /= 10)
                        seconds += digitAt(t, p) * scale;
                }
            }
            skipSpaces(t, p);
            // Local time minus the offset gives UTC: "12:00+02:00" loses 7200 seconds and equals
            // 10:00, while "-0500" adds 18000. "Z", "UTC" and no zone at all need no change, so a
            // time without a zone ranks as if it were UTC.
            if (p < t.size() && (t.at(p) == QLatin1Char('+') || t.at(p) == QLatin1Char('-'))) {
                const int zh = fixedDigits(t, p + 1, 2);
                qsizetype q = p + 3;
                if (q < t.size() && t.at(q) == QLatin1Char(':'))
                    ++q;
                const int zm = fixedDigits(t, q, 2);
                // zh and zm are -1 when their digits are missing, and a half-read zone is then
                // ignored.
                if (zh >= 0 && zm >= 0)
                    seconds -= (t.at(p) == QLatin1Char('+') ? 1 : -1) * (zh * 3600.0 + zm * 60.0);
            }
        }
    }
    value = seconds;
    return DateRead::Date;
}

// "01:02:03", "1:02:03.250", "00:00:05;12" (a time code: the frames only order within a second).
bool readClock(const QString& t, qsizetype i, double& value)
{
    // Hours may have any number of digits, but minutes and seconds need exactly two places and
    // both colons must be there.
    qsizetype p = i;
    double hours = 0;
    if (!isDigit(t, p))
        return false;
    for (; isDigit(t, p); ++p)
        hours = hours * 10 + digitAt(t, p);
    if (p >= t.size() || t.at(p) != QLatin1Char(':'))
        return false;
    const int m = fixedDigits(t, p + 1, 2);
    if (m < 0 || p + 3 >= t.size() || t.at(p + 3) != QLatin1Char(':'))
        return false;
    const int s = fixedDigits(t, p + 4, 2);
    if (s < 0)
        return false;
    // "01:02:03" gives 3600 + 120 + 3 = 3723.
    value = hours * 3600 + m * 60 + s;
    p += 6;
    // Digits after the mark are read as decimals whichever mark it is, so "00:00:05;12" becomes
    // 5.12: enough to order frames, not a true time.
    if (p < t.size() && (t.at(p) == QLatin1Char('.') || t.at(p) == QLatin1Char(';') || t.at(p) == QLatin1Char(':'))) {
        double scale = 0.1;
        for (++p; isDigit(t, p); ++p, scale /= 10)
            value += digitAt(t, p) * scale;
    }
    return true;
}

// A number at i: an optional sign, digits with optional groups of three after a space ("1 920",
// "48 000"), an optional fraction part or a ratio ("1/250").
bool readNumber(const QString& t, qsizetype& i, double& value)
{
    // Works on a copy of the position; i and value change only once a number has been read.
    qsizetype p = i;
    bool negative = false;
    // U+2212 is the typographic minus sign.
    if (p < t.size() && (t.at(p) == QLatin1Char('-') || t.at(p) == QLatin1Char('+') || t.at(p) == QChar(0x2212))) {
        negative = t.at(p) != QLatin1Char('+');
        ++p;
    }
    if (!isDigit(t, p))
        return false;
    double v = 0;
    for (; isDigit(t, p); ++p)
        v = v * 10 + digitAt(t, p);
    // A space joins two digit groups only when exactly three digits follow: "1 920" is 1920, but
    // in "5 1200" the number ends at 5.
    while (p + 3 < t.size() && t.at(p) == QLatin1Char(' ') && fixedDigits(t, p + 1, 3) >= 0 && !isDigit(t, p + 4)) {
        v = v * 1000 + fixedDigits(t, p + 1, 3);
        p += 4;
    }
    if (p + 3 == t.size() && t.at(p) == QLatin1Char(' ') && fixedDigits(t, p + 1, 3) >= 0) {
        v = v * 1000 + fixedDigits(t, p + 1, 3);
        p += 4;
    }
    // A digit must follow the point, so a full stop after a number is left unread.
    if (p + 1 < t.size() && t.at(p) == QLatin1Char('.') && isDigit(t, p + 1)) {
        double scale = 0.1;
        for (++p; isDigit(t, p); ++p, scale /= 10)
            v += digitAt(t, p) * scale;
    } else if (p + 1 < t.size() && t.at(p) == QLatin1Char('/') && isDigit(t, p + 1)) {
        double d = 0;
        for (++p; isDigit(t, p); ++p)
            d = d * 10 + digitAt(t, p);
        // "1/250" gives 0.004. With a zero denominator the numerator stands, which avoids a
        // division by zero.
        if (d != 0)
            v /= d;
    }
    value = negative ? -v : v;
    i = p;
    return true;
}

// Skips spaces before the unit and moves i only when there is one. The slash is accepted for units
// such as "b/s", and U+00B5 is the micro sign.
QString readUnit(const QString& t, qsizetype& i)
{
    qsizetype p = i;
    skipSpaces(t, p);
    const qsizetype start = p;
    while (p < t.size() && (t.at(p).isLetter() || t.at(p) == QLatin1Char('/') || t.at(p) == QChar(0xB5)))
        ++p;
    if (p == start)
        return QString();
    i = p;
    return t.mid(start, p - start);
}

enum class UnitKind { None, Duration, Size, Other };

// Sets the factor to the base unit and tells magnitude how to go on: a Duration may have more
// parts, a Size may have an exact count in parentheses. Names match by case. An unknown unit gives
// Other with factor 1, so the number counts as written.
UnitKind unitScale(const QString& unit, double& scale)
{
    struct Unit {
        const char* name;
        double scale;
        UnitKind kind;
    };
    static const Unit units[] = {
        {"h", 3600, UnitKind::Duration},
        {"min", 60, UnitKind::Duration},
        {"mn", 60, UnitKind::Duration},
        {"s", 1, UnitKind::Duration},
        {"ms", 1e-3, UnitKind::Duration},
        {"\xC2\xB5s", 1e-6, UnitKind::Duration},
        {"us", 1e-6, UnitKind::Duration},
        {"bytes", 1, UnitKind::Size},
        {"byte", 1, UnitKind::Size},
        {"KB", 1e3, UnitKind::Size},
        {"kB", 1e3, UnitKind::Size},
        {"MB", 1e6, UnitKind::Size},
        {"GB", 1e9, UnitKind::Size},
        {"TB", 1e12, UnitKind::Size},
        {"KiB", 1024.0, UnitKind::Size},
        {"MiB", 1048576.0, UnitKind::Size},
        {"GiB", 1073741824.0, UnitKind::Size},
        {"TiB", 1099511627776.0, UnitKind::Size},
        {"b/s", 1, UnitKind::Other},
        {"bps", 1, UnitKind::Other},
        {"kb/s", 1e3, UnitKind::Other},
        {"kbps", 1e3, UnitKind::Other},
        {"Kbps", 1e3, UnitKind::Other},
        {"Mb/s", 1e6, UnitKind::Other},
        {"Mbps", 1e6, UnitKind::Other},
        {"Gb/s", 1e9, UnitKind::Other},
        {"Hz", 1, UnitKind::Other},
        {"kHz", 1e3, UnitKind::Other},
        {"KHz", 1e3, UnitKind::Other},
        {"MHz", 1e6, UnitKind::Other},
        {"GHz", 1e9, UnitKind::Other},
    };
    // Built on first use and then shared by later calls. The names are decoded as UTF-8 because
    // the microsecond entry holds a two-byte character.
    static const QHash<QString, std::pair<double, UnitKind>> byName = [] {
        QHash<QString, std::pair<double, UnitKind>> map;
        for (const Unit& u : units)
            map.insert(QString::fromUtf8(u.name), {u.scale, u.kind});
        return map;
    }();
    scale = 1;
    if (unit.isEmpty())
        return UnitKind::None;
    const auto it = byName.constFind(unit);
    if (it == byName.constEnd())
        return UnitKind::Other;
    scale = it->first;
    return it->second;
}

// "1.23 MB (1234567 bytes)": the exact count in parentheses wins over the rounded size.
bool exactByteCount(const QString& t, qsizetype from, double& value)
{
    const qsizetype open = t.indexOf(QLatin1Char('('), from);
    if (open < 0)
        return false;
    // readNumber also takes grouped digits, so "(1 234 567 bytes)" works as well.
    qsizetype p = open + 1;
    double v = 0;
    if (!readNumber(t, p, v))
        return false;
    if (!t.mid(p).startsWith(QLatin1String(" bytes)")))
        return false;
    value = v;
    return true;
}

// Compares two runs of digits as whole numbers without converting them, so their length can't
// overflow anything. Once leading zeros are gone the longer run is larger: "007" against "10"
// becomes one digit against two. Both positions end after their runs, also when the runs are
// equal.
int compareDigitRuns(const QString& a, qsizetype& i, const QString& b, qsizetype& j)
{
    // The last zero is kept, so "000" still compares as 0.
    while (i < a.size() && a.at(i) == QLatin1Char('0') && isDigit(a, i + 1))
        ++i;
    while (j < b.size() && b.at(j) == QLatin1Char('0') && isDigit(b, j + 1))
        ++j;
    qsizetype ei = i, ej = j;
    while (isDigit(a, ei))
        ++ei;
    while (isDigit(b, ej))
        ++ej;
    int result = 0;
    if (ei - i != ej - j) {
        result = ei - i < ej - j ? -1 : 1;
    } else {
        for (qsizetype k = 0; k < ei - i; ++k) {
            if (a.at(i + k) != b.at(j + k)) {
                result = a.at(i + k) < b.at(j + k) ? -1 : 1;
                break;
            }
        }
    }
    i = ei;
    j = ej;
    return result;
}

} // namespace

// The order of the attempts matters: readNumber would accept the start of a date or clock time and
// return just the year or the hours. On false, value is left as it was.
bool SheetOrder::magnitude(const QString& text, double& value)
{
    const QString& t = text;
    qsizetype i = 0;
    skipSpaces(t, i);
    // Some dates carry the zone in front; it needs no adjustment, as the scale is UTC already.
    if (t.mid(i, 4) == QLatin1String("UTC "))
        i += 4;
    switch (readDate(t, i, value)) {
    case DateRead::Date:
        return true;
    case DateRead::InvalidDate:
        return false;
    case DateRead::NotADate:
        break;
    }
    if (readClock(t, i, value))
        return true;
    double number = 0;
    if (!readNumber(t, i, number))
        return false;
    double scale = 1;
    const UnitKind kind = unitScale(readUnit(t, i), scale);
    // "1.23 MB (1234567 bytes)" gives 1234567 rather than 1230000, so sizes that round alike still
    // sort correctly.
    if (kind == UnitKind::Size && exactByteCount(t, i, value))
        return true;
    value = number * scale;
    if (kind != UnitKind::Duration)
        return true;
    // "1 h 2 min", "5 s 120 ms": the parts add up.
    for (;;) {
        // Each part is tried on a copy of the position and counts only if its unit is a duration
        // too. "1 h 2 min" gives 3600 + 120 = 3720. The loop ends because every accepted part
        // consumes at least one digit.
        qsizetype p = i;
        skipSpaces(t, p);
        if (!readNumber(t, p, number))
            break;
        if (unitScale(readUnit(t, p), scale) != UnitKind::Duration)
            break;
        value += number * scale;
        i = p;
    }
    return true;
}

// Puts "img2" before "img10" by comparing digit runs as numbers and everything else by UTF-16
// unit. Case counts here, so compare passes in folded text.
int SheetOrder::naturalCompare(const QString& a, const QString& b)
{
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a, i) && isDigit(b, j)) {
            if (const int r = compareDigitRuns(a, i, b, j))
                return r;
            // Equal runs have already been stepped over by compareDigitRuns.
            continue;
        }
        if (a.at(i) != b.at(j))
            return a.at(i) < b.at(j) ? -1 : 1;
        ++i;
        ++j;
    }
    // One text is used up and matches so far, so the shorter one comes first.
    if (i < a.size())
        return 1;
    if (j < b.size())
        return -1;
    return 0;
}

SheetSortKey SheetSortKey::forCell(const QString& text)
{
    SheetSortKey key;
    key.text = text;
    // A cell of only white space counts as blank and keeps the key's initial kind.
    if (text.trimmed().isEmpty())
        return key;
    // Folded once here rather than in each comparison of the sort.
    key.folded = text.toCaseFolded();
    key.kind = SheetOrder::magnitude(text, key.number) ? Kind::Number : Kind::Text;
    return key;
}

int SheetOrder::compare(const SheetSortKey& a, const SheetSortKey& b)
{
    // Kinds rank by their enumerator order, so numbers and text never mix and reordering the
    // enumerators would change the sort.
    if (a.kind != b.kind)
        return a.kind < b.kind ? -1 : 1;
    // Equal magnitudes fall through to the text: "1 s" and "1000 ms" are both 1 and need a further
    // rule.
    if (a.kind == SheetSortKey::Kind::Number && a.number != b.number)
        return a.number < b.number ? -1 : 1;
    if (const int r = naturalCompare(a.folded, b.folded))
        return r;
    // Separates what folding and digit runs treat as equal, such as "A" and "a" or "07" and "7".
    // Only identical texts of one kind give 0.
    const int exact = QString::compare(a.text, b.text);
    return exact < 0 ? -1 : (exact > 0 ? 1 : 0);
}

std::vector<int> SheetOrder::sortedOrder(const std::vector<SheetSortKey>& keys, bool descending)
{
    std::vector<int> order(keys.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    // The sort is stable and descending flips the comparison instead of reversing the result, so
    // rows with equal cells keep their given order in both directions.
    std::stable_sort(order.begin(), order.end(), [&keys, descending](int x, int y) {
        const SheetSortKey& a = keys[size_t(x)];
        const SheetSortKey& b = keys[size_t(y)];
        const bool emptyA = a.kind == SheetSortKey::Kind::Empty;
        const bool emptyB = b.kind == SheetSortKey::Kind::Empty;
        // Empty cells go last whichever the direction. Two empty ones compare as equal, which the
        // strict ordering required by std::stable_sort depends on.
        if (emptyA || emptyB)
            return !emptyA && emptyB;
        const int r = compare(a, b);
        return descending ? r > 0 : r < 0;
    });
    return order;
}

std::vector<int> SheetOrder::sortedOrder(const QList<QString>& cells, bool descending)
{
    // One key per cell, in cell order, so the indexes returned are also indexes into cells.
    std::vector<SheetSortKey> keys;
    keys.reserve(size_t(cells.size()));
    for (const QString& cell : cells)
        keys.push_back(SheetSortKey::forCell(cell));
    return sortedOrder(keys, descending);
}
