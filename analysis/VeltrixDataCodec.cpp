/*
 * Turns a finished analysis into one compact byte string and back. encode drives a Writer and
 * decode a Reader whose methods mirror each other, so the order of calls is the format: fields
 * carry no names, and a change on one side needs the same change on the other. Both sides build
 * matching tables of texts, flat items, nodes and child lists as they go, and a repeated use is
 * written as a number into its table. When a check fails, decode gives up the whole result and
 * returns null.
 */
#include "analysis/VeltrixDataCodec.h"

#include "core/NativePath.h"

#include "core/TextPool.h"

#include <QBuffer>
#include <QColorSpace>
#include <QDataStream>
#include <QHash>
#include <QImage>

#include <array>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// Input that does not start with these four bytes is refused; the version byte comes right after
// them.
constexpr char kMagic[4] = {'V', 'X', 'D', 'A'};
// Trees are a few levels deep; garbage must not recurse without end.
constexpr int kDeepestTree = 64;
// Covers are bounded pictures; anything larger is not our encoding.
constexpr int kLargestImageSide = 1 << 14;

// The summary's texts in one fixed order, shared by both directions.
template <typename G> auto generalTexts(G& g)
{
    // Returns pointers into g, so the array must not outlive it. G is deduced const for the Writer
    // and non-const for the Reader, which assigns through the pointers. Moving, adding or dropping
    // an entry changes the encoding.
    return std::array{&g.filesize,
                      &g.filesizeinbytes,
                      &g.localizedCreationDate,
                      &g.localizedModificationDate,
                      &g.creationDate,
                      &g.modificationDate,
                      &g.fileKind,
                      &g.fileUTI,
                      &g.finderComment,
                      &g.fileLabelName,
                      &g.fileFrom,
                      &g.fileAuthors,
                      &g.fileFromDate,
                      &g.fileTagNames,
                      &g.md5,
                      &g.sha1,
                      &g.format,
                      &g.formatProfile,
                      &g.duration,
                      &g.bitrate,
                      &g.imageSize,
                      &g.imageSizeMP,
                      &g.thumbCount};
}

// A raw value is a figure, a text or a date. A container type would have QDataStream reserve
// whatever count the bytes claim, so the type is read first.
bool holdsPlainValue(const QByteArray& raw)
{
    QDataStream peek(raw);
    // The same stream version as in Writer::flatItem; the place and width of the type number
    // depend on it.
    peek.setVersion(QDataStream::Qt_6_4);
    quint32 type = QMetaType::UnknownType;
    peek >> type;
    switch (type) {
    // An empty QVariant is stored with this type, so a flat item without a raw value still passes.
    case QMetaType::UnknownType:
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::QString:
    case QMetaType::QByteArray:
    case QMetaType::QDate:
    case QMetaType::QTime:
    case QMetaType::QDateTime:
    case QMetaType::QUrl:
        // A blob too short for the type number can leave type at 0, which is UnknownType and
        // listed above; the status test is what refuses it.
        return peek.status() == QDataStream::Ok;
    default:
        return false;
    }
}

} // namespace

// Shared objects are written once: 0 is null, 1 a new object that follows, n + 2 the n-th seen.
class VeltrixDataCodec::Writer {
public:
    QByteArray bytes;

