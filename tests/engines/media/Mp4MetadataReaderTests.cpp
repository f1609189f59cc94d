// The MP4/QuickTime metadata box reader: the fixtures' tags, and hostile byte layouts that must
// end in bounded time with what could be read.

#include "engines/media/Mp4MetadataReader.h"

#include <QBuffer>
#include <QFile>
#include <QtEndian>

#include <gtest/gtest.h>

#include <random>

namespace {

// Appends the number most significant byte first, as MP4 boxes store their integers. The length is
// passed explicitly because the four bytes have no terminator and often contain zeros.
QByteArray be32(quint32 v)
{
    char b[4];
    qToBigEndian(v, b);
    return QByteArray(b, 4);
}

// The eight-byte counterpart, needed for the extended size that follows a box header whose 32-bit
// size field is 1.
QByteArray be64(quint64 v)
{
    char b[8];
    qToBigEndian(v, b);
    return QByteArray(b, 8);
}

// Builds a well-formed box: the size counts the eight header bytes as well as the payload, so a
// one-byte payload gives a size of 9. Exactly four bytes are taken from type, so it must point to
// at least four, and zeros among them are kept.
QByteArray box(const char* type, const QByteArray& payload)
{
    return be32(static_cast<quint32>(8 + payload.size())) + QByteArray(type, 4) + payload;
}

// A box whose 32-bit size field says what the test wants, whatever the payload.
QByteArray boxSized(quint32 size, const char* type, const QByteArray& payload)
{
    // Nothing compares size with the payload here, so a caller that wants a consistent box has to
    // count the eight header bytes itself.
    return be32(size) + QByteArray(type, 4) + payload;
}

// Wraps a value the way an item list holds it: four bytes of type code, four zero bytes for the
// locale, then the value. A one-byte value thus makes a 17-byte box, the figure the hand-sized
// key-index cases below rely on.
QByteArray data(quint32 typeCode, const QByteArray& value)
{
    return box("data", be32(typeCode) + be32(0) + value);
}

// Major brand, minor version 0 and one compatible brand, 20 bytes in all with the header. The
// layouts below put it first so that the reader accepts the bytes as an ISO media file and goes on
// to the part under test.
const QByteArray kFtyp = box("ftyp", QByteArray("isom") + be32(0) + QByteArray("isom"));
// The handler type after the two zero fields tells the reader how to understand the ilst beside
// it: mdir means iTunes items named by their box type, mdta means items that refer to a keys box
// by number. Both payloads come to 25 bytes, 4 + 4 + 17.
const QByteArray kHdlrMdir = box("hdlr", be32(0) + be32(0) + QByteArray("mdirappl") + QByteArray(9, '\0'));
const QByteArray kHdlrMdta = box("hdlr", be32(0) + be32(0) + QByteArray("mdta") + QByteArray(13, '\0'));

// The four zero bytes before the first child are the version and flags of meta. Without them the
// hdlr box would start at the wrong offset.
QByteArray itunesList(const QByteArray& items)
{
    return box("meta", be32(0) + kHdlrMdir + box("ilst", items));
}

QByteArray file(const QByteArray& moovPayload)
{
    return kFtyp + box("moov", moovPayload);
}

// Runs the reader on bytes in memory. The buffer ends with this function, so the result has to own
// whatever it returns.
std::optional<Mp4Metadata> read(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return Mp4MetadataReader::readDevice(buffer);
}

// Folds the identifier and text of each item into one string, in reading order, so that a single
// list comparison checks content, count and order. An item without a string value shows as "-".
QStringList identifiers(const Mp4Metadata& metadata)
{
    QStringList ids;
    for (const Mp4MetadataItem& item : metadata.items)
        ids.append(item.identifier + QLatin1Char('=') + item.stringValue.value_or(QStringLiteral("-")));
    return ids;
}

QString fixture(const char* name)
{
    return QStringLiteral(VELTRIX_FIXTURES_DIR "/media/") + QString::fromUtf8(name);
}

} // namespace

