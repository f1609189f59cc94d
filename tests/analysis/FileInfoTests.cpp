/*
 * Checks the rows built for real files on disk: names, sizes, dates, desktop attributes and
 * digests, along with the flags they carry. writeFile creates a file in a temporary folder, and
 * rowsFor runs the two assembly steps on it, where the second reads what the first filled in.
 * FileRows keeps both results and lets a test tell a missing row from one with a value. The last
 * test takes the other route, through prepareFileInfo, and expects matching rows as flat items.
 */
#include "analysis/FileInfoAssembly.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/xattr.h>

namespace {

// The file is closed when f goes out of scope, so its full size is on disk once the caller has the
// path. A failed open is reported with EXPECT, since ASSERT cannot be used in a function that
// returns a value.
QString writeFile(const QTemporaryDir& dir, const QString& name, qsizetype size)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(size, 'x'));
    return path;
}

struct FileRows {
    GeneralInfo general;
    QList<SourceItem> items;

    // Gives the first item with the key, or null. The pointer leads into items, so it must not
    // outlive this object or a change to the list.
    const SourceItem* find(const char* key) const
    {
        for (const SourceItem& item : items)
            if (item.key == QLatin1String(key))
                return &item;
        return nullptr;
    }
    QString value(const char* key) const { return find(key) ? find(key)->value.plainText() : QStringLiteral("<none>"); }
};

// getFileInfo has to come first, because prepareFileStream builds its rows from the general info
// filled there.
FileRows rowsFor(const QString& path, const AnalysisOptions& options = {})
{
    FileRows rows;
    FileInfoAssembly::getFileInfo(path, options, rows.general);
    rows.items = FileInfoAssembly::prepareFileStream(path, rows.general);
    return rows;
}

// False when the file system refuses the attribute. Flags of 0 create it or replace an existing
// value.
bool setAttribute(const QString& file, const char* name, const QByteArray& value)
{
    return ::setxattr(QFile::encodeName(file).constData(), name, value.constData(), value.size(), 0) == 0;
}

} // namespace

TEST(FileInformation, combinesTheSizeWithItsByteCount)
{
    QTemporaryDir dir;
    // 1536 / 1000 rounds to 1.54 KB, while 1536 / 1024 is exactly 1.50 KiB. Below one unit, 999 is
    // already a byte count, so the combined form adds no second one.
    const struct {
        qsizetype size;
        bool si;
        const char* combined;
        const char* unit;
    } cases[] = {
        {999, true, "999 bytes", "999 bytes"},
        {1536, true, "1.54 KB (1536 bytes)", "1.54 KB"},
        {1536, false, "1.50 KiB (1536 bytes)", "1.50 KiB"},
    };
    for (const auto& c : cases) {
        // Both 1536 cases share the name f1536; opening for writing truncates the file, so the
        // size stays right.
        const QString file = writeFile(dir, QStringLiteral("f%1").arg(c.size), c.size);
        const FileRows rows = rowsFor(file, {.useSIUnits = c.si});
        EXPECT_EQ(rows.value("FileSizeAndBytes"), QString::fromUtf8(c.combined));
        EXPECT_EQ(rows.value("FileSize"), QString::fromUtf8(c.unit));
        EXPECT_EQ(rows.value("FileSizeInBytes"), QString::number(c.size));
    }
}

TEST(FileInformation, exportsMachineFormsAndShowsLocalisedOnes)
{
    QTemporaryDir dir;
    const QString file = writeFile(dir, QStringLiteral("clip.txt"), 10);
    const FileRows rows = rowsFor(file);
    const AssembledStream stream = assembleStream(rows.items);

    // The export has the size as two separate rows and the plain dates, while the shown nodes have
    // the combined size and the localised dates. Rows such as FileName belong to both lists.
    EXPECT_EQ(stream.exportKeys,
              (QStringList{QStringLiteral("FileName"), QStringLiteral("FileSize"), QStringLiteral("FileSizeInBytes"),
                           QStringLiteral("FileKind"), QStringLiteral("FileUTI"), QStringLiteral("FileLocation"),
                           QStringLiteral("CreationDate"), QStringLiteral("ModificationDate")}));
    QStringList shown;
    for (const auto& node : stream.nodes)
        shown.append(*node->key());
    EXPECT_EQ(shown,
              (QStringList{QStringLiteral("FileName"), QStringLiteral("FileSizeAndBytes"), QStringLiteral("FileKind"),
                           QStringLiteral("FileUTI"), QStringLiteral("FileLocation"),
                           QStringLiteral("LocalizedCreationDate"), QStringLiteral("LocalizedModificationDate")}));

    EXPECT_EQ(rows.value("FileName"), QStringLiteral("clip.txt"));
    // The location is the containing folder, without the file name.
    EXPECT_EQ(rows.value("FileLocation"), dir.path());
    EXPECT_EQ(rows.value("FileUTI"), QStringLiteral("text/plain"));
    EXPECT_TRUE(rows.find("FileKind")->isPrivateInfo);
    EXPECT_TRUE(rows.find("FileLocation")->isPrivateInfo);
    EXPECT_TRUE(rows.find("CreationDate")->skipInComparison);
    // Accepts an ISO 8601 time with seconds and a zone, either Z or an offset with a colon, such
    // as 2021-03-04T05:06:07+01:00.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d(Z|[+-]\\d\\d:\\d\\d)$"))
                    .match(rows.value("ModificationDate"))
                    .hasMatch())
        << rows.value("ModificationDate").toStdString();
}

