/*
 * Reads, lists and removes extended attributes, and turns property-list bytes into QVariant trees.
 * extendedAttribute fetches the bytes through extendedAttributeData, then either decodes them as
 * UTF-8 text or passes them to propertyListValue. There the bytes must pass mayHoldNulInAString
 * before libplist parses them, and toVariant then converts the tree recursively, reporting
 * excessive depth through a flag. Removing the macOS tag attribute also removes the freedesktop
 * one.
 */
#include "core/Utilities.h"

#include "core/Log.h"
#include "core/NativePath.h"

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QTimeZone>
#include <QVariantList>
#include <QVariantMap>

#include <plist/plist.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <limits>
#include <memory>
#include <sys/xattr.h>

namespace {

const QString kMacTagsAttribute = QStringLiteral("com.apple.metadata:_kMDItemUserTags");
const QString kXdgTagsAttribute = QStringLiteral("user.xdg.tags");

// Lets PlistPtr free the whole tree on each way out. Child nodes belong to that tree and must not
// be wrapped in a PlistPtr of their own.
struct PlistDeleter {
    void operator()(plist_t p) const { plist_free(p); }
};
using PlistPtr = std::unique_ptr<void, PlistDeleter>;

// Seconds between 1970-01-01 and libplist's epoch, 2001-01-01 UTC.
constexpr int64_t kPlistEpochOffset = 978307200;

// Tag lists nest two levels; a tree far deeper is no tag list, and its conversion would recurse
// as deep as it goes.
constexpr int kDeepestPropertyList = 64;

// Sets deep when the tree goes further than kDeepestPropertyList.
QVariant toVariant(plist_t node, int depth, bool& deep)
{
    // The root has depth 0, so nodes down to depth 64 are converted and one at 65 sets the flag.
    // The caller then drops the whole value, since this branch leaves an empty QVariant in its
    // place.
    if (depth > kDeepestPropertyList) {
        deep = true;
        return {};
    }
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t b = 0;
        plist_get_bool_val(node, &b);
        return bool(b);
    }
    case PLIST_UINT: {
        uint64_t v = 0;
        plist_get_uint_val(node, &v);
        return QVariant::fromValue<qulonglong>(v);
    }
    case PLIST_REAL: {
        double v = 0;
        plist_get_real_val(node, &v);
        return v;
    }
    case PLIST_STRING: {
        uint64_t length = 0;
        // This pointer belongs to the node and must not be freed, unlike the copies that the key
        // and data cases receive.
        const char* s = plist_get_string_ptr(node, &length);
        return QString::fromUtf8(s, s ? static_cast<qsizetype>(length) : 0);
    }
    case PLIST_KEY: {
        char* s = nullptr;
        plist_get_key_val(node, &s);
        QString text = QString::fromUtf8(s);
        free(s);
        return text;
    }
    case PLIST_DATA: {
        char* bytes = nullptr;
        uint64_t length = 0;
        plist_get_data_val(node, &bytes, &length);
        QByteArray data(bytes, static_cast<qsizetype>(length));
        free(bytes);
        return data;
    }
    case PLIST_DATE: {
        int32_t sec = 0;
        int32_t usec = 0;
        plist_get_date_val(node, &sec, &usec);
        // libplist counts from 2001, Qt from 1970: sec = 86400 gives 978393600 s, which is
        // 2001-01-02 00:00 UTC. Microseconds are cut to milliseconds.
        return QDateTime::fromMSecsSinceEpoch((kPlistEpochOffset + sec) * 1000 + usec / 1000, QTimeZone::utc());
    }
    case PLIST_UID: {
        uint64_t v = 0;
        plist_get_uid_val(node, &v);
        return QVariant::fromValue<qulonglong>(v);
    }
    case PLIST_ARRAY: {
        QVariantList list;
        const uint32_t n = plist_array_get_size(node);
        for (uint32_t i = 0; i < n; ++i)
            list.append(toVariant(plist_array_get_item(node, i), depth + 1, deep));
        return list;
    }
    case PLIST_DICT: {
        QVariantMap map;
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(node, &it);
        for (;;) {
            char* key = nullptr;
            plist_t value = nullptr;
            plist_dict_next_item(node, it, &key, &value);
            // A null key marks the end of the dictionary. Each key handed out is a copy to free,
            // while value still belongs to the tree.
            if (!key)
                break;
            map.insert(QString::fromUtf8(key), toVariant(value, depth + 1, deep));
            free(key);
        }
        free(it);
        return map;
    }
    default:
        return {};
    }
}