// The iTunes items come before the QuickTime key. The first byte of a type like \xa9nam is not
// ASCII and appears percent-encoded as %A9, while the picture has no string value and therefore
// ends in "-".
TEST(TheMp4MetadataReader, readsTheItunesItemsAndTheQuickTimeKeysOfTheFixture)
{
    const std::optional<Mp4Metadata> metadata = Mp4MetadataReader::readFile(fixture("video.mp4"));
    ASSERT_TRUE(metadata);
    EXPECT_EQ(identifiers(*metadata),
              (QStringList{QStringLiteral("itsk/%A9nam=Veltrix sample"), QStringLiteral("itsk/%A9too=Lavf59.27.100"),
                           QStringLiteral("itsk/covr=-"),
                           QStringLiteral("mdta/com.apple.quicktime.location.ISO6709=+48.8577+002.295/")}));
    EXPECT_TRUE(metadata->problems.isEmpty()) << metadata->problems.join(QLatin1Char('\n')).toStdString();
    // Index 2 is the covr entry of the list checked above, so that comparison has to stay ahead of
    // these lookups.
    const Mp4MetadataItem& cover = metadata->items.at(2);
    EXPECT_EQ(cover.format, QStringLiteral("com.apple.itunes"));
    EXPECT_EQ(cover.dataType, QStringLiteral("public.png"));
    EXPECT_EQ(cover.length, 200);
    EXPECT_TRUE(cover.data.startsWith("\x89PNG"));
    EXPECT_EQ(metadata->items.at(3).format, QStringLiteral("com.apple.quicktime.mdta"));
}

// Here the texts sit directly in udta, without a meta box or item list, so the identifiers carry
// the udta prefix and the language comes from the text entry itself.
TEST(TheMp4MetadataReader, readsQuickTimeUserDataTextWithItsLanguage)
{
    const std::optional<Mp4Metadata> metadata = Mp4MetadataReader::readFile(fixture("quicktime.mov"));
    ASSERT_TRUE(metadata);
    EXPECT_EQ(
        identifiers(*metadata),
        (QStringList{QStringLiteral("udta/%A9ART=Veltrix"), QStringLiteral("udta/%A9nam=Veltrix udta"),
                     QStringLiteral("udta/%A9swr=Lavf59.27.100"), QStringLiteral("udta/%A9des=Made for the tests"),
                     QStringLiteral("udta/%A9cmt=Made for the tests")}));
    for (const Mp4MetadataItem& item : metadata->items) {
        EXPECT_EQ(item.format, QStringLiteral("com.apple.quicktime.udta"));
        EXPECT_EQ(item.locale, QStringLiteral("und"));
    }
}

// Absent differs from an empty result: a file that is recognised but has no tags still gives a
// value, as several layouts further down do with zero items.
TEST(TheMp4MetadataReader, answersAbsentForWhatIsNotAnIsoMediaFile)
{
    EXPECT_FALSE(Mp4MetadataReader::readFile(fixture("mono.wav")));
    EXPECT_FALSE(Mp4MetadataReader::readFile(fixture("notes.txt")));
    EXPECT_FALSE(Mp4MetadataReader::readFile(fixture(""))); // the folder itself
    EXPECT_FALSE(Mp4MetadataReader::readFile(fixture("no such file.mp4")));
    EXPECT_FALSE(read(QByteArray()));
    // Three bytes cannot hold even a box header. The length is explicit because the literal starts
    // with a zero and would otherwise count as empty.
    EXPECT_FALSE(read(QByteArray("\0\0\0", 3)));
}

