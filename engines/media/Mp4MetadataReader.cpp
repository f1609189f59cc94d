/*
 * Extracts metadata items from the box structure of an MP4 or QuickTime file and prints them as
 * text. A file is opened, its first box type is checked, and a walker then goes from the top level
 * into the movie box and on to user data, key tables and item lists. All box positions come from
 * one stepping function that checks sizes, and all bytes pass through one range-checked reader.
 * The walker writes items and problems into a single result, whose item count also tells the loops
 * when to stop. The text dump works on that result alone and needs no device.
 */
#include "engines/media/Mp4MetadataReader.h"

#include "core/NativePath.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QStringDecoder>
#include <QtEndian>

#include <cstring>

namespace {

// Packs the four characters with the first one highest, so the result equals a type read from the
// file as big-endian: "udta" gives 0x75647461. Going through quint8 keeps a character above 0x7F
// from being sign-extended over its neighbours. The array size of 5 accepts only four-character
// literals.
constexpr quint32 fourcc(const char (&s)[5])
{
    return (quint32(quint8(s[0])) << 24) | (quint32(quint8(s[1])) << 16) | (quint32(quint8(s[2])) << 8) |
           quint32(quint8(s[3]));
}

const QString kUdtaFormat = QStringLiteral("com.apple.quicktime.udta");
const QString kItunesFormat = QStringLiteral("com.apple.itunes");
const QString kMdtaFormat = QStringLiteral("com.apple.quicktime.mdta");
// Besides being printed, this text is what dumpText compares with to decide whether an item gets a
// hexadecimal line, so raw values must carry exactly this constant.
const QString kRawData = QStringLiteral("com.apple.metadata.datatype.raw-data");
const QString kUtf8 = QStringLiteral("com.apple.metadata.datatype.UTF-8");

// All positions are absolute offsets in the device. Walker::next refuses sizes smaller than the
// header, so payload never lies behind end and end - payload is never negative.
struct Box {
    quint32 type = 0;
    qint64 start = 0;   // first byte of the header
    qint64 payload = 0; // first byte after the header
    qint64 end = 0;     // one past the last byte, never beyond the parent
};

// Reads byte ranges of the device; every read is checked against the device size first.
class Source {
public:
    // The size is taken once, so bytes added to the device later are not read. Only a reference is
    // kept: the device must outlive this object.
    explicit Source(QIODevice& device) : m_device(device), m_size(device.size()) {}
    qint64 size() const { return m_size; }
    bool read(qint64 offset, qint64 length, QByteArray& out)
    {
        out.clear();
        // The last test subtracts instead of adding offset and length, because the sum of two
        // large values could overflow. After a false answer, out is empty or shorter than asked.
        if (offset < 0 || length < 0 || offset > m_size || length > m_size - offset)
            return false;
        if (!m_device.seek(offset))
            return false;
        out = m_device.read(length);
        return out.size() == length;
    }

private:
    QIODevice& m_device;
    qint64 m_size;
};

// Printable ASCII as it is, every other byte (the © of "©nam") as "%XX".
QString keyName(const QByteArray& key)
{
    QString name;
    for (char ch : key) {
        const auto c = static_cast<unsigned char>(ch);
        // The percent sign is escaped too, as "%25", so that it cannot be taken for the start of
        // an escape. Two digits with zero padding give each escaped byte the same width.
        name += (c >= 0x20 && c < 0x7f && c != '%') ? QString(QChar(c))
                                                    : QStringLiteral("%%1").arg(c, 2, 16, QLatin1Char('0')).toUpper();
    }
    return name;
}

QString boxName(quint32 type)
{
    char bytes[4];
    // Turns the number back into its bytes in file order, so a type whose first byte is 0xA9
    // prints as "%A9" followed by its other three characters.
    qToBigEndian(type, bytes);
    return keyName(QByteArray(bytes, 4));
}

// Holds no position of its own: each loop passes its own pos to next, which lets a list be walked
// inside another one. The source and the result are references and must outlive the walker.
class Walker {
public:
    Walker(Source& source, Mp4Metadata& out) : m_source(source), m_out(out) {}