// Whether a string of the property list may hold a NUL character. The library (2.2) aborts the
// process when asked for a key (or string) with one inside, so such lists are refused unread.
// Binary lists: every ASCII and UTF-16 string object is looked at through the offset table. XML
// lists: a raw NUL or a character reference to one.
bool mayHoldNulInAString(const QByteArray& bytes)
{
    // The cast to an unsigned byte keeps values from 0x80 up from turning negative in the shifts
    // and comparisons. Neither helper checks bounds, so each caller must have done so.
    const auto at = [&](qint64 offset) { return static_cast<quint8>(bytes[static_cast<qsizetype>(offset)]); };
    const auto bigEndian = [&](qint64 offset, int size) {
        quint64 value = 0;
        for (int i = 0; i < size; ++i)
            value = (value << 8) | at(offset + i);
        return value;
    };
    if (!bytes.startsWith("bplist")) {
        // Matches a reference to zero in decimal or hexadecimal with any number of zeros, such as
        // "&#0;" or "&#x00;". Latin-1 maps each byte to one character, so no byte sequence is lost
        // before the search.
        static const QRegularExpression nulReference(QStringLiteral("&#(0+|[xX]0+);"));
        return bytes.contains('\0') || nulReference.match(QString::fromLatin1(bytes)).hasMatch();
    }
    const qint64 size = bytes.size();
    // The smallest size allowed holds the 8-byte header and the 32-byte trailer; below it the
    // trailer reads would leave the buffer.
    if (size < 8 + 32)
        return false; // no trailer: the library refuses it
    const qint64 trailer = size - 32;
    const int offsetSize = at(trailer + 6);
    const quint64 objects = bigEndian(trailer + 8, 8);
    const quint64 table = bigEndian(trailer + 24, 8);
    // Dividing the space instead of multiplying the count avoids an overflow with a huge count.
    // With the trailer at 68, the table at 60 and 2-byte offsets, at most 4 objects fit, so each
    // table read in the loop stays before the trailer.
    if (offsetSize < 1 || offsetSize > 8 || table >= static_cast<quint64>(trailer) ||
        objects > (static_cast<quint64>(trailer) - table) / static_cast<quint64>(offsetSize))
        return false; // an offset table outside the file: the library refuses it
    for (quint64 i = 0; i < objects; ++i) {
        const quint64 object = bigEndian(static_cast<qint64>(table + i * offsetSize), offsetSize);
        if (object >= static_cast<quint64>(trailer))
            continue;
        qint64 pos = static_cast<qint64>(object);
        // The high half of the marker is the type, 5 for ASCII and 6 for UTF-16, and the low half
        // the length: 0x53 is an ASCII string of 3 characters. A low half of 0xf means that the
        // length follows.
        const int type = at(pos) >> 4;
        if (type != 0x5 && type != 0x6)
            continue;
        quint64 count = at(pos) & 0xf;
        ++pos;
        if (count == 0xf) {
            // The length follows as an integer object: 0x1N, then 2^N bytes.
            if (pos >= trailer || (at(pos) >> 4) != 0x1 || (at(pos) & 0xf) > 3)
                continue;
            const int lengthSize = 1 << (at(pos) & 0xf);
            if (pos + 1 + lengthSize > trailer)
                continue;
            // For the bytes 5F 10 14 the length takes one byte and count is 20; pos then moves
            // past 10 and 14 to the first character.
            count = bigEndian(pos + 1, lengthSize);
            pos += 1 + lengthSize;
        }
        const int unit = type == 0x5 ? 1 : 2;
        // Whole units left before the trailer. It caps a length that claims more than the file
        // holds, and for UTF-16 it drops an odd last byte, so reading p + 1 stays in range.
        const quint64 available = static_cast<quint64>(trailer - pos) / unit;
        for (quint64 k = 0; k < std::min(count, available); ++k) {
            const qint64 p = pos + static_cast<qint64>(k) * unit;
            // A UTF-16 unit is NUL only if both bytes are zero; "A" is stored as 00 41 and must
            // not count.
            if (at(p) == 0 && (unit == 1 || at(p + 1) == 0))
                return true;
        }
    }
    return false;
}

} // namespace