TEST(FileInformation, readsDesktopAttributesUnlessTheyAreSkipped)
{
    QTemporaryDir dir;
    const QString file = writeFile(dir, QStringLiteral("download.bin"), 4);
    // The first attribute doubles as a probe: where it cannot be set, the test has nothing to read
    // and is skipped.
    if (!setAttribute(file, "user.xdg.origin.url", "https://example.org/file.bin"))
        GTEST_SKIP() << "this file system refuses user attributes";
    setAttribute(file, "user.xdg.referrer.url", "https://example.org/");
    setAttribute(file, "user.xdg.comment", "holiday");
    setAttribute(file, "user.xdg.tags", "red, work");
    setAttribute(file, "user.xdg.creator", "Ann");
    // A binary property list holding one date, 2021-03-04 05:06:07 UTC.
    setAttribute(file, "user.com.apple.metadata:kMDItemDownloadedDate",
                 QByteArray::fromHex("62706c6973743030a1013341c2f8511f800000080a0000000000000101000000000000000200"
                                     "000000000000000000000000000013"));

    const FileRows rows = rowsFor(file);
    // Origin and referrer share one row, origin first, parted by a comma and a line break.
    EXPECT_EQ(rows.value("FileFrom"), QStringLiteral("https://example.org/file.bin,\nhttps://example.org/"));
    EXPECT_EQ(rows.value("FileFinderComment"), QStringLiteral("holiday"));
    EXPECT_EQ(rows.value("FileTags"), QStringLiteral("red, work"));
    EXPECT_EQ(rows.value("FileAuthors"), QStringLiteral("Ann"));
    EXPECT_TRUE(rows.value("FileFromDate").contains(QStringLiteral("2021")))
        << rows.value("FileFromDate").toStdString();
    EXPECT_FALSE(rows.find("FileLabel"));
    for (const char* key : {"FileFrom", "FileFinderComment", "FileTags", "FileAuthors", "FileFromDate"})
        EXPECT_TRUE(rows.find(key)->isPrivateInfo) << key;

    // The file still carries its attributes, so the rows can only be absent because of the option.
    const FileRows skipped = rowsFor(file, {.skipExtAttributes = true});
    for (const char* key : {"FileFrom", "FileFinderComment", "FileTags", "FileAuthors", "FileFromDate"})
        EXPECT_FALSE(skipped.find(key)) << key;
}

TEST(FileInformation, digestsOnlyWhenAsked)
{
    QTemporaryDir dir;
    const QString empty = writeFile(dir, QStringLiteral("empty"), 0);
    EXPECT_FALSE(rowsFor(empty).find("MD5Hash"));

    const FileRows rows = rowsFor(empty, {.computeFileHashes = true});
    // These are the well-known digests of zero bytes: an empty file is hashed like any other and
    // does not lose its rows.
    EXPECT_EQ(rows.value("MD5Hash"), QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
    EXPECT_EQ(rows.value("SHA1Hash"), QStringLiteral("da39a3ee5e6b4b0d3255bfef95601890afd80709"));
    EXPECT_EQ(rows.items.last().key, QStringLiteral("SHA1Hash"));
}

TEST(FileInformation, stillDescribesAFileThatVanishedOrIsNoRegularFile)
{
    QTemporaryDir dir;
    // The name comes from the path alone, so it survives a missing file. The size falls back to 0
    // bytes, but a date or digest is left out, not made up.
    const FileRows gone = rowsFor(dir.filePath(QStringLiteral("gone.mp4")), {.computeFileHashes = true});
    EXPECT_EQ(gone.value("FileName"), QStringLiteral("gone.mp4"));
    EXPECT_EQ(gone.value("FileSizeAndBytes"), QStringLiteral("0 bytes"));
    EXPECT_FALSE(gone.find("ModificationDate"));
    EXPECT_FALSE(gone.find("MD5Hash"));

    const QString fifo = dir.filePath(QStringLiteral("pipe"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Opening a pipe for reading normally waits for a writer, so an attempt to hash this one could
    // hang the test.
    const FileRows pipe = rowsFor(fifo, {.computeFileHashes = true});
    EXPECT_EQ(pipe.value("FileUTI"), QStringLiteral("inode/fifo"));
    EXPECT_FALSE(pipe.find("MD5Hash"));
}

TEST(FileInformation, givesTheSameRowsAsFlatItems)
{
    QTemporaryDir dir;
    const QString file = writeFile(dir, QStringLiteral("a.txt"), 1536);
    const auto info = FileInfoAssembly::prepareFileInfo(file, {});
    // The flat list holds the separate and the combined size side by side; skipInExtended marks
    // the former. Only the first four keys are pinned, so later rows may change freely.
    EXPECT_EQ(info->keys().mid(0, 4),
              (QStringList{QStringLiteral("FileName"), QStringLiteral("FileSize"), QStringLiteral("FileSizeInBytes"),
                           QStringLiteral("FileSizeAndBytes")}));
    // The options are left at their defaults here, so this also pins SI units as the default.
    EXPECT_EQ(info->itemForKey(QStringLiteral("FileSizeAndBytes"))->value, QStringLiteral("1.54 KB (1536 bytes)"));
    EXPECT_TRUE(info->itemForKey(QStringLiteral("FileSize"))->skipInExtended);
    EXPECT_TRUE(info->itemForKey(QStringLiteral("FileLocation"))->isPrivateInfo);
}