    // The children of [from, end) one by one; false when there is no further valid box.
    bool next(qint64& pos, qint64 end, Box& box, const char* where)
    {
        // Reaching the end exactly, with no bytes left over, is the normal finish and is not
        // reported.
        if (end - pos < 8) {
            // QuickTime ends some lists with four zero bytes; anything else this short is damage.
            QByteArray rest;
            if (end > pos && (!m_source.read(pos, end - pos, rest) || rest.count('\0') != rest.size()))
                problem(QStringLiteral("%1: %2 bytes at %3 too short for a box")
                            .arg(QLatin1String(where))
                            .arg(end - pos)
                            .arg(pos));
            return false;
        }
        QByteArray header;
        if (!m_source.read(pos, 8, header)) {
            problem(
                QStringLiteral("%1: box header at %2 beyond the end of the file").arg(QLatin1String(where)).arg(pos));
            return false;
        }
        const quint64 size32 = qFromBigEndian<quint32>(header.constData());
        box.type = qFromBigEndian<quint32>(header.constData() + 4);
        box.start = pos;
        qint64 headerSize = 8;
        quint64 size = size32;
        // Size 1 says that the real size follows as 64 bits, which makes the header 16 bytes long.
        // Size 0 stretches the box to the end of its parent, whatever follows.
        if (size32 == 1) {
            QByteArray large;
            if (end - pos < 16 || !m_source.read(pos + 8, 8, large)) {
                problem(QStringLiteral("%1: box '%2' at %3 cut before its 64-bit size")
                            .arg(QLatin1String(where), boxName(box.type))
                            .arg(pos));
                return false;
            }
            size = qFromBigEndian<quint64>(large.constData());
            headerSize = 16;
        } else if (size32 == 0) {
            size = static_cast<quint64>(end - pos);
        }
        // Catches sizes 2 to 7 in the short form and anything below 16 in the long one. Such a box
        // would end before its payload, and there is no believable position for its successor, so
        // the list ends here.
        if (size < static_cast<quint64>(headerSize)) {
            problem(QStringLiteral("%1: box '%2' at %3 has the impossible size %4")
                        .arg(QLatin1String(where), boxName(box.type))
                        .arg(pos)
                        .arg(size));
            return false;
        }
        box.payload = pos + headerSize;
        // The comparison is unsigned and comes before the cast to qint64, so a 64-bit size too
        // large for a signed number takes this branch as well. Cutting the box sets pos to the
        // parent's end, and the following call finishes the list.
        if (size > static_cast<quint64>(end - pos)) {
            problem(QStringLiteral("%1: box '%2' at %3 claims %4 bytes, only %5 are there")
                        .arg(QLatin1String(where), boxName(box.type))
                        .arg(pos)
                        .arg(size)
                        .arg(end - pos));
            box.end = end;
        } else {
            box.end = pos + static_cast<qint64>(size);
        }
        // Moves past the whole box, not just its header. A caller can therefore skip a box with
        // continue, and one that wants the children walks them with a separate position.
        pos = box.end;
        return true;
    }

    void problem(const QString& text)
    {
        // Keeps a file full of damaged boxes from growing the list without limit; after 100 lines
        // further ones are dropped.
        if (m_out.problems.size() < 100)
            m_out.problems.append(text);
    }

    // Loops that add items ask this before calling next, so once the cap is reached the walk
    // unwinds from whatever depth it is at.
    bool full() const { return m_out.items.size() >= Mp4MetadataReader::kMaxItems; }

    void add(Mp4MetadataItem item)
    {
        if (!full())
            m_out.items.append(std::move(item));
    }

    // The value bytes of [from, end), at most the cap.
    QByteArray value(qint64 from, qint64 end)
    {
        QByteArray bytes;
        // The result of the read is not passed on: a failed read leaves the bytes empty or short.
        // Callers store the full length separately in the item, so a capped value can be told from
        // a complete one.
        m_source.read(from, qMin(end - from, Mp4MetadataReader::kMaxValueBytes), bytes);
        return bytes;
    }

