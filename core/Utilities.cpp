/*
 * Formats sizes and durations, chooses and creates folders, prepares text for CSV cells and
 * terminals, hashes and matches text, and sets a file's modification date. For a new folder,
 * uniqueFilename looks for a free path and createUniqueFolder hands it to makeFolder, which the
 * two temporary-folder functions also use. For a CSV row, csvEscapeAndQuoteArray sends each text
 * through csvEscapeAndQuote, which doubles the quotes and then applies the strong formula guard.
 * No call depends on an earlier one.
 */
#include "core/Utilities.h"

#include "core/Log.h"
#include "core/NativePath.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTimeZone>
#include <QUuid>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

// strerror answers in the locale's encoding, hence fromLocal8Bit rather than fromUtf8.
VeltrixError VeltrixError::posix(int errorNumber)
{
    return {QStringLiteral("POSIX"), errorNumber, QString::fromLocal8Bit(std::strerror(errorNumber))};
}

namespace {

// One row of a unit table: sizes below limit are divided by divisor and shown with name. Rows must
// stand in ascending order, because humanSize takes the first limit that exceeds the size.
struct SizeUnit {
    double limit;
    double divisor;
    const char* name;
};

QString humanSize(int64_t bytes, double step, const SizeUnit (&units)[4])
{
    if (static_cast<double>(bytes) < step)
        return QString::asprintf("%lld %s", static_cast<long long>(bytes), "bytes");
    // The last row is the fallback for sizes beyond the other limits. Its own limit of 0 cannot
    // match, since anything below step has already returned.
    const SizeUnit* unit = &units[3];
    for (const SizeUnit& u : units) {
        if (static_cast<double>(bytes) < u.limit) {
            unit = &u;
            break;
        }
    }
    const double v = static_cast<double>(bytes) / unit->divisor;
    // Keeps about three significant digits: with decimal units 1234 gives "1.23 KB", 15300 gives
    // "15.3 KB" and 250000 gives "250 KB".
    const char* format = v >= 100 ? "%.0f %s" : v >= 10 ? "%.1f %s" : "%.2f %s";
    return QString::asprintf(format, v, unit->name);
}

bool pathExists(const QString& path)
{
    // lstat does not follow a symbolic link, so a link whose target is gone still counts as an
    // existing name.
    struct stat st {};
    return ::lstat(nativePath(path).constData(), &st) == 0;
}

// The extension of the last path component; a leading dot names a hidden file, not an extension.
qsizetype extensionDot(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    // Refuses a dot inside a folder name ("/a.b/c"), one that starts the last component
    // ("/a/.profile") and one that ends the path ("/a/name."). Without a slash, slash is -1, so
    // ".profile" alone is refused too.
    if (dot <= slash + 1 || dot == path.size() - 1)
        return -1;
    return dot;
}

std::optional<QString> makeFolder(const QString& path)
{
    if (!NativePath::makeFolders(path))
        return std::nullopt;
    return path;
}

} // namespace

QString Utilities::filesizeToMacHumanString(int64_t bytes)
{
    static constexpr SizeUnit units[4] = {{1e6, 1e3, "KB"}, {1e9, 1e6, "MB"}, {1e12, 1e9, "GB"}, {0, 1e12, "TB"}};
    return humanSize(bytes, 1000, units);
}

QString Utilities::filesizeToBase2HumanString(int64_t bytes)
{
    static constexpr double k = 1024.0;
    static constexpr SizeUnit units[4] = {
        {k * k, k, "KiB"}, {k * k * k, k * k, "MiB"}, {k * k * k * k, k * k * k, "GiB"}, {0, k * k * k * k, "TiB"}};
    return humanSize(bytes, k, units);
}

