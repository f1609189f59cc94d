#include "ImageTestSupport.h"

#include "engines/image/LegacyText.h"

#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>

namespace {

// The library's own command-line program (Debian package "exiv2") is the peer: every entry it
// prints must be in the record with the same interpreted value, unless the filter drops it.
class ThePeerProgram : public CorpusTest {
protected:
    void SetUp() override
    {
        CorpusTest::SetUp();
        if (IsSkipped())
            return;
        m_program = QStandardPaths::findExecutable(QStringLiteral("exiv2"));
        if (m_program.isEmpty())
            GTEST_SKIP() << "the exiv2 program is not installed (Debian package exiv2)";
    }
    QString m_program;
};

struct PeerEntry {
    QString key;
    QString value;
};

// The peer prints a value's bytes as they are in the file: a line that is not UTF-8 is read with
// the engine's default legacy encoding, as the record reads an undeclared value.
QString peerText(const QByteArray& output)
{
    QStringList lines;
    for (const QByteArray& line : output.split('\n'))
        lines.append(LegacyText::utf8(line).value_or(LegacyText::decode(line, LegacyText::defaultEncoding())));
    return lines.join(QLatin1Char('\n'));
}

QString runPeer(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(20000)) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << "exiv2 did not finish: " << qPrintable(arguments.join(' '));
        return {};
    }
    return peerText(process.readAllStandardOutput());
}

QList<PeerEntry> peerEntries(const QString& program, const QString& path)
{
    // Some maker-note tag names hold a space, so the key ends where a type name follows.
    static const QRegularExpression line(QStringLiteral(
        "^((?:Exif|Iptc|Xmp)\\..*?) +(Byte|Ascii|Short|Long|Rational|SByte|Undefined|SShort|SLong|SRational|Float|"
        "Double|Ifd|String|Date|Time|Comment|Directory|XmpText|XmpAlt|XmpBag|XmpSeq|LangAlt|Invalid|Unknown|"
        "TiffIfd8|LongLong|SLongLong|TiffIfd|\\S+) +(\\d+)(?:  (.*))?$"));
    QList<PeerEntry> entries;
    const QString output = runPeer(program, {QStringLiteral("-q"), QStringLiteral("-pa"), path});
    for (const QString& text : output.split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch match = line.match(text);
        if (match.hasMatch())
            entries.append({match.captured(1), match.captured(4)});
        else if (!entries.isEmpty() && !text.isEmpty())
            entries.last().value += QLatin1Char('\n') + text; // a value that spans lines
    }
    return entries;
}

// XMP properties that have a label. The record leaves out the others: those without one, and
// those whose label the library cannot give (an unregistered prefix, where the peer stops too).
QSet<QString> labelledXmpKeys(const QString& program, const QString& path)
{
    QSet<QString> keys;
    const QString output = runPeer(program, {QStringLiteral("-q"), QStringLiteral("-PXkl"), path});
    for (const QString& text : output.split(QLatin1Char('\n'))) {
        const QString key = text.section(QLatin1Char(' '), 0, 0);
        if (key.startsWith(QLatin1String("Xmp.")) && !text.mid(key.size()).trimmed().isEmpty())
            keys.insert(key);
    }
    return keys;
}

// The IFD name the record gives a key, from its group: anything but the standard groups is a
// maker-note group.
QString ifdOfGroup(const QString& group)
{
    static const QHash<QString, QString> standard = {
        {"Image", "IFD0"},  {"Photo", "Exif"},           {"GPSInfo", "GPSInfo"},
        {"Iop", "Iop"},     {"Thumbnail", "IFD1"},       {"Image2", "IFD2"},
        {"Image3", "IFD3"}, {"PanasonicRaw", "PanaRaw"}, {"MpfInfo", "MpfInfo"}};
    if (standard.contains(group))
        return standard.value(group);
    if (group.startsWith(QLatin1String("SubImage")) || group.startsWith(QLatin1String("SubThumb")))
        return group;
    return QStringLiteral("Makernote");
}

TEST_F(ThePeerProgram, printsNothingTheRecordLacksOrShowsOtherwise)
{
    const QStringList files = QDir(corpusPath("camera-and-media")).entryList(QDir::Files, QDir::Name);
    QStringList mismatches;
    int compared = 0;
    for (const QString& name : files) {
        const QString path = corpusPath("camera-and-media/" + name);
        const auto image = oEXIV2::initWithFilename(path);
        if (!image)
            continue;
        const ImageRecord& r = image->data();
        QHash<QString, QStringList> iptcValues;
        QHash<QString, QString> exifValues;
        const QList<PeerEntry> entries = peerEntries(m_program, path);
        const QSet<QString> labelled = labelledXmpKeys(m_program, path);
        for (const PeerEntry& entry : entries) {
            if (entry.key.startsWith(QLatin1String("Iptc.")))
                iptcValues[entry.key].append(entry.value.trimmed());
            else if (entry.key.startsWith(QLatin1String("Exif.")))
                exifValues[entry.key] = entry.value; // a repeated key: the later entry counts
        }
        for (const PeerEntry& entry : entries) {
            const QString family = entry.key.section(QLatin1Char('.'), 0, 0);
            const QString group = entry.key.section(QLatin1Char('.'), 1, 1);
            const QString tag = entry.key.section(QLatin1Char('.'), 2);
            QString peer = entry.value.trimmed();
            std::optional<QString> ours;
            if (family == QLatin1String("Exif")) {
                if (peer.isEmpty() || oEXIV2::skipExifTag(tag, ifdOfGroup(group), entry.key))
                    continue;
                peer = exifValues.value(entry.key).trimmed();
                if (const ExifEntry* e = r.exif.find(entry.key))
                    ours = e->value;
                if (peer == QLatin1String("(Binary value suppressed)") ||
                    (ours && ours->startsWith(QLatin1String("(Binary data, "))))
                    continue;
            } else if (family == QLatin1String("Iptc")) {
                if (peer.isEmpty())
                    continue;
                QStringList values = iptcValues.value(entry.key);
                values.removeAll(QString());
                peer = values.join(QStringLiteral(", "));
                if (const IptcEntry* e = r.iptc.find(entry.key))
                    ours = e->value;
            } else {
                if (!labelled.contains(entry.key))
                    continue;
                if (const XmpEntry* e = r.xmp.find(entry.key))
                    ours = e->value;
            }
            ++compared;
            if (!ours)
                mismatches.append(QStringLiteral("%1: %2 missing (peer: %3)").arg(name, entry.key, peer.left(60)));
            else if (ours->trimmed() != peer)
                mismatches.append(QStringLiteral("%1: %2 is \"%3\", peer \"%4\"")
                                      .arg(name, entry.key, ours->trimmed().left(60), peer.left(60)));
        }
    }
    RecordProperty("compared", compared);
    EXPECT_GT(compared, 3000);
    EXPECT_TRUE(mismatches.isEmpty()) << mismatches.size() << " differences:\n"
                                      << qPrintable(mismatches.join(QLatin1Char('\n')));
}

} // namespace