    void byte(quint8 v) { bytes.append(static_cast<char>(v)); }
    void boolean(bool v) { byte(v ? 1 : 0); }
    // Seven bits per byte, lowest first, with the top bit set while more follow. 300 becomes 0xAC
    // 0x02: the low seven bits are 0x2C, plus 0x80, then 300 >> 7 is 2. Values below 128 take one
    // byte.
    void number(quint64 v)
    {
        while (v >= 0x80) {
            byte(static_cast<quint8>(v | 0x80));
            v >>= 7;
        }
        byte(static_cast<quint8>(v));
    }
    // Folds the sign into the lowest bit so that small negative values stay short: 0, -1, 1, -2
    // become 0, 1, 2, 3. A plain cast would turn -1 into ten bytes.
    void signedNumber(qint64 v) { number((static_cast<quint64>(v) << 1) ^ static_cast<quint64>(v >> 63)); }
    // The bytes go out as they lie in memory, so both sides must share byte order and double
    // format.
    void real(double v)
    {
        char raw[sizeof v];
        std::memcpy(raw, &v, sizeof v);
        bytes.append(raw, sizeof raw);
    }
    void blob(const QByteArray& v)
    {
        number(static_cast<quint64>(v.size()));
        bytes.append(v);
    }
    // Writes 0 and the bytes for a new text, or its index plus one for a known one. The file's
    // path is the first text of a result and gets index 0, so meeting the same string again costs
    // the single byte 1.
    void text(const QString& v)
    {
        const auto found = m_texts.constFind(v);
        if (found != m_texts.cend()) {
            number(*found + 1);
            return;
        }
        // The size is taken before the insertion, so the first text gets 0. The Reader appends to
        // its list in the same order, which keeps the indices equal.
        m_texts.insert(v, static_cast<quint64>(m_texts.size()));
        number(0);
        // Lossless for a path's bytes that are not UTF-8 (see NativePath); UTF-8 for all else.
        blob(nativePath(v));
    }
    void optionalText(const std::optional<QString>& v)
    {
        boolean(v.has_value());
        if (v)
            text(*v);
    }
    void styled(const StyledText& v)
    {
        text(v.m_text);
        // Each range is a start and a length, counted in QString units of the text just written,
        // not in encoded bytes.
        number(static_cast<quint64>(v.titleRanges().size()));
        for (const StyledText::Range& r : v.titleRanges()) {
            number(static_cast<quint64>(r.start));
            number(static_cast<quint64>(r.length));
        }
    }
    void optionalStyled(const std::optional<StyledText>& v)
    {
        boolean(v.has_value());
        if (v)
            styled(*v);
    }
    void textList(const QStringList& v)
    {
        number(static_cast<quint64>(v.size()));
        for (const QString& t : v)
            text(t);
    }
    // True when the object must follow.
    bool reference(QHash<const void*, quint64>& seen, const void* object)
    {
        if (!object) {
            number(0);
            return false;
        }
        const auto found = seen.constFind(object);
        if (found != seen.cend()) {
            number(*found + 2);
            return false;
        }
        // After true the caller must write the object's fields and then call completed. Leaving
        // completed out would shift all later indices against the Reader's.
        number(1);
        return true;
    }
    // Numbers an object after its contents, as the Reader does. When a parent with two new leaves
    // opens an empty table, the leaves get 0 and 1 and the parent 2, so a second use of the parent
    // is written as 4.
    static void completed(QHash<const void*, quint64>& seen, const void* object)
    {
        seen.insert(object, static_cast<quint64>(seen.size()));
    }
    void flatItem(const FlatItemPtr& v)
    {
        if (!reference(m_flatItems, v.get()))
            return;
        // The shifts bind tighter than the bitwise or, so each flag lands in its own bit; the
        // Reader tests them as 1, 2, 4 and 8.
        byte(static_cast<quint8>(v->isPrivateInfo | v->skipInExtended << 1 | v->skipInExport << 2 |
                                 v->skipInComparison << 3));
        text(v->key);
        text(v->label);
        text(v->value);
        // The raw value is a QVariant, so QDataStream writes its type and content. It goes into a
        // blob of its own, whose length lets the Reader check the type first and then see that
        // nothing is left over.
        QByteArray raw;
        QDataStream stream(&raw, QIODevice::WriteOnly);
        stream.setVersion(QDataStream::Qt_6_4);
        stream << v->rawValue;
        blob(raw);
        completed(m_flatItems, v.get());
    }
    void node(const ExtTreeItemPtr& v)
    {
        if (!reference(m_nodes, v.get()))
            return;
        const QString decodedFrom = v->decodedFrom();
        // Bit 3 is no property of the node: it says that the decodedFrom text follows the flags.
        // The Reader tests it as 8 and must read that text before the key.
        byte(static_cast<quint8>(v->isMediaStream() | v->isGroupTree() << 1 | v->isLocation() << 2 |
                                 !decodedFrom.isEmpty() << 3 | v->isPrivateInfo() << 4 | v->skipInComparison() << 5));
        if (!decodedFrom.isEmpty())
            text(decodedFrom);
        optionalText(v->key());
        text(v->name());
        optionalStyled(v->value());
        number(v->mediaStreamIndex());
        // The child list is tracked apart from its node, since several nodes may point to one
        // list. A missing list is written as 0 and comes back as null, distinct from an empty
        // list.
        if (reference(m_childLists, v->children().get())) {
            nodes(*v->children());
            completed(m_childLists, v->children().get());
        }
        completed(m_nodes, v.get());
    }
    void nodes(const ExtTreeItemList& v)
    {
        number(static_cast<quint64>(v.size()));
        for (const ExtTreeItemPtr& n : v)
            node(n);
    }
    // Format, size and resolution come before the pixels because the Reader needs them to build
    // the picture the rows are copied into.
    void image(const QImage& v)
    {
        number(static_cast<quint64>(v.format()));
        number(static_cast<quint64>(v.width()));
        number(static_cast<quint64>(v.height()));
        signedNumber(v.dotsPerMeterX());
        signedNumber(v.dotsPerMeterY());
        blob(v.colorSpace().isValid() ? v.colorSpace().iccProfile() : QByteArray());
        // Whole scan lines are written, padding included, without a length. The row size must
        // therefore equal that of the picture the Reader creates with the same format and width.
        const qsizetype line = v.bytesPerLine();
        for (int y = 0; y < v.height(); ++y)
            bytes.append(reinterpret_cast<const char*>(v.constScanLine(y)), line);
    }
    void general(const GeneralInfo& g)
    {
        for (const std::optional<QString>* t : generalTexts(g))
            optionalText(*t);
        // One byte tells which form the cover has: 1 for encoded image bytes, 2 for a decoded
        // picture, 0 for neither.
        if (const auto* encoded = std::get_if<QByteArray>(&g.coverData)) {
            byte(1);
            blob(*encoded);
        } else if (const auto* picture = std::get_if<QImage>(&g.coverData)) {
            byte(2);
            image(*picture);
        } else {
            byte(0);
        }
        // The streams and the dict inside them are each optional, so each gets its own flag. The
        // four lists follow in a fixed order that Reader::general repeats.
        boolean(g.streams.has_value());
        if (g.streams) {
            nodes(g.streams->content);
            boolean(g.streams->dict.has_value());
            if (const auto& d = g.streams->dict) {
                text(d->container);
                for (const ExtTreeItemList* list : {&d->video, &d->audio, &d->subtitles, &d->menu})
                    nodes(*list);
            }
        }
        for (const std::optional<double>* r : {&g.latitude, &g.longitude}) {
            boolean(r->has_value());
            if (*r)
                real(**r);
        }
    }
    void record(const ResultRecord& r)
    {
        general(r.general);
        nodes(r.extended);
        number(static_cast<quint64>(r.data.size()));
        for (auto group = r.data.cbegin(); group != r.data.cend(); ++group) {
            text(group.key());
            number(static_cast<quint64>(group->size()));
            for (const StreamDict& stream : *group) {
                number(static_cast<quint64>(stream.size()));
                // The key goes with each entry and the Reader inserts by it, so the order of
                // entries within a stream does not matter.
                for (auto entry = stream.cbegin(); entry != stream.cend(); ++entry) {
                    text(entry.key());
                    text(entry->name);
                    styled(entry->value);
                    byte(static_cast<quint8>(entry->skipInComparison | entry->isPrivateInfo << 1));
                }
            }
        }
        number(static_cast<quint64>(r.exportOptions.size()));
        for (auto group = r.exportOptions.cbegin(); group != r.exportOptions.cend(); ++group) {
            text(group.key());
            number(static_cast<quint64>(group->size()));
            for (const QStringList& keys : *group)
                textList(keys);
        }
    }

private:
    QHash<QString, quint64> m_texts;
    // Objects are told apart by address, not by content: two equal but separate items are written
    // twice and stay separate. This relies on the encoded result keeping its objects alive until
    // encode returns.
    QHash<const void*, quint64> m_flatItems;
    QHash<const void*, quint64> m_nodes;
    QHash<const void*, quint64> m_childLists;
};