std::optional<QVariant> Utilities::propertyListValue(const QByteArray& bytes)
{
    // The NUL test has to come before the parser sees the bytes, and the size limit keeps the cast
    // to uint32_t below from cutting the length.
    if (bytes.isEmpty() || bytes.size() > std::numeric_limits<uint32_t>::max() || mayHoldNulInAString(bytes))
        return std::nullopt;
    plist_t raw = nullptr;
    plist_from_memory(bytes.constData(), static_cast<uint32_t>(bytes.size()), &raw);
    const PlistPtr plist(raw);
    if (!plist)
        return std::nullopt;
    bool deep = false;
    QVariant value = toVariant(plist.get(), 0, deep);
    // A tree that is too deep was converted only in part, so nothing of it is returned.
    if (deep)
        return std::nullopt;
    return value;
}

std::optional<QByteArray> Utilities::extendedAttributeData(const QString& name, const QString& path, VeltrixError*)
{
    const QByteArray file = nativePath(path);
    const QByteArray attr = name.toUtf8();
    // A call with size 0 only asks for the length; the second call reads the value. If the value
    // grew in between, that read fails and the answer is absent; if it shrank, truncate cuts the
    // unused end.
    const ssize_t size = ::getxattr(file.constData(), attr.constData(), nullptr, 0);
    if (size < 0)
        return std::nullopt;
    QByteArray bytes(static_cast<qsizetype>(size), Qt::Uninitialized);
    // An empty attribute skips the second call, as a size of 0 would be taken as another question
    // for the length.
    const ssize_t read = size == 0 ? 0 : ::getxattr(file.constData(), attr.constData(), bytes.data(), bytes.size());
    if (read < 0)
        return std::nullopt;
    bytes.truncate(read);
    return bytes;
}

std::optional<QVariant> Utilities::extendedAttribute(const QString& name, const QString& path, VeltrixError* error)
{
    const std::optional<QByteArray> bytes = extendedAttributeData(name, path, error);
    if (!bytes)
        return std::nullopt;
    if (name.startsWith(QLatin1String("user.xdg."))) {
        // The freedesktop attributes hold plain UTF-8 text, not property lists.
        QString text = QString::fromUtf8(*bytes);
        // Decoding replaces invalid bytes with U+FFFD, so text that does not encode back to the
        // same bytes was not valid UTF-8. It then falls through to the error below and is not
        // tried as a property list.
        if (text.toUtf8() == *bytes)
            return QVariant(text);
    } else if (std::optional<QVariant> value = propertyListValue(*bytes)) {
        return value;
    }
    const VeltrixError failure{QStringLiteral("VELTRIX_ERROR"), 2, QStringLiteral("The data is not a property list")};
    setError(error, failure);
    VLOG("Failed to unserialize xattr %s: %s", qUtf8Printable(name), error ? qUtf8Printable(failure.description) : "");
    return std::nullopt;
}

std::optional<QStringList> Utilities::listExtendedAttributesOnFileAtPath(const QString& path, VeltrixError*)
{
    const QByteArray file = nativePath(path);
    const ssize_t size = ::listxattr(file.constData(), nullptr, 0);
    if (size < 0)
        return std::nullopt;
    QByteArray names(static_cast<qsizetype>(size), Qt::Uninitialized);
    const ssize_t read = size == 0 ? 0 : ::listxattr(file.constData(), names.data(), names.size());
    if (read < 0)
        return std::nullopt;
    QStringList list;
    // Each name ends with a NUL, so the split leaves an empty piece after the last one: "user.a",
    // "user.b" and "".
    for (const QByteArray& n : names.left(read).split('\0'))
        if (!n.isEmpty())
            list.append(QString::fromUtf8(n));
    return list;
}

bool Utilities::removeExtendedAttribute(const QString& name, const QString& path, VeltrixError* error)
{
    const QByteArray file = nativePath(path);
    const auto remove = [&](const QString& attr, bool missingIsFine) {
        if (::removexattr(file.constData(), attr.toUtf8().constData()) == 0)
            return true;
        // ENODATA means that the file has no such attribute. The tag branch accepts this, so
        // clearing a file without tags succeeds, while a removal by exact name reports it as a
        // failure.
        if (missingIsFine && errno == ENODATA)
            return true;
        setError(error, VeltrixError::posix(errno));
        return false;
    };
    if (name == kMacTagsAttribute || name == QLatin1String("user.") + kMacTagsAttribute) {
        // Clearing the tags means clearing the desktop's tag list too, whichever of them exists.
        return remove(kXdgTagsAttribute, true) && remove(QLatin1String("user.") + kMacTagsAttribute, true);
    }
    return remove(name, false);
}