QString formatDurationUpToSeconds(int64_t milliseconds)
{
    if (milliseconds <= 0)
        return {};
    // Adding 999 before the division rounds up: 1 ms becomes 1 s, 1000 ms stays 1 s. 3600001 ms
    // gives 3601 s, shown as "01:00:01"; from 100 hours on the first field simply grows wider.
    const int64_t s = (milliseconds + 999) / 1000;
    const int64_t hours = s / 3600;
    const int64_t minutes = (s - hours * 3600) / 60;
    const int64_t seconds = s % 60;
    return QString::asprintf("%02lld:%02lld:%02lld", static_cast<long long>(hours), static_cast<long long>(minutes),
                             static_cast<long long>(seconds));
}

void addStringIfNotEmpty(QStringList& list, const std::optional<QString>& text)
{
    if (text && !text->isEmpty())
        list.append(*text);
}

QString Utilities::uniqueFilename(const QString& path)
{
    if (!pathExists(path))
        return path;
    const qsizetype dot = extensionDot(path);
    const QString base = dot < 0 ? path : path.left(dot);
    const QString ext = dot < 0 ? QString() : path.mid(dot + 1);
    QString candidate;
    for (long n = 1; n <= 9998; ++n) {
        // The number goes before the last extension only: "/a/b.txt" becomes "/a/b (1).txt",
        // "/a/x.tar.gz" becomes "/a/x.tar (1).gz" and "/a/.profile" becomes "/a/.profile (1)".
        candidate = base + QStringLiteral(" (%1)").arg(n);
        if (!ext.isEmpty())
            candidate += QLatin1Char('.') + ext;
        if (!pathExists(candidate))
            break;
    }
    return candidate;
}

std::optional<QString> Utilities::createUniqueFolder(const QString& path)
{
    const QString target = uniqueFilename(path);
    if (auto made = makeFolder(target))
        return made;
    VLOG("%s", qUtf8Printable(VeltrixError::posix(errno).description));
    return std::nullopt;
}

std::optional<QString> Utilities::createTemporaryFolderWithName(const std::optional<QString>& name)
{
    const QString leaf = name ? *name : QUuid::createUuid().toString(QUuid::WithoutBraces);
    return makeFolder(QDir(QDir::tempPath()).filePath(leaf));
}

std::optional<QString> Utilities::createRandomTemporaryFolderInSubfolder(const std::optional<QString>& subfolder)
{
    QDir dir(QDir::tempPath());
    if (subfolder)
        dir.setPath(dir.filePath(*subfolder));
    return makeFolder(dir.filePath(QUuid::createUuid().toString(QUuid::WithoutBraces)));
}

QString Utilities::csvEscapeAndQuote(const QString& text)
{
    if (text.isEmpty())
        return text;
    QString escaped = text;
    // Inner quotes are doubled before the outer pair is added, or the outer pair would be doubled
    // as well. The guard's apostrophe lands inside the quotes: =1+1 becomes "'=1+1".
    escaped.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + csvEscapeFromInjectionsStrong(escaped) + QLatin1Char('"');
}

QString Utilities::csvEscapeAndQuoteArray(const QStringList& texts)
{
    QStringList cells;
    cells.reserve(texts.size());
    for (const QString& t : texts)
        cells.append(csvEscapeAndQuote(t));
    return cells.join(csvSeparator());
}

namespace {
bool startsFormula(QChar c)
{
    return c == QLatin1Char('+') || c == QLatin1Char('-') || c == QLatin1Char('=') || c == QLatin1Char('@');
}
} // namespace

QString Utilities::csvEscapeFromInjectionsStrong(const QString& text)
{
    // Trimming serves the test alone, so a formula behind leading blanks is caught while the text
    // keeps its blanks: "  =A1" becomes "'  =A1".
    const QString trimmed = text.trimmed();
    if (!trimmed.isEmpty() && startsFormula(trimmed.front()))
        return QLatin1Char('\'') + text;
    return text;
}