// The metadata is put together by hand, so this checks the dump alone. Items are grouped by format
// in order of first appearance: the third item joins the first under udta, ahead of the iTunes
// item added between them.
TEST(TheMp4MetadataReader, dumpsEachFormatWithItsItemsRawBytesAndText)
{
    Mp4Metadata metadata;
    metadata.items.append({QStringLiteral("com.apple.quicktime.udta"), QStringLiteral("udta/name"),
                           QStringLiteral("com.apple.metadata.datatype.raw-data"), QString(), 3, QByteArray("ab\x01"),
                           std::nullopt});
    metadata.items.append({QStringLiteral("com.apple.itunes"), QStringLiteral("itsk/%A9nam"),
                           QStringLiteral("com.apple.metadata.datatype.UTF-8"), QStringLiteral("en"), 5,
                           QByteArray("Title"), QStringLiteral("Title")});
    metadata.items.append({QStringLiteral("com.apple.quicktime.udta"), QStringLiteral("udta/XMP_"),
                           QStringLiteral("com.apple.metadata.datatype.raw-data"), QString(), 3, QByteArray("<x>"),
                           std::nullopt});
    metadata.problems.append(QStringLiteral("udta: something odd"));
    EXPECT_EQ(Mp4MetadataReader::dumpText(metadata),
              QStringLiteral("Metadata Formats:\n\n"
                             "com.apple.quicktime.udta\n"
                             "============================\n"
                             "identifier=udta/name, dataType=com.apple.metadata.datatype.raw-data, locale=(null), "
                             "length=3, str=(null)\n"
                             "616201\n"
                             "identifier=udta/XMP_, dataType=com.apple.metadata.datatype.raw-data, locale=(null), "
                             "length=3, str=(null)\n"
                             "3C783E\n"
                             "<x>\n"
                             "\n"
                             "com.apple.itunes\n"
                             "============================\n"
                             "identifier=itsk/%A9nam, dataType=com.apple.metadata.datatype.UTF-8, locale=en, length=5, "
                             "str=Title\n"
                             "Title\n"
                             "\n"
                             "Problems:\n"
                             "udta: something odd"));
}

// The type code in each data box decides how its bytes become text, and type 0 gives no text at
// all, whatever the bytes are.
TEST(TheMp4MetadataReader, readsTheValueTypesOfDataBoxes)
{
    // Worked values: ff85 as a signed 16-bit number is 65413 - 65536 = -123, 3fc00000 as a 32-bit
    // float is 1.5, and 00480069 as big-endian UTF-16 is "Hi". The literal "\xa9" "day" is split
    // because d and a are hex digits and would be drawn into the escape.
    const QByteArray items = box("trkn", data(0, QByteArray::fromHex("0000000300090000"))) +
                             box("tmpo", data(21, QByteArray::fromHex("ff85"))) +
                             box("plID", data(22, QByteArray::fromHex("0102030405060708"))) +
                             box("rate", data(23, QByteArray::fromHex("3fc00000"))) +
                             box("\xa9"
                                 "day",
                                 data(1, QByteArray("2026"))) +
                             box("----", box("mean", be32(0) + "com.apple.iTunes") + box("name", be32(0) + "iTunSMPB") +
                                             data(1, QByteArray(" 00000000"))) +
                             box("desc", data(2, QByteArray::fromHex("00480069")));
    const std::optional<Mp4Metadata> metadata = read(file(box("udta", itunesList(items))));
    ASSERT_TRUE(metadata);
    // The "----" item takes its identifier from its mean and name boxes, joined by a colon under
    // the itlk prefix. The leading space of its value has to survive.
    EXPECT_EQ(identifiers(*metadata), (QStringList{QStringLiteral("itsk/trkn=-"), QStringLiteral("itsk/tmpo=-123"),
                                                   QStringLiteral("itsk/plID=72623859790382856"),
                                                   QStringLiteral("itsk/rate=1.5"), QStringLiteral("itsk/%A9day=2026"),
                                                   QStringLiteral("itlk/com.apple.iTunes:iTunSMPB= 00000000"),
                                                   QStringLiteral("itsk/desc=Hi")}));
    EXPECT_EQ(metadata->items.at(0).dataType, QStringLiteral("com.apple.metadata.datatype.raw-data"));
    EXPECT_EQ(metadata->items.at(1).dataType, QStringLiteral("com.apple.metadata.datatype.int16"));
    EXPECT_EQ(metadata->items.at(2).dataType, QStringLiteral("com.apple.metadata.datatype.uint64"));
}