    void readMoov(const Box& moov)
    {
        qint64 pos = moov.payload;
        Box box;
        // Other children, such as the tracks, are stepped over without being entered, so metadata
        // stored inside a track is not collected.
        while (!full() && next(pos, moov.end, box, "moov")) {
            if (box.type == fourcc("udta"))
                readUdta(box);
            else if (box.type == fourcc("meta"))
                readMeta(box);
        }
    }

private:
    void readUdta(const Box& udta)
    {
        qint64 pos = udta.payload;
        Box box;
        while (!full() && next(pos, udta.end, box, "udta")) {
            if (box.type == fourcc("meta")) {
                readMeta(box);
            } else if ((box.type >> 24) == 0xA9) {
                readQuickTimeText(box);
            } else {
                // An atom of unknown layout is kept as bytes. stringValue stays absent, and length
                // covers the whole payload even when data was capped.
                Mp4MetadataItem item;
                item.format = kUdtaFormat;
                item.identifier = QStringLiteral("udta/") + boxName(box.type);
                item.dataType = kRawData;
                item.length = box.end - box.payload;
                item.data = value(box.payload, box.end);
                add(std::move(item));
            }
        }
    }

    // QuickTime user-data text: records of a 16-bit length, a 16-bit language and the text.
    void readQuickTimeText(const Box& atom)
    {
        qint64 pos = atom.payload;
        // Each record becomes an item of its own, so one atom can hold the same text in several
        // languages. A length of 3 moves pos by 7: four header bytes and three of text. An empty
        // text still moves it by 4, so the loop always ends.
        while (!full() && atom.end - pos >= 4) {
            QByteArray head;
            if (!m_source.read(pos, 4, head))
                return;
            const qint64 length = qFromBigEndian<quint16>(head.constData());
            const quint16 language = qFromBigEndian<quint16>(head.constData() + 2);
            // The position of the next record depends on this length, so nothing after it can be
            // found. Records already added stay in the result.
            if (length > atom.end - pos - 4) {
                problem(QStringLiteral("udta: text of '%1' claims %2 bytes, only %3 are there")
                            .arg(boxName(atom.type))
                            .arg(length)
                            .arg(atom.end - pos - 4));
                return;
            }
            Mp4MetadataItem item;
            item.format = kUdtaFormat;
            item.identifier = QStringLiteral("udta/") + boxName(atom.type);
            item.dataType = kUtf8;
            item.locale = languageCode(language);
            item.length = length;
            item.data = value(pos + 4, pos + 4 + length);
            item.stringValue = text(item.data);
            add(std::move(item));
            pos += 4 + length;
        }
    }

    // A "meta" box is a full box in ISO files and a plain one in QuickTime files.
    void readMeta(const Box& meta)
    {
        QByteArray probe;
        qint64 start = meta.payload;
        // Tells the two forms apart by the four bytes at offset 4. In a plain box whose first
        // child is the handler, they are that child's type, "hdlr". In a full box, version and
        // flags take the first four bytes and offset 4 holds the first child's size, so the
        // children start four bytes later.
        if (meta.end - meta.payload >= 8 && m_source.read(meta.payload + 4, 4, probe) &&
            qFromBigEndian<quint32>(probe.constData()) != fourcc("hdlr"))
            start += 4;
        QList<QByteArray> keys;
        bool hasKeys = false;
        quint32 handler = 0;
        qint64 pos = start;
        Box box;
        // Item lists are only noted during the walk and read after it, because the handler or the
        // keys that give their entries meaning may come later in the box.
        QList<Box> lists;
        while (next(pos, meta.end, box, "meta")) {
            if (box.type == fourcc("hdlr")) {
                QByteArray bytes;
                // The handler type follows four bytes of version and flags and four more bytes, so
                // 12 bytes of payload are needed to read it.
                if (box.end - box.payload >= 12 && m_source.read(box.payload + 8, 4, bytes))
                    handler = qFromBigEndian<quint32>(bytes.constData());
            } else if (box.type == fourcc("keys")) {
                hasKeys = true;
                keys = readKeys(box);
            } else if (box.type == fourcc("ilst")) {
                lists.append(box);
            }
        }
        // Either sign is enough. With the "mdta" handler but no keys box, the key list is empty
        // and readItemList reports each entry instead of naming it.
        const bool byKeys = hasKeys || handler == fourcc("mdta");
        for (const Box& list : lists)
            readItemList(list, byKeys, keys);
    }