// Every read checks its bounds; the first fault stops decoding and leaves defaults behind.
class VeltrixDataCodec::Reader {
public:
    Reader(const char* begin, const char* end) : m_at(begin), m_end(end) {}

    QString error;
    bool ok() const { return error.isEmpty(); }
    bool atEnd() const { return m_at == m_end; }

    // Keeps the first reason and moves to the end of the input. Every later read of a byte then
    // fails as well and yields a default, so callers need not test ok after each field.
    void fail(const QString& why)
    {
        if (ok())
            error = why;
        m_at = m_end;
    }
    quint8 byte()
    {
        if (m_at >= m_end) {
            fail(QStringLiteral("truncated"));
            return 0;
        }
        return static_cast<quint8>(*m_at++);
    }
    bool boolean()
    {
        const quint8 b = byte();
        if (b > 1)
            fail(QStringLiteral("bad flag"));
        return b == 1;
    }
    // Accepts a byte only if nothing is set above the given number of bits: with 4, the values 0
    // to 15 pass and 16 is refused.
    quint8 flags(quint8 bits)
    {
        const quint8 b = byte();
        if (b >> bits)
            fail(QStringLiteral("bad flags"));
        return b;
    }
    quint64 number()
    {
        quint64 v = 0;
        // Takes at most ten bytes, at shifts 0 to 63, which is enough for 64 bits; a tenth byte
        // that announces another is a fault. 0xAC 0x02 gives 0x2C + (2 << 7), which is 44 + 256 =
        // 300.
        for (int shift = 0; shift < 64; shift += 7) {
            const quint8 b = byte();
            v |= static_cast<quint64>(b & 0x7f) << shift;
            if (!(b & 0x80))
                return v;
        }
        fail(QStringLiteral("bad number"));
        return 0;
    }
    qint64 signedNumber()
    {
        const quint64 v = number();
        // Undoes the sign folding: 3 gives 1 ^ -1, which is -2, and 4 gives 2 ^ 0, which is 2.
        return static_cast<qint64>(v >> 1) ^ -static_cast<qint64>(v & 1);
    }
    // A count of things each at least minBytes long: never more than the input could hold.
    qsizetype count(qsizetype minBytes = 1)
    {
        const quint64 n = number();
        // With 12 bytes left and things of at least 5 bytes, a count of 2 passes and 3 fails.
        // Callers reserve memory by this count, so it must be bounded before they do. Dividing
        // also avoids the overflow that multiplying n could bring.
        if (n > static_cast<quint64>((m_end - m_at) / minBytes)) {
            fail(QStringLiteral("bad count"));
            return 0;
        }
        return static_cast<qsizetype>(n);
    }
    double real()
    {
        double v = 0;
        if (m_end - m_at < static_cast<std::ptrdiff_t>(sizeof v)) {
            fail(QStringLiteral("truncated"));
            return 0;
        }
        std::memcpy(&v, m_at, sizeof v);
        m_at += sizeof v;
        return v;
    }
    // Returns a pointer into the input without copying, so it is valid only as long as the encoded
    // bytes. Null means a fault; a size of 0 gives a valid pointer, which is how empty texts and
    // blobs pass.
    const char* raw(qsizetype size)
    {
        if (size < 0 || m_end - m_at < size) {
            fail(QStringLiteral("truncated"));
            return nullptr;
        }
        const char* start = m_at;
        m_at += size;
        return start;
    }
    QByteArray blob()
    {
        const qsizetype size = count();
        const char* start = raw(size);
        return start ? QByteArray(start, size) : QByteArray();
    }
    QString text()
    {
        const quint64 ref = number();
        if (ref > 0) {
            // Only texts already read can be named: a reference of 3 needs at least three in the
            // list.
            if (ref > m_texts.size()) {
                fail(QStringLiteral("bad text reference"));
                return {};
            }
            return m_texts[ref - 1];
        }
        const qsizetype size = count();
        const char* start = raw(size);
        if (!start)
            return {};
        // The same keys, labels and short values fill every result of a list: one copy each.
        m_texts.push_back(interned(pathFromNative(QByteArrayView(start, size))));
        return m_texts.back();
    }
    std::optional<QString> optionalText()
    {
        if (!boolean())
            return std::nullopt;
        return text();
    }
    StyledText styled()
    {
        StyledText v;
        v.m_text = text();
        const qsizetype ranges = count(2);
        for (qsizetype i = 0; i < ranges && ok(); ++i) {
            const quint64 start = number();
            const quint64 length = number();
            // Comparing with what is left after start, rather than adding the two, cannot
            // overflow. In a text of 5 units, start 3 allows a length of up to 2.
            if (start > static_cast<quint64>(v.m_text.size()) ||
                length > static_cast<quint64>(v.m_text.size()) - start) {
                fail(QStringLiteral("bad styled range"));
                break;
            }
            v.addRange({static_cast<qsizetype>(start), static_cast<qsizetype>(length)});
        }
        return v;
    }
    std::optional<StyledText> optionalStyled()
    {
        if (!boolean())
            return std::nullopt;
        return styled();
    }
    QStringList textList()
    {
        QStringList v;
        const qsizetype n = count();
        v.reserve(n);
        for (qsizetype i = 0; i < n && ok(); ++i)
            v.append(text());
        return v;
    }
    // Answers whether a new object follows; otherwise found is the object seen before (or null).
    template <typename T> bool reference(const std::vector<T>& seen, T& found)
    {
        // Leaves found untouched for 0, so callers pass in a null pointer and get null back. After
        // true the caller must append the finished object to seen, the counterpart of
        // Writer::completed.
        const quint64 ref = number();
        if (ref == 1)
            return true;
        if (ref >= 2) {
            if (ref - 2 >= seen.size())
                fail(QStringLiteral("bad object reference"));
            else
                found = seen[ref - 2];
        }
        return false;
    }
    FlatItemPtr flatItem()
    {
        FlatItemPtr found;
        if (!reference(m_flatItems, found))
            return found;
        auto item = std::make_shared<FlatItem>();
        const quint8 f = flags(4);
        item->isPrivateInfo = f & 1;
        item->skipInExtended = f & 2;
        item->skipInExport = f & 4;
        item->skipInComparison = f & 8;
        item->key = text();
        item->label = text();
        item->value = text();
        const QByteArray raw = blob();
        // Must come before the value is streamed, since afterwards QDataStream would already have
        // acted on the type.
        if (!holdsPlainValue(raw)) {
            fail(QStringLiteral("bad raw value"));
            return item;
        }
        QDataStream stream(raw);
        stream.setVersion(QDataStream::Qt_6_4);
        stream >> item->rawValue;
        // The blob must hold exactly one value; bytes left over count as a fault just like a
        // failed read.
        if (stream.status() != QDataStream::Ok || !stream.atEnd())
            fail(QStringLiteral("bad raw value"));
        m_flatItems.push_back(item);
        return item;
    }
    ExtTreeItemPtr node(int depth)
    {
        ExtTreeItemPtr found;
        if (!reference(m_nodes, found))
            return found;
        // Only a new node leads to further recursion, so the test comes after the reference is
        // resolved. The lists of the record start at depth 0.
        if (depth > kDeepestTree) {
            fail(QStringLiteral("tree too deep"));
            return nullptr;
        }
        auto item = std::make_shared<ExtTreeItem>();
        const quint8 f = flags(6);
        item->setIsMediaStream(f & 1);
        item->setIsGroupTree(f & 2);
        item->setIsLocation(f & 4);
        item->setIsPrivateInfo(f & 16);
        item->setSkipInComparison(f & 32);
        if (f & 8)
            item->setDecodedFrom(text());
        item->setKey(optionalText());
        item->setName(text());
        item->setValue(optionalStyled());
        const quint64 streamIndex = number();
        // The number is read with 64 bits but must fit 32. The setters below still run after a
        // fault, which does no harm because decode then drops the whole result.
        if (streamIndex > std::numeric_limits<quint32>::max())
            fail(QStringLiteral("bad stream index"));
        item->setMediaStreamIndex(streamIndex);
        std::shared_ptr<ExtTreeItemList> children;
        if (reference(m_childLists, children)) {
            // The list is built completely before it is stored, so lists nested inside it receive
            // lower numbers, as in Writer::node.
            children = std::make_shared<ExtTreeItemList>(nodes(depth + 1));
            m_childLists.push_back(children);
        }
        item->setChildren(std::move(children));
        // Stored only once complete. A node named again from within its own children is not in the
        // table yet, so the input is refused and a decoded tree cannot contain a cycle.
        m_nodes.push_back(item);
        return item;
    }
    ExtTreeItemList nodes(int depth = 0)
    {
        ExtTreeItemList v;
        const qsizetype n = count();
        v.reserve(n);
        for (qsizetype i = 0; i < n && ok(); ++i) {
            ExtTreeItemPtr item = node(depth);
            // Readers of a tree never expect a hole in it.
            if (!item)
                fail(QStringLiteral("missing node"));
            v.append(std::move(item));
        }
        return v;
    }
    QImage image()
    {
        const quint64 format = number();
        const quint64 width = number();
        const quint64 height = number();
        const qint64 dotsX = signedNumber();
        const qint64 dotsY = signedNumber();
        const QByteArray icc = blob();
        if (!ok())
            return {};
        // Checked before the picture is allocated, and before the casts to int and Format below. A
        // null image, written with width 0, is refused here as well.
        if (format == QImage::Format_Invalid || format >= QImage::NImageFormats || width == 0 || height == 0 ||
            width > kLargestImageSide || height > kLargestImageSide) {
            fail(QStringLiteral("bad picture"));
            return {};
        }
        QImage v(static_cast<int>(width), static_cast<int>(height), static_cast<QImage::Format>(format));
        if (v.isNull()) {
            fail(QStringLiteral("bad picture"));
            return {};
        }
        const qsizetype line = v.bytesPerLine();
        for (int y = 0; y < v.height() && ok(); ++y)
            if (const char* row = raw(line))
                std::memcpy(v.scanLine(y), row, static_cast<size_t>(line));
        v.setDotsPerMeterX(static_cast<int>(dotsX));
        v.setDotsPerMeterY(static_cast<int>(dotsY));
        // An empty profile means the picture had no valid colour space, so none is set.
        if (!icc.isEmpty())
            v.setColorSpace(QColorSpace::fromIccProfile(icc));
        return v;
    }
    GeneralInfo general()
    {
        GeneralInfo g;
        for (std::optional<QString>* t : generalTexts(g))
            *t = optionalText();
        switch (byte()) {
        case 0:
            break;
        case 1:
            g.coverData = blob();
            break;
        case 2:
            g.coverData = image();
            break;
        default:
            fail(QStringLiteral("bad cover"));
        }
        if (boolean()) {
            StreamSummary streams;
            streams.content = nodes();
            if (boolean()) {
                StreamSummaryDict d;
                d.container = text();
                for (ExtTreeItemList* list : {&d.video, &d.audio, &d.subtitles, &d.menu})
                    *list = nodes();
                streams.dict = std::move(d);
            }
            g.streams = std::move(streams);
        }
        for (std::optional<double>* r : {&g.latitude, &g.longitude})
            if (boolean())
                *r = real();
        return g;
    }
    ResultRecord record()
    {
        ResultRecord r;
        r.general = general();
        r.extended = nodes();
        const qsizetype groups = count();
        for (qsizetype g = 0; g < groups && ok(); ++g) {
            // The group is created on first use, so a repeated name would go on filling the same
            // list.
            QList<StreamDict>& streams = r.data[text()];
            const qsizetype n = count();
            for (qsizetype s = 0; s < n && ok(); ++s) {
                // The reference is good for this turn only: the next emplace_back may move the
                // list's elements.
                StreamDict& stream = streams.emplace_back();
                // Key, name, text, run count and flags: five bytes at least.
                const qsizetype entries = count(5);
                stream.reserve(entries);
                for (qsizetype e = 0; e < entries && ok(); ++e) {
                    const QString key = text();
                    DataEntry entry;
                    entry.name = text();
                    entry.value = styled();
                    const quint8 f = flags(2);
                    entry.skipInComparison = f & 1;
                    entry.isPrivateInfo = f & 2;
                    stream.insert(key, std::move(entry));
                }
            }
        }
        const qsizetype exportGroups = count();
        for (qsizetype g = 0; g < exportGroups && ok(); ++g) {
            QList<QStringList>& lists = r.exportOptions[text()];
            const qsizetype n = count();
            // Interning the key lists lets equal ones share one copy, as is done for single texts.
            for (qsizetype s = 0; s < n && ok(); ++s)
                lists.append(interned(textList()));
        }
        return r;
    }

private:
    const char* m_at;
    const char* m_end;
    std::vector<QString> m_texts;
    std::vector<FlatItemPtr> m_flatItems;
    std::vector<ExtTreeItemPtr> m_nodes;
    std::vector<std::shared_ptr<ExtTreeItemList>> m_childLists;
};