// Each layout must end, keep what precedes the damage, and say what was wrong.
TEST(TheMp4MetadataReader, survivesHostileBoxLayouts)
{
    const QByteArray title = box("\xa9nam", data(1, "T"));
    const QByteArray goodList = itunesList(title);
    // udta and meta alternately, as a walker that recursed into any container would follow them.
    QByteArray deep = box("udta", goodList);
    // Each pass wraps the previous bytes once more, ending with udta outermost. The good list lies
    // 2000 layers down, and the case expects neither an item nor a problem: the nesting is passed
    // over, not followed.
    for (int i = 0; i < 2000; ++i)
        deep = i % 2 ? box("udta", deep) : box("meta", be32(0) + deep);
    // Fifty items beyond the cap, so the result must stop at exactly kMaxItems and report that it
    // did.
    QByteArray manyItems;
    for (int i = 0; i < Mp4MetadataReader::kMaxItems + 50; ++i)
        manyItems += box("\xa9too", data(1, "x"));
    // One key, announced by a count of 1. Its entry is laid out like a box, size then namespace
    // then name, which is why box() can build it. Items refer to keys by a number starting at 1,
    // so both 7 and 0 miss.
    const QByteArray keys = box("keys", be32(0) + be32(1) + box("mdta", "k"));
    // The truncated cases cut this file: six bytes off the end removes the one-byte value and part
    // of the fields before it, and kFtyp.size() + 5 leaves five of the eight header bytes of moov.
    const QByteArray full = file(box("udta", goodList));

    // The expectations follow a pattern. A size of zero reaches to the end of the parent for moov
    // and udta but means an empty item list; a size beyond the parent still yields the item, with
    // a problem; a size smaller than the box's own header yields nothing, with a problem. In the
    // user-data case the upper 16 bits announce 65520 bytes of text where five follow.
    const struct {
        const char* name;
        QByteArray bytes;
        qsizetype items;
        bool problem;
    } cases[] = {
        {"well formed", full, 1, false},
        {"truncated inside the item list", full.left(full.size() - 6), 0, true},
        {"truncated inside a box header", full.left(kFtyp.size() + 5), 0, true},
        {"zero-size moov runs to the end of the file", kFtyp + boxSized(0, "moov", box("udta", goodList)), 1, false},
        {"zero-size udta runs to the end of moov", file(boxSized(0, "udta", goodList)), 1, false},
        {"zero-size item list is empty", file(box("udta", box("meta", be32(0) + kHdlrMdir + boxSized(0, "ilst", {})))),
         0, false},
        {"moov larger than the file", kFtyp + boxSized(0x7fffffff, "moov", box("udta", goodList)), 1, true},
        {"udta larger than moov", file(boxSized(0xfffffff0, "udta", goodList)), 1, true},
        {"box smaller than its header", file(boxSized(4, "udta", goodList)), 0, true},
        {"64-bit size", kFtyp + be32(1) + QByteArray("moov") + be64(16 + 8 + goodList.size()) + box("udta", goodList),
         1, false},
        {"64-bit size beyond the file", kFtyp + be32(1) + QByteArray("moov") + be64(~0ULL) + box("udta", goodList), 1,
         true},
        {"64-bit size below its header", kFtyp + be32(1) + QByteArray("moov") + be64(8) + box("udta", goodList), 0,
         true},
        {"64-bit size cut off", kFtyp + be32(1) + QByteArray("moov") + QByteArray("\0\0", 2), 0, true},
        {"deep nesting", file(deep), 0, false},
        {"more items than the cap", file(box("udta", itunesList(manyItems))), Mp4MetadataReader::kMaxItems, true},
        {"key index beyond the keys",
         file(box("meta", kHdlrMdta + keys + box("ilst", boxSized(8 + 17, "\0\0\0\x07", data(1, "v"))))), 0, true},
        {"key index zero",
         file(box("meta", kHdlrMdta + keys + box("ilst", boxSized(8 + 17, "\0\0\0\0", data(1, "v"))))), 0, true},
        {"more keys announced than present",
         file(box("meta", kHdlrMdta + box("keys", be32(0) + be32(0xffffffff)) + box("ilst", {}))), 0, true},
        {"user-data text longer than its atom",
         file(box("udta", box("\xa9nam", be32(0xfff055c4) + QByteArray("short")))), 0, true},
        {"data box without its type and locale", file(box("udta", itunesList(box("\xa9nam", box("data", "ab"))))), 0,
         true},
    };
    // Every layout starts with an intact ftyp, so a value must come back even when no item could
    // be read. A failed ASSERT ends the whole test, leaving the later layouts unchecked.
    for (const auto& c : cases) {
        const std::optional<Mp4Metadata> metadata = read(c.bytes);
        ASSERT_TRUE(metadata) << c.name;
        EXPECT_EQ(metadata->items.size(), c.items) << c.name;
        EXPECT_EQ(!metadata->problems.isEmpty(), c.problem)
            << c.name << ": " << metadata->problems.join(QLatin1Char('\n')).toStdString();
        // Whatever was read, the dump of it is made without trouble.
        EXPECT_TRUE(Mp4MetadataReader::dumpText(*metadata).startsWith(QStringLiteral("Metadata Formats:"))) << c.name;
    }
}