    QList<QByteArray> readKeys(const Box& box)
    {
        QList<QByteArray> keys;
        QByteArray head;
        // The head is four bytes of version and flags, then the number of keys. A shorter box
        // makes the read succeed with fewer than 8 bytes, hence the second test.
        if (!m_source.read(box.payload, qMin<qint64>(8, box.end - box.payload), head) || head.size() < 8) {
            problem(QStringLiteral("keys: too short for its count"));
            return keys;
        }
        const quint32 count = qFromBigEndian<quint32>(head.constData() + 4);
        qint64 pos = box.payload + 8;
        Box entry;
        // Each key is laid out like a box, with its name as payload, so next can step through
        // them. Every entry is appended, even an empty one, because items refer to keys by
        // position. The announced count is only an upper limit: the loop also stops at kMaxItems
        // and at the end of the box.
        while (static_cast<quint32>(keys.size()) < count && keys.size() < Mp4MetadataReader::kMaxItems &&
               next(pos, box.end, entry, "keys"))
            keys.append(value(entry.payload, qMin(entry.end, entry.payload + 1024)));
        if (static_cast<quint32>(keys.size()) < count)
            problem(QStringLiteral("keys: %1 keys announced, %2 found").arg(count).arg(keys.size()));
        return keys;
    }

    void readItemList(const Box& list, bool byKeys, const QList<QByteArray>& keys)
    {
        qint64 pos = list.payload;
        Box entry;
        while (!full() && next(pos, list.end, entry, "ilst")) {
            QString format;
            QString identifier;
            if (byKeys) {
                // With keys, the four type bytes are a number counted from 1: type 2 means
                // keys.at(1). Zero and numbers beyond the list are turned away here, which keeps
                // the index below within range.
                if (entry.type == 0 || entry.type > static_cast<quint32>(keys.size())) {
                    problem(QStringLiteral("ilst: item for key %1 of %2").arg(entry.type).arg(keys.size()));
                    continue;
                }
                format = kMdtaFormat;
                identifier = QStringLiteral("mdta/") + keyName(keys.at(static_cast<qsizetype>(entry.type) - 1));
            } else {
                format = kItunesFormat;
                identifier = QStringLiteral("itsk/") + boxName(entry.type);
            }
            readItem(entry, format, identifier);
        }
    }

    // The data boxes of one item; a freeform "----" item names itself with "mean" and "name".
    void readItem(const Box& entry, const QString& format, QString identifier)
    {
        QByteArray mean;
        QByteArray name;
        qint64 pos = entry.payload;
        Box box;
        // An item may hold several data boxes, and each one becomes an entry under the same
        // format.
        while (!full() && next(pos, entry.end, box, "ilst item")) {
            if (box.type == fourcc("mean") || box.type == fourcc("name")) {
                // The first four bytes are version and flags. The limit of 1028 is those four plus
                // at most 1024 bytes of name.
                const QByteArray bytes = box.end - box.payload > 4
                                             ? value(box.payload + 4, qMin(box.end, box.payload + 1028))
                                             : QByteArray();
                (box.type == fourcc("mean") ? mean : name) = bytes;
                continue;
            }
            if (box.type != fourcc("data"))
                continue;
            QByteArray head;
            if (box.end - box.payload < 8 || !m_source.read(box.payload, 8, head)) {
                problem(QStringLiteral("ilst: data box of '%1' too short").arg(identifier));
                continue;
            }
            // The name is built when a data box arrives, so it uses the "mean" and "name" boxes
            // seen up to then. If both are empty, the item keeps the identifier it was given.
            if (entry.type == fourcc("----") && (!mean.isEmpty() || !name.isEmpty()))
                identifier = QStringLiteral("itlk/") + keyName(mean) + QLatin1Char(':') + keyName(name);
            // The first byte is masked off and the lower 24 bits are the type code. The language
            // is in the last two of the eight head bytes, and the value starts after them.
            const quint32 typeCode = qFromBigEndian<quint32>(head.constData()) & 0xFFFFFF;
            const quint16 language = qFromBigEndian<quint16>(head.constData() + 6);
            Mp4MetadataItem item;
            item.format = format;
            item.identifier = identifier;
            item.length = box.end - box.payload - 8;
            item.data = value(box.payload + 8, box.end);
            // Zero counts as no language here; languageCode would turn it into "en".
            item.locale = language != 0 ? languageCode(language) : QString();
            // Must come after length and data are set, since describe compares the two and decodes
            // the data.
            describe(typeCode, item);
            add(std::move(item));
        }
    }