QString Utilities::escapedControlCharacters(const QString& text)
{
    // A byte of a file name that is not UTF-8 (U+DC80 to U+DCFF) is written as that byte.
    const auto isControl = [](char16_t c) { return (c < 0x20 && c != u'\t' && c != u'\n') || (c >= 0x80 && c < 0xa0); };
    const auto isByte = [](char16_t c) { return c >= 0xDC80 && c <= 0xDCFF; };
    // Text with nothing to escape, the usual case, is returned as it is without building a second
    // string.
    if (std::none_of(text.cbegin(), text.cend(),
                     [&](QChar c) { return isControl(c.unicode()) || isByte(c.unicode()); }))
        return text;
    QString escaped;
    escaped.reserve(text.size() + 16);
    for (QChar c : text) {
        // The low eight bits make two hexadecimal digits: U+001B becomes \x1b, and U+DCE9, which
        // stands for the raw byte E9, becomes \xe9.
        if (isControl(c.unicode()) || isByte(c.unicode()))
            escaped += QStringLiteral("\\x%1").arg(c.unicode() & 0xff, 2, 16, QLatin1Char('0'));
        else
            escaped += c;
    }
    return escaped;
}

QString Utilities::csvEscapeFromInjections(const QString& text)
{
    if (!text.isEmpty() && startsFormula(text.front()))
        return QLatin1Char(' ') + text;
    return text;
}

QString Utilities::sha1String(const QString& text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1).toHex());
}

std::optional<QStringList> Utilities::captureFirstComponentsMatchedByRegex(const QString& pattern,
                                                                           const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    const QRegularExpression re(pattern, QRegularExpression::CaseInsensitiveOption);
    if (!re.isValid())
        return std::nullopt;
    const QRegularExpressionMatch match = re.match(*text);
    QStringList parts;
    if (!match.hasMatch())
        return parts;
    // captureCount leaves out the whole match, which is group 0, so the loop runs up to and
    // including it.
    for (int i = 0; i <= re.captureCount(); ++i) {
        const QString captured = match.captured(i);
        // A group that took no part is captured as a null string and is stored as an empty,
        // non-null one, so positions still equal group numbers. The pattern "(a)|(b)" on "B" gives
        // "B", "", "B".
        parts.append(captured.isNull() ? QString(QLatin1String("")) : captured);
    }
    return parts;
}

bool Utilities::touchDate(const std::optional<QString>& dateText, const std::optional<QString>& path,
                          VeltrixError* error)
{
    if (!dateText || !path)
        return false;
    // Parsed field by field in UTC, so the local time zone's gaps cannot reject a valid time.
    static const QRegularExpression pattern(QStringLiteral("^UTC (\\d{4}-\\d{2}-\\d{2}) (\\d{2}:\\d{2}:\\d{2})$"));
    const QRegularExpressionMatch m = pattern.match(*dateText);
    // The pattern checks only the shape; QDate and QTime refuse impossible values such as
    // 2023-02-30 or 25:00:00, and an invalid result leads to the same error as a text that does
    // not match.
    const QDate date = m.hasMatch() ? QDate::fromString(m.captured(1), QStringLiteral("yyyy-MM-dd")) : QDate();
    const QTime time = m.hasMatch() ? QTime::fromString(m.captured(2), QStringLiteral("HH:mm:ss")) : QTime();
    if (!date.isValid() || !time.isValid()) {
        setError(error, {QStringLiteral("VELTRIX_ERROR"), 1, QStringLiteral("Failed to convert the date")});
        return false;
    }
    const QDateTime when(date, time, QTimeZone::utc());
    // The first entry is the access time, which UTIME_OMIT leaves alone; the second is the
    // modification time in whole seconds. "UTC 1970-01-02 00:00:00" gives 86400.
    const struct timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(when.toSecsSinceEpoch()), 0}};
    if (::utimensat(AT_FDCWD, nativePath(*path).constData(), times, 0) != 0) {
        setError(error, VeltrixError::posix(errno));
        return false;
    }
    return true;
}
