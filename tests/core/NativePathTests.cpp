// Paths as the file system's bytes, carried losslessly in QString.

#include "core/NativePath.h"
#include "core/Utilities.h"

#include <QDir>

#include "../ScratchFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

// A file name as raw bytes, with the UTF-8 text that escapedPath must give for it.
struct NameCase {
    QByteArray bytes;
    const char* escaped; // the written form of a path
};

// Invalid bytes of every kind, valid multi-byte sequences around them, and backslashes that
// would read as an escape.
const NameCase kNames[] = {
    {"plain.flac", "plain.flac"},
    {"odd\xffname.flac", "odd\\xffname.flac"},
    {"caf\xe9.jpg", "caf\\xe9.jpg"},                                              // Latin-1
    {"\xc3\xa9t\xc3\xa9 \xe6\x97\xa5.wav", "\xc3\xa9t\xc3\xa9 \xe6\x97\xa5.wav"}, // UTF-8 stays text
    {"cut\xe6\x97", "cut\\xe6\\x97"},                                             // a sequence cut short
    {"\xc0\xaf overlong", "\\xc0\\xaf overlong"},
    {"\xed\xa0\x80 surrogate", "\\xed\\xa0\\x80 surrogate"},    // an encoded surrogate
    {"\xf4\x90\x80\x80 beyond", "\\xf4\\x90\\x80\\x80 beyond"}, // past U+10FFFF
    {"\xf0\x9f\x8e\xb5 note", "\xf0\x9f\x8e\xb5 note"},         // outside the BMP: a surrogate pair
    {"lit\\xff\\\\ \\n", "lit\\\\xff\\\\\\ \\n"},               // the escape's own characters
    {"line\nbreak \"q\" -dash", "line\nbreak \"q\" -dash"},
};

} // namespace

TEST(NativePaths, keepEveryByteAndWriteAnEscapedFormThatReadsBack)
{
    for (const NameCase& c : kNames) {
        const QString path = pathFromNative(c.bytes);
        EXPECT_EQ(nativePath(path), c.bytes) << c.escaped;
        EXPECT_EQ(NativePath::escapedPath(path), QString::fromUtf8(c.escaped)) << c.escaped;
        // Reading back works only if the name's own backslashes are escaped where they could be
        // mistaken for an escape: a literal \xff in a name becomes \\xff, while the single byte FF
        // becomes \xff.
        EXPECT_EQ(NativePath::unescapedPath(NativePath::escapedPath(path)), path) << c.escaped;
        // Decoding replaces invalid bytes with U+FFFD, so encoding again gives other bytes: E9 in
        // the Latin-1 name comes back as EF BF BD. Valid UTF-8 survives unchanged.
        const bool valid = QString::fromUtf8(c.bytes).toUtf8() == c.bytes;
        EXPECT_EQ(NativePath::hasUndecodableBytes(path), !valid) << c.escaped;
        // Shown with U+FFFD for each byte; written in text as "\xHH" like a control character.
        EXPECT_EQ(NativePath::displayed(path).contains(QChar(QChar::ReplacementCharacter)), !valid) << c.escaped;
        // The text can contain \x for two reasons: an undecodable byte, or a backslash that the
        // name itself holds.
        EXPECT_EQ(Utilities::escapedControlCharacters(path).contains(QStringLiteral("\\x")),
                  !valid || path.contains(u'\\'))
            << c.escaped;
    }
}

