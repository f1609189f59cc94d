/*
 * Checks the general helpers: escaping text for CSV and terminals, finding free file names, making
 * temporary folders, regex captures, extended attributes, file dates, MIME types, digests and
 * property lists. Tests that need files mostly work in a QTemporaryDir of their own, which removes
 * itself at the end. Attribute tests follow a fixed order: create the file, probe whether the file
 * system takes user attributes, skip if it doesn't, and only then set and read them. Many helpers
 * report failure by an absent or false result, and some also fill in a VeltrixError when given
 * one.
 */
#include "LogCapture.h"

#include "core/Utilities.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <sys/xattr.h>

namespace {

// Opening for writing creates the file, or empties one that exists. ASSERT_TRUE needs a void
// function and on failure leaves only this helper, so the calling test carries on.
void touch(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

// The probe attribute stays on the file after a successful call, and the removal test relies on
// finding it there.
bool userAttributesWork(const QString& file)
{
    return ::setxattr(QFile::encodeName(file).constData(), "user.veltrix.probe", "x", 1, 0) == 0;
}

// Writes the bytes by the system call itself, so the reading helpers are checked against data they
// had no part in making.
void setAttribute(const QString& file, const char* name, const QByteArray& value)
{
    ASSERT_EQ(::setxattr(QFile::encodeName(file).constData(), name, value.constData(), value.size(), 0), 0);
}

} // namespace

TEST(CsvCells, quoteAndGuardAgainstFormulas)
{
    // A formula sign counts even after leading white space, as in " -5" and "\n@cmd", and the
    // apostrophe goes in front of that space. The minus in "5-3" doesn't lead, so it gets only
    // quotes. A lone quote becomes four: itself doubled, plus the enclosing pair. Empty text stays
    // empty, without quotes.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"=SUM(A1)", "\"'=SUM(A1)\""},
        {" -5", "\"' -5\""},
        {"\n@cmd", "\"'\n@cmd\""},
        {"+1", "\"'+1\""},
        {"5-3", "\"5-3\""},
        {"", ""},
        {"\"", "\"\"\"\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utilities::csvEscapeAndQuote(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;

    EXPECT_EQ(Utilities::csvEscapeAndQuoteArray({QStringLiteral("a"), QString(), QStringLiteral("b")}),
              QStringLiteral("\"a\",,\"b\""));
    // This variant guards with a space instead of an apostrophe and adds no quotes. Text that
    // already starts with the space is unchanged, so a second pass adds nothing.
    EXPECT_EQ(Utilities::csvEscapeFromInjections(QStringLiteral("-5")), QStringLiteral(" -5"));
    EXPECT_EQ(Utilities::csvEscapeFromInjections(QStringLiteral(" -5")), QStringLiteral(" -5"));
    EXPECT_EQ(Utilities::UTF8BOMData(), QByteArray("\xEF\xBB\xBF"));
}

TEST(UniqueFilenames, countUpBeforeTheExtension)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("a.txt"));
    EXPECT_EQ(Utilities::uniqueFilename(file), file);

    touch(file);
    // The name is only proposed, not taken; it has to be created, as on the next line, before the
    // count moves on to 2.
    EXPECT_EQ(Utilities::uniqueFilename(file), dir.filePath(QStringLiteral("a (1).txt")));
    touch(dir.filePath(QStringLiteral("a (1).txt")));
    EXPECT_EQ(Utilities::uniqueFilename(file), dir.filePath(QStringLiteral("a (2).txt")));

    const QString folder = dir.filePath(QStringLiteral("folder"));
    ASSERT_TRUE(QDir().mkdir(folder));
    EXPECT_EQ(Utilities::uniqueFilename(folder), dir.filePath(QStringLiteral("folder (1)")));

    // The leading dot doesn't start an extension, so the counter goes at the end and not in front
    // of ".hidden".
    const QString hidden = dir.filePath(QStringLiteral(".hidden"));
    touch(hidden);
    EXPECT_EQ(Utilities::uniqueFilename(hidden), dir.filePath(QStringLiteral(".hidden (1)")));