    // Bytes that are not valid UTF-8 are read as Latin-1, where each byte is a character, so there
    // is always a result. For example, E9 followed by a space is no UTF-8 and becomes "é ".
    static std::optional<QString> text(const QByteArray& bytes)
    {
        QStringDecoder decoder(QStringDecoder::Utf8);
        QString decoded = decoder.decode(bytes);
        if (decoder.hasError())
            return QString::fromLatin1(bytes);
        return decoded;
    }

    // The well-known data types of the QuickTime metadata "data" box.
    static void describe(quint32 code, Mp4MetadataItem& item)
    {
        const QByteArray& d = item.data;
        // False when the value was capped or read short. Numbers are then left undecoded, as part
        // of their bytes would give a wrong value.
        const bool whole = item.length == d.size();
        auto integer = [&](bool isSigned) -> std::optional<QString> {
            if (!whole || d.isEmpty() || d.size() > 8)
                return std::nullopt;
            quint64 v = 0;
            for (char c : d)
                v = (v << 8) | static_cast<unsigned char>(c);
            // Fills the upper bits of a negative number: the single byte FE becomes
            // 0xFFFFFFFFFFFFFFFE, printed as -2. Eight bytes need no filling, and a shift by 64
            // would be undefined.
            if (isSigned && (static_cast<unsigned char>(d[0]) & 0x80) && d.size() < 8)
                v |= ~quint64(0) << (8 * d.size());
            return isSigned ? QString::number(static_cast<qint64>(v)) : QString::number(v);
        };
        switch (code) {
        case 1:
        case 4:
            item.dataType = kUtf8;
            item.stringValue = text(d);
            break;
        case 2:
        case 5: {
            item.dataType = QStringLiteral("com.apple.metadata.datatype.UTF-16");
            QStringDecoder decoder(QStringDecoder::Utf16BE);
            item.stringValue = decoder.decode(d);
            break;
        }
        case 13:
            item.dataType = QStringLiteral("public.jpeg");
            break;
        case 14:
            item.dataType = QStringLiteral("public.png");
            break;
        case 27:
            item.dataType = QStringLiteral("com.microsoft.bmp");
            break;
        case 21:
        case 65:
        case 66:
        case 67:
        case 74:
            // The width in the name comes from the bytes present, not from the code: two bytes
            // give "int16". When integer refuses the length, the type is still named but there is
            // no text.
            item.dataType = QStringLiteral("com.apple.metadata.datatype.int%1").arg(d.size() * 8);
            item.stringValue = integer(true);
            break;
        case 22:
        case 75:
        case 76:
        case 77:
        case 78:
            item.dataType = QStringLiteral("com.apple.metadata.datatype.uint%1").arg(d.size() * 8);
            item.stringValue = integer(false);
            break;
        case 23:
            item.dataType = QStringLiteral("com.apple.metadata.datatype.float32");
            if (whole && d.size() == 4) {
                float f = 0;
                const quint32 bits = qFromBigEndian<quint32>(d.constData());
                // Copying the bits gives the float without breaking the aliasing rules; 3F 80 00
                // 00 prints as "1".
                std::memcpy(&f, &bits, sizeof f);
                item.stringValue = QString::number(f);
            }
            break;
        case 24:
            item.dataType = QStringLiteral("com.apple.metadata.datatype.float64");
            if (whole && d.size() == 8) {
                double f = 0;
                const quint64 bits = qFromBigEndian<quint64>(d.constData());
                std::memcpy(&f, &bits, sizeof f);
                item.stringValue = QString::number(f);
            }
            break;
        default:
            item.dataType = kRawData;
            break;
        }
    }

    // A packed ISO 639-2/T code (three 5-bit letters) or one of the classic Macintosh codes.
    static QString languageCode(quint16 code)
    {
        // A packed code has a first letter of at least 1 in bits 10 to 14, so it starts at 0x400.
        // For 0x15C7 the three groups are 5, 14 and 7, and adding 0x60 to each gives "eng". 0x7FFF
        // falls through to the table and ends as an empty text.
        if (code >= 0x400 && code != 0x7FFF) {
            QString letters;
            for (int shift = 10; shift >= 0; shift -= 5)
                letters += QChar(0x60 + ((code >> shift) & 0x1F));
            return letters;
        }
        // The position in the table is the code itself: 0 is "en", 11 is "ja". Codes past its end
        // give an empty text.
        static const char* const mac[] = {"en", "fr", "de", "it", "nl", "sv", "es", "da",
                                          "pt", "no", "he", "ja", "ar", "fi", "el", "is"};
        return code < std::size(mac) ? QString::fromLatin1(mac[code]) : QString();
    }