// Writes magic, version, path, duration, flags and video utility, then four optional parts, each
// behind its own flag: record, map location, tool info and tree.
QByteArray VeltrixDataCodec::encode(const VeltrixData& data)
{
    Writer w;
    w.bytes.append(kMagic, sizeof kMagic);
    w.byte(kVersion);
    w.text(data.m_filename);
    w.signedNumber(data.m_duration);
    const AnalysisOptions& o = data.m_options;
    // Nine flags do not fit a byte, so they go out as a number. A video analysed with SI units
    // gives 1 + 4 = 5, while skipExtAttributes alone adds 256.
    w.number(static_cast<quint64>(o.useSIUnits | data.m_isImage << 1 | data.m_isVideo << 2 | data.m_isAudio << 3 |
                                  data.m_isUnknown << 4 | o.useSlowThumbProcessing << 5 |
                                  o.displayOtherTracksInGeneral << 6 | o.computeFileHashes << 7 |
                                  o.skipExtAttributes << 8));
    w.text(o.videoUtility);
    w.boolean(data.m_dict.has_value());
    if (data.m_dict)
        w.record(*data.m_dict);
    w.boolean(data.m_mapLocation.has_value());
    if (data.m_mapLocation) {
        w.real(data.m_mapLocation->latitude);
        w.real(data.m_mapLocation->longitude);
    }
    w.boolean(data.m_toolInfo != nullptr);
    if (data.m_toolInfo) {
        w.number(static_cast<quint64>(data.m_toolInfo->m_keys.size()));
        // Goes by the key list so that the order survives. Each key must occur once and have an
        // item: a missing one is written as null, and decode refuses null items and repeated keys.
        for (const QString& key : data.m_toolInfo->m_keys) {
            w.text(key);
            w.flatItem(data.m_toolInfo->m_data.value(key));
        }
    }
    w.boolean(data.m_treeData.has_value());
    if (data.m_treeData)
        w.nodes(*data.m_treeData);
    return w.bytes;
}