    // "folder (1)" was proposed above but never created, so it is still free and this call makes
    // it.
    const QString created = *Utilities::createUniqueFolder(folder);
    EXPECT_EQ(created, dir.filePath(QStringLiteral("folder (1)")));
    EXPECT_TRUE(QFileInfo(created).isDir());
}

TEST(TemporaryFolders, areCreatedUnderTheSystemTemporaryFolder)
{
    const auto random = Utilities::createRandomTemporaryFolderInSubfolder(QStringLiteral("veltrix-tests"));
    ASSERT_TRUE(random.has_value());
    EXPECT_TRUE(random->startsWith(QDir(QDir::tempPath()).filePath(QStringLiteral("veltrix-tests/"))));
    EXPECT_TRUE(QFileInfo(*random).isDir());
    // Removes the random folder only; the shared veltrix-tests folder above it stays.
    QDir(*random).removeRecursively();

    // Without a name a folder is still made, under a path of its own.
    const auto named = Utilities::createTemporaryFolderWithName(std::nullopt);
    ASSERT_TRUE(named.has_value());
    EXPECT_TRUE(QFileInfo(*named).isDir());
    EXPECT_NE(*named, *random);
    QDir(*named).removeRecursively();
}

TEST(RegexCaptures, giveTheWholeMatchThenEveryGroup)
{
    // Matching ignores case and may start anywhere. The group (b)? takes no part in the match but
    // still gets an empty entry, so later groups would keep their positions.
    EXPECT_EQ(Utilities::captureFirstComponentsMatchedByRegex(QStringLiteral("(a+)(b)?"), QStringLiteral("xAAc")),
              (QStringList{QStringLiteral("AA"), QStringLiteral("AA"), QString(QLatin1String(""))}));
    // Only the first match counts: the 2 is ignored, and "1" appears once as the whole match and
    // once as the group.
    EXPECT_EQ(Utilities::captureFirstComponentsMatchedByRegex(QStringLiteral("(\\d)"), QStringLiteral("a1b2")),
              (QStringList{QStringLiteral("1"), QStringLiteral("1")}));
    // No match gives an empty list, while a broken pattern or absent text gives no value at all.
    EXPECT_EQ(Utilities::captureFirstComponentsMatchedByRegex(QStringLiteral("z"), QStringLiteral("abc")),
              QStringList());
    EXPECT_FALSE(Utilities::captureFirstComponentsMatchedByRegex(QStringLiteral("(unclosed"), QStringLiteral("x")));
    EXPECT_FALSE(Utilities::captureFirstComponentsMatchedByRegex(QStringLiteral("a"), std::nullopt));
}

TEST(ExtendedAttributes, roundTripPropertyListsAndDesktopText)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("f"));
    touch(file);
    if (!userAttributesWork(file))
        GTEST_SKIP() << "this file system refuses user attributes";

    // A binary property list holding the array ["https://example.org/x", "https://example.org/"].
    const QByteArray wherefroms = QByteArray::fromHex(
        "62706c6973743030a201025f101568747470733a2f2f6578616d706c652e6f72672f785f10146874"
        "7470733a2f2f6578616d706c652e6f72672f080b23000000000000010100000000000000030000000000000000000000000000003a");
    setAttribute(file, "user.com.apple.metadata:kMDItemWhereFroms", wherefroms);
    setAttribute(file, "user.xdg.comment", QByteArray("caf\xC3\xA9 notes"));

    // Capturing starts after the set-up and covers all three reads, so the check for an empty log
    // also shows that a missing attribute is not worth a message.
    LogCapture log;
    const auto froms = Utilities::extendedAttribute(QStringLiteral("user.com.apple.metadata:kMDItemWhereFroms"), file);
    ASSERT_TRUE(froms.has_value());
    EXPECT_EQ(froms->toStringList(),
              (QStringList{QStringLiteral("https://example.org/x"), QStringLiteral("https://example.org/")}));
    // This attribute holds plain UTF-8, not a property list, and is read as text; the two bytes C3
    // A9 become one é.
    EXPECT_EQ(Utilities::extendedAttribute(QStringLiteral("user.xdg.comment"), file)->toString(),
              QString::fromUtf8("caf\xC3\xA9 notes"));
    EXPECT_FALSE(Utilities::extendedAttribute(QStringLiteral("user.missing"), file).has_value());
    EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join(QLatin1Char('\n')).toStdString();

    const auto names = Utilities::listExtendedAttributesOnFileAtPath(file);
    ASSERT_TRUE(names.has_value());
    EXPECT_TRUE(names->contains(QStringLiteral("user.xdg.comment")));
    EXPECT_TRUE(names->contains(QStringLiteral("user.com.apple.metadata:kMDItemWhereFroms")));
}