    Source& m_source;
    Mp4Metadata& m_out;
};

bool startsLikeIsoMedia(quint32 type)
{
    // QuickTime files need not begin with "ftyp", so the other boxes that may open one are
    // accepted too.
    for (quint32 known : {fourcc("ftyp"), fourcc("moov"), fourcc("mdat"), fourcc("free"), fourcc("skip"),
                          fourcc("wide"), fourcc("pnot"), fourcc("uuid")})
        if (type == known)
            return true;
    return false;
}

// Valid UTF-8 without control characters other than line breaks and tabs, which a binary value
// (all zeros, say) would otherwise pour into the text.
std::optional<QString> readableUtf8(const QByteArray& bytes)
{
    // An empty value answers absent, which spares the dump a blank line. Unlike Walker::text there
    // is no Latin-1 fallback, since that would accept any binary value.
    if (bytes.isEmpty())
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString decoded = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    for (QChar c : decoded)
        if (c.unicode() < 0x20 && c != QLatin1Char('\n') && c != QLatin1Char('\r') && c != QLatin1Char('\t'))
            return std::nullopt;
    return decoded;
}

} // namespace

std::optional<Mp4Metadata> Mp4MetadataReader::readDevice(QIODevice& device)
{
    Source source(device);
    QByteArray head;
    if (!source.read(0, 8, head) || !startsLikeIsoMedia(qFromBigEndian<quint32>(head.constData() + 4)))
        return std::nullopt;
    Mp4Metadata metadata;
    Walker walker(source, metadata);
    qint64 pos = 0;
    Box box;
    // Media data is stepped over by its size and never loaded. A second movie box, if there is
    // one, is read as well.
    while (!walker.full() && walker.next(pos, source.size(), box, "file"))
        if (box.type == fourcc("moov"))
            walker.readMoov(box);
    if (walker.full())
        walker.problem(QStringLiteral("reading stopped after %1 items").arg(kMaxItems));
    return metadata;
}

std::optional<Mp4Metadata> Mp4MetadataReader::readFile(const QString& path)
{
    // Devices and pipes would block or never end; only regular files are read.
    if (!NativePath::isRegularFile(path))
        return std::nullopt;
    QFile file;
    if (!NativePath::openForReading(file, path))
        return std::nullopt;
    return readDevice(file);
}

QString Mp4MetadataReader::dumpText(const Mp4Metadata& metadata)
{
    // Collects the formats first and then goes through all items once per format, which groups the
    // items while keeping file order within each group.
    QStringList formats;
    for (const Mp4MetadataItem& item : metadata.items)
        if (!formats.contains(item.format))
            formats.append(item.format);
    QStringList lines{QStringLiteral("Metadata Formats:\n")};
    for (const QString& format : formats) {
        lines.append(format);
        lines.append(QStringLiteral("============================"));
        for (const Mp4MetadataItem& item : metadata.items) {
            if (item.format != format)
                continue;
            lines.append(
                QStringLiteral("identifier=%1, dataType=%2, locale=%3, length=%4, str=%5")
                    .arg(item.identifier, item.dataType, item.locale.isEmpty() ? QStringLiteral("(null)") : item.locale)
                    .arg(item.length)
                    .arg(item.stringValue.value_or(QStringLiteral("(null)"))));
            if (item.dataType == kRawData)
                lines.append(QString::fromLatin1(item.data.left(200).toHex().toUpper()));
            // Independent of the type: a raw atom that happens to hold text shows it here, after
            // its hexadecimal line.
            if (const std::optional<QString> readable = readableUtf8(item.data))
                lines.append(*readable);
        }
        lines.append(QString());
    }
    if (!metadata.problems.isEmpty()) {
        lines.append(QStringLiteral("Problems:"));
        lines.append(metadata.problems);
    }
    return lines.join(QLatin1Char('\n'));
}

std::optional<QString> Mp4MetadataReader::metadataDumpOfFile(const QString& path)
{
    const std::optional<Mp4Metadata> metadata = readFile(path);
    if (!metadata)
        return std::nullopt;
    return dumpText(*metadata);
}