// Bytes of the fixtures overwritten at random (with a fixed seed, so a failure repeats): whatever
// the damage, reading and dumping end (the sanitizer build watches every access on the way).
TEST(TheMp4MetadataReader, survivesRandomDamageToRealFiles)
{
    // The fixtures must not be empty, since the offsets below are taken modulo the size.
    for (const char* name : {"video.mp4", "quicktime.mov"}) {
        QFile file(fixture(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray original = file.readAll();
        // Seeded anew for each file, so the damage done to the second does not depend on how many
        // numbers the first used up.
        std::mt19937 random(20261216);
        for (int round = 0; round < 1500; ++round) {
            // Every round starts from the undamaged bytes, so damage does not pile up and a
            // failing round can be looked at by itself.
            QByteArray damaged = original;
            const int changes = 1 + static_cast<int>(random() % 8);
            for (int i = 0; i < changes; ++i) {
                // Most damage where the metadata boxes are: the last 1000 bytes of these files.
                const qsizetype at = random() % 4
                                         ? damaged.size() - 1 - random() % qMin<qsizetype>(1000, damaged.size())
                                         : random() % damaged.size();
                // Three times in four a random byte, otherwise 0 or 0xff. Those extremes, placed
                // in a size or count field, give the zero and oversized values that random bytes
                // seldom form.
                damaged[at] = static_cast<char>(random() % 4 ? random() : (random() % 2 ? 0 : 0xff));
            }
            // One round in five also loses its tail. The new length runs from 0 to one less than
            // the full size, so an empty input can occur.
            if (random() % 5 == 0)
                damaged.truncate(random() % damaged.size());
            // An absent result is acceptable, as the damage may leave something that is no longer
            // recognised. When there is a result, the item cap and the dump must hold.
            if (const std::optional<Mp4Metadata> metadata = read(damaged)) {
                EXPECT_LE(metadata->items.size(), Mp4MetadataReader::kMaxItems) << name << " round " << round;
                EXPECT_TRUE(Mp4MetadataReader::dumpText(*metadata).startsWith(QStringLiteral("Metadata Formats:")));
            }
        }
    }
}