TEST(ExtendedAttributes, logWhenAnAttributeIsNotAPropertyList)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("f"));
    touch(file);
    if (!userAttributesWork(file))
        GTEST_SKIP() << "this file system refuses user attributes";
    // The same kind of text is fine in user.xdg.comment, but under this name the value must parse
    // as a property list.
    setAttribute(file, "user.com.apple.metadata:kMDItemComment", QByteArray("not a plist"));

    LogCapture log;
    VeltrixError error;
    EXPECT_FALSE(Utilities::extendedAttribute(QStringLiteral("user.com.apple.metadata:kMDItemComment"), file, &error));
    // Stops the test here if nothing was logged, because front() needs a non-empty list.
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines().front().startsWith(
        QStringLiteral("Failed to unserialize xattr user.com.apple.metadata:kMDItemComment: ")));
    EXPECT_FALSE(error.description.isEmpty());
}

TEST(ExtendedAttributes, areRemovedAndTagRemovalClearsDesktopTags)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("f"));
    touch(file);
    if (!userAttributesWork(file))
        GTEST_SKIP() << "this file system refuses user attributes";
    setAttribute(file, "user.xdg.tags", QByteArray("red,work"));

    // The attribute named here was never set. The call succeeds all the same, and it clears
    // user.xdg.tags, where the desktop keeps its tags.
    EXPECT_TRUE(Utilities::removeExtendedAttribute(QStringLiteral("com.apple.metadata:_kMDItemUserTags"), file));
    EXPECT_FALSE(Utilities::extendedAttributeData(QStringLiteral("user.xdg.tags"), file).has_value());

    // The first removal takes away the attribute left by userAttributesWork, so the second finds
    // nothing and reports ENODATA.
    EXPECT_TRUE(Utilities::removeExtendedAttribute(QStringLiteral("user.veltrix.probe"), file));
    VeltrixError error;
    EXPECT_FALSE(Utilities::removeExtendedAttribute(QStringLiteral("user.veltrix.probe"), file, &error));
    EXPECT_EQ(error.code, ENODATA);
    EXPECT_EQ(error.domain, QStringLiteral("POSIX"));
}

TEST(TouchDate, setsTheModificationDateInUtcAndRejectsOtherForms)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("f"));
    touch(file);

    EXPECT_TRUE(Utilities::touchDate(QStringLiteral("UTC 2020-01-02 03:04:05"), file));
    EXPECT_EQ(QFileInfo(file).lastModified().toUTC(), QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5), QTimeZone::utc()));

    // One fault each: no UTC prefix, month 13, no time of day. All fail in the conversion, before
    // the file matters, with the same error.
    for (const char* bad : {"2020-01-02 03:04:05", "UTC 2020-13-02 03:04:05", "UTC 2020-01-02"}) {
        VeltrixError error;
        EXPECT_FALSE(Utilities::touchDate(QString::fromUtf8(bad), file, &error)) << bad;
        EXPECT_EQ(error.domain, QStringLiteral("VELTRIX_ERROR"));
        EXPECT_EQ(error.code, 1);
        EXPECT_EQ(error.description, QStringLiteral("Failed to convert the date"));
    }
    EXPECT_FALSE(Utilities::touchDate(std::nullopt, file));

    // With a valid date the failure comes from the file, so the code is the system's ENOENT and
    // not the 1 of a bad date.
    VeltrixError missing;
    EXPECT_FALSE(Utilities::touchDate(QStringLiteral("UTC 2020-01-02 03:04:05"), dir.filePath("nope"), &missing));
    EXPECT_EQ(missing.code, ENOENT);
}