std::shared_ptr<VeltrixData> VeltrixDataCodec::decode(const QByteArray& bytes, QString* error)
{
    // Sets the reason if the caller asked for one and returns null. On success the error text is
    // left as it was.
    const auto answer = [error](const QString& why) {
        if (error)
            *error = why;
        return nullptr;
    };
    if (bytes.size() < static_cast<qsizetype>(sizeof kMagic) + 1 ||
        std::memcmp(bytes.constData(), kMagic, sizeof kMagic) != 0)
        return answer(QStringLiteral("not an encoded analysis"));
    // Tested before any field is read, since another version may order its fields differently. The
    // encoding has no other sign of its layout, so a change to it calls for a new version number.
    if (static_cast<quint8>(bytes[sizeof kMagic]) != kVersion)
        return answer(QStringLiteral("encoded analysis of version %1, expected %2")
                          .arg(static_cast<quint8>(bytes[sizeof kMagic]))
                          .arg(kVersion));

    Reader r(bytes.constData() + sizeof kMagic + 1, bytes.constData() + bytes.size());
    // Starts from a result without a record and fills the private members directly. The kinds and
    // the map location are taken from the bytes, not derived again.
    auto data = std::make_shared<VeltrixData>(r.text());
    data->m_duration = r.signedNumber();
    const quint64 f = r.number();
    // Bits 0 to 8 are in use, so any value of 512 or more is refused.
    if (f >> 9)
        r.fail(QStringLiteral("bad flags"));
    AnalysisOptions& o = data->m_options;
    o.useSIUnits = f & 1;
    data->m_isImage = f & 2;
    data->m_isVideo = f & 4;
    data->m_isAudio = f & 8;
    data->m_isUnknown = f & 16;
    o.useSlowThumbProcessing = f & 32;
    o.displayOtherTracksInGeneral = f & 64;
    o.computeFileHashes = f & 128;
    o.skipExtAttributes = f & 256;
    o.videoUtility = r.text();
    if (r.boolean())
        data->m_dict = r.record();
    if (r.boolean()) {
        MapLocation location;
        location.latitude = r.real();
        location.longitude = r.real();
        data->m_mapLocation = location;
    }
    if (r.boolean()) {
        auto info = std::make_shared<FlatInfo>();
        const qsizetype keys = r.count();
        for (qsizetype i = 0; i < keys && r.ok(); ++i) {
            const QString key = r.text();
            FlatItemPtr item = r.flatItem();
            if (!item || info->m_data.contains(key)) {
                r.fail(QStringLiteral("bad flat info"));
                break;
            }
            // Key list and map are filled together, so each listed key has exactly one item.
            info->m_keys.append(key);
            info->m_data.insert(key, std::move(item));
        }
        data->m_toolInfo = std::move(info);
    }
    if (r.boolean())
        data->m_treeData = r.nodes();
    // Input that continues after the last part is refused. After an earlier fault the test is
    // skipped, as the position is no longer meaningful.
    if (r.ok() && !r.atEnd())
        r.fail(QStringLiteral("trailing bytes"));
    // The only test of the outcome: the fields above may hold defaults after a fault, so data must
    // not be returned before it.
    if (!r.ok())
        return answer(QStringLiteral("broken encoded analysis: %1").arg(r.error));
    return data;
}