TEST(NativePaths, openCreateAndResolveFilesWhoseNamesAreNotUtf8)
{
    ScratchFolder dir;
    ASSERT_TRUE(dir.isValid());
    // Made absolute at the start, because the working folder changes further down and the results
    // are compared with full paths.
    const QString folder = NativePath::absolute(dir.path()) + pathFromNative("/sub\xfe/deeper");
    ASSERT_TRUE(NativePath::makeFolders(folder));
    const QString file = folder + pathFromNative("/odd\xffname.txt");
    // Created with the system call and the raw bytes, so the name on disk does not depend on how
    // Qt would encode it. O_EXCL makes sure the file is new.
    const int fd = ::open(nativePath(file).constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "text", 4), 4);
    ::close(fd);

    EXPECT_TRUE(NativePath::isRegularFile(file));
    EXPECT_FALSE(NativePath::isRegularFile(folder));
    QFile opened;
    ASSERT_TRUE(NativePath::openForReading(opened, file));
    EXPECT_EQ(opened.readAll(), QByteArray("text"));
    // Going up from the folder and down into it again must resolve to the same file.
    EXPECT_EQ(NativePath::canonical(folder + QStringLiteral("/../deeper/") + pathFromNative("odd\xffname.txt")),
              NativePath::canonical(file));
    EXPECT_TRUE(NativePath::canonical(file).endsWith(pathFromNative("/sub\xfe/deeper/odd\xffname.txt")));

    // Relative to a working folder whose own name is not UTF-8.
    const QString before = QDir::currentPath();
    ASSERT_EQ(::chdir(nativePath(folder).constData()), 0);
    // The leading "./" has to vanish and the working folder's undecodable byte has to survive.
    EXPECT_EQ(NativePath::absolute(pathFromNative("./odd\xffname.txt")), file);
    // The working folder belongs to the whole process, so it is put back before the scratch folder
    // goes away and before other tests run.
    ASSERT_TRUE(QDir::setCurrent(before));

    // File URLs as a file manager's drag gives them: the percent-encoded bytes are the name.
    const QUrl url = NativePath::toUrl(file);
    // Each undecodable byte is encoded as itself, FE as %FE and FF as %FF, not as the encoding of
    // a replacement character.
    EXPECT_TRUE(url.toEncoded().endsWith("/sub%FE/deeper/odd%FFname.txt")) << url.toEncoded().constData();
    EXPECT_EQ(NativePath::fromUrl(QUrl::fromEncoded(url.toEncoded())), file);
    // Ordinary names must survive as well: é is valid UTF-8, and the percent sign is part of the
    // name and must not be read as an escape.
    EXPECT_EQ(NativePath::fromUrl(QUrl::fromLocalFile(QStringLiteral("/tmp/é 100%.wav"))),
              QStringLiteral("/tmp/é 100%.wav"));
}

TEST(NativePaths, standInLinksReachTheFileAndLeaveNothingBehind)
{
    ScratchFolder dir;
    ASSERT_TRUE(dir.isValid());
    // The name is awkward in two ways, with an invalid byte and a line break.
    const QString file = NativePath::absolute(dir.path()) + pathFromNative("/odd\xffname\nline.flac");
    const int fd = ::open(nativePath(file).constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    ::close(fd);

    // Declared outside the block so that the link can be looked for after its owner is gone.
    QString link;
    {
        const PathStandIn standIn(file, PathStandIn::isAwkward(file));
        ASSERT_TRUE(standIn.isStandingIn());
        link = standIn.path();
        EXPECT_FALSE(PathStandIn::isAwkward(link));
        // The ending is kept, so whatever judges a file by its extension treats the link like the
        // file.
        EXPECT_TRUE(link.endsWith(QStringLiteral(".flac")));
        EXPECT_EQ(NativePath::canonical(link), NativePath::canonical(file));
        const QString folder = link.left(link.lastIndexOf(u'/'));
        const QString name = link.mid(folder.size() + 1);
        // Imitates the report of a tool that was given the link. It names the link in four ways:
        // full path, folder, file name, and the name without the five characters of ".flac".
        const QString report = QStringLiteral("Complete name: %1\nFolder name: %2\nFile name: %3\nBase: %4\n")
                                   .arg(link, folder, name, name.chopped(5));
        // Each of the four forms must turn into its counterpart for the real file, the folder on
        // its own included.
        EXPECT_EQ(standIn.restored(report),
                  QStringLiteral("Complete name: %1\nFolder name: %2\nFile name: %3\nBase: %4\n")
                      .arg(file, NativePath::absolute(dir.path()), pathFromNative("odd\xffname\nline.flac"),
                           pathFromNative("odd\xffname\nline")));
    }
    // The link lives as long as the PathStandIn object, so it is gone once the block ends.
    EXPECT_FALSE(NativePath::isRegularFile(link));

    // A path that is not awkward gets no link and is handed back unchanged; the file does not even
    // have to exist.
    const PathStandIn plain(QStringLiteral("/tmp/plain.flac"),
                            PathStandIn::isAwkward(QStringLiteral("/tmp/plain.flac")));
    EXPECT_FALSE(plain.isStandingIn());
    EXPECT_EQ(plain.path(), QStringLiteral("/tmp/plain.flac"));
}