TEST(MimeTypes, giveTheirPreferredExtension)
{
    EXPECT_EQ(Utilities::fileExtensionFromMimeType(QStringLiteral("image/jpeg")), QStringLiteral("jpg"));
    EXPECT_EQ(Utilities::fileExtensionFromMimeType(QStringLiteral("image/png")), QStringLiteral("png"));
    // An unknown type gives no value rather than a made-up extension.
    EXPECT_FALSE(Utilities::fileExtensionFromMimeType(QStringLiteral("application/x-veltrix-nothing")));
}

TEST(Sha1OfText, isTheDigestOfItsUtf8Bytes)
{
    EXPECT_EQ(Utilities::sha1String(QStringLiteral("abc")), QStringLiteral("a9993e364706816aba3e25717850c26c9cd0d89d"));
    EXPECT_EQ(Utilities::sha1String(QString()), QStringLiteral("da39a3ee5e6b4b0d3255bfef95601890afd80709"));
}

TEST(TerminalText, escapesControlCharactersButTabAndLineFeed)
{
    // Carriage return is escaped although tab and line feed are not. So are the control characters
    // 0x80 to 0x9f: 0x9b alone can open a terminal sequence, just as ESC [ does. From 0xa0 on,
    // text such as é passes through.
    const struct {
        QString text;
        QString shown;
    } cases[] = {
        {QStringLiteral("Cam\x1b[31mRed"), QStringLiteral("Cam\\x1b[31mRed")},
        {QStringLiteral("a\tb\nc"), QStringLiteral("a\tb\nc")},
        {QStringLiteral("bell\x07, return\r, nul") + QChar(0), QStringLiteral("bell\\x07, return\\x0d, nul\\x00")},
        {QStringLiteral("csi") + QChar(0x9b) + QStringLiteral("2J nel") + QChar(0x85),
         QStringLiteral("csi\\x9b2J nel\\x85")},
        {QStringLiteral("caf\u00e9 \u00a0nbsp ~\x7f"), QStringLiteral("caf\u00e9 \u00a0nbsp ~\x7f")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utilities::escapedControlCharacters(c.text), c.shown) << c.text.toStdString();
}

TEST(PropertyLists, refuseStringsHoldingNulOnWhichTheLibraryAborts)
{
    QFile binary(QStringLiteral(VELTRIX_FIXTURES_DIR "/../fuzz/regressions/xattr_plist/binary-string-with-nul"));
    ASSERT_TRUE(binary.open(QIODevice::ReadOnly));
    EXPECT_EQ(Utilities::propertyListValue(binary.readAll()), std::nullopt);

    // The key is the only part that varies between the cases. Decimal and hexadecimal references
    // to character 0 must both be refused, leading zeros included.
    const QByteArray head = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>";
    const QByteArray tail = "</key><string>x</string></dict></plist>";
    EXPECT_EQ(Utilities::propertyListValue(head + "a&#0;b" + tail), std::nullopt);
    EXPECT_EQ(Utilities::propertyListValue(head + "a&#x00;b" + tail), std::nullopt);
    // The counter-check: an ordinary entity still parses, and a&amp;b arrives as the key a&b.
    const std::optional<QVariant> plain = Utilities::propertyListValue(head + "a&amp;b" + tail);
    ASSERT_TRUE(plain.has_value());
    EXPECT_EQ(plain->toMap().value(QStringLiteral("a&b")).toString(), QStringLiteral("x"));
}
