// Metadata text that is not UTF-8 in the file: IPTC by its declared character set, Exif strings,
// UserComment by its character-code header and the Windows XP tags, read with the legacy encoding
// where the file does not say; nothing dropped, and nothing re-encoded by a removal.
#include "ImageTestSupport.h"

#include <QTemporaryDir>

namespace {

class LegacyMetadata : public ImageEngineTest {
protected:
    // Reads a fixture with the given legacy encoding. When none is passed, the tests below expect
    // windows-1252 wherever the file leaves the encoding open.
    static ImageRecord read(const char* fixture, const QString& encoding = {})
    {
        const std::unique_ptr<oEXIV2> image = oEXIV2::initWithFilename(imageFixture(fixture), encoding);
        EXPECT_TRUE(image) << fixture;
        // The failed expectation above does not stop the helper, so an empty record is returned.
        // The caller's own checks then fail instead of a null pointer being followed.
        return image ? image->data() : ImageRecord();
    }
};

const QString kWindows1252 = QStringLiteral("windows-1252");

TEST_F(LegacyMetadata, readsUndeclaredIptcAndExifTextWithTheLegacyEncoding)
{
    const ImageRecord r = read("legacy.jpg");
    // decodedFrom names the legacy encoding that had to be assumed for a value and stays empty
    // when none was needed, as for the byline, which is valid UTF-8. A reader of the record can
    // thus tell assumed text from certain text.
    const struct {
        const char* key;
        QString value;
        QString decodedFrom;
    } iptc[] = {
        {"Iptc.Application2.Caption", QStringLiteral("Porträtt på Eva"), kWindows1252},
        {"Iptc.Application2.City", QStringLiteral("Göteborg"), kWindows1252},
        {"Iptc.Application2.Copyright", QStringLiteral("© 2004 Nobody"), kWindows1252},
        // Valid UTF-8 without a declaration stays UTF-8.
        {"Iptc.Application2.Byline", QStringLiteral("Åsa Ström"), QString()},
    };
    for (const auto& c : iptc) {
        const IptcEntry* entry = r.iptc.find(QString::fromLatin1(c.key));
        ASSERT_TRUE(entry) << c.key;
        EXPECT_EQ(entry->value, c.value) << c.key;
        EXPECT_EQ(entry->decodedFrom, c.decodedFrom) << c.key;
    }
    // The user comment declares ASCII, yet its "é" is no ASCII character, so the legacy encoding
    // is used and reported. XPTitle has an encoding fixed by its tag, UTF-16, and so reports none.
    const struct {
        const char* key;
        QString value;
        QString decodedFrom;
    } exif[] = {
        {"Exif.Image.Artist", QStringLiteral("Šárka Nováková"), kWindows1252},
        {"Exif.Image.Copyright", QStringLiteral("© 2004 Nobody"), kWindows1252},
        {"Exif.Photo.UserComment", QStringLiteral("charset=Ascii Café"), kWindows1252},
        {"Exif.Image.XPTitle", QStringLiteral("Titel på svenska"), QString()},
    };
    for (const auto& c : exif) {
        const ExifEntry* entry = r.exif.find(QString::fromLatin1(c.key));
        ASSERT_TRUE(entry) << c.key;
        EXPECT_EQ(entry->value, c.value) << c.key;
        EXPECT_EQ(entry->decodedFrom, c.decodedFrom) << c.key;
    }
}

TEST_F(LegacyMetadata, decodesIptcThatDeclaresUtf8AsUtf8Only)
{
    // Asks for macintosh on purpose: the declaration in the file has to win over the setting, and
    // no legacy encoding may be reported.
    const ImageRecord r = read("iptc-utf8.jpg", QStringLiteral("macintosh"));
    ASSERT_TRUE(r.iptc.find("Iptc.Application2.Caption"));
    EXPECT_EQ(*r.iptc.find("Iptc.Application2.Caption"), (IptcEntry{"Caption", "Porträtt på Eva", {}}));
    // A stray byte under the declaration is shown as a replacement, not read in the legacy encoding.
    ASSERT_TRUE(r.iptc.find("Iptc.Application2.City"));
    // Just the one stray byte turns into U+FFFD; the letters around it survive.
    EXPECT_EQ(*r.iptc.find("Iptc.Application2.City"),
              (IptcEntry{"City", QStringLiteral("G%1teborg").arg(QChar(QChar::ReplacementCharacter)), {}}));
}

TEST_F(LegacyMetadata, followsTheLegacyEncodingSetting)
{
    // The same stored bytes are read under different settings. The "ö" of the MacRoman file is
    // byte 9A, which windows-1252 shows as "š". The "ö" of legacy.jpg is F6, which windows-1251
    // shows as "ц". In the undefined comment, FC and DF stand for "üß" in windows-1252 but for a
    // cedilla and an "fl" ligature in macintosh.
    const struct {
        const char* fixture;
        const char* key;
        QString encoding;
        QString value;
        // The standard name of the encoding really used, not the one asked for: MacRoman is
        // reported as macintosh, and no-such-encoding falls back to windows-1252 and is reported
        // as that.
        QString decodedFrom;
    } cases[] = {
        {"iptc-macroman.jpg", "Iptc.Application2.City", {}, QStringLiteral("Gšteborg"), kWindows1252},
        {"iptc-macroman.jpg", "Iptc.Application2.City", QStringLiteral("macintosh"), QStringLiteral("Göteborg"),
         QStringLiteral("macintosh")},
        {"iptc-macroman.jpg", "Iptc.Application2.Caption", QStringLiteral("MacRoman"), QStringLiteral("Porträtt"),
         QStringLiteral("macintosh")},
        {"legacy.jpg", "Iptc.Application2.City", QStringLiteral("ISO-8859-1"), QStringLiteral("Göteborg"),
         QStringLiteral("ISO-8859-1")},
        {"legacy.jpg", "Iptc.Application2.City", QStringLiteral("windows-1251"), QStringLiteral("Gцteborg"),
         QStringLiteral("windows-1251")},
        {"legacy.jpg", "Iptc.Application2.City", QStringLiteral("no-such-encoding"), QStringLiteral("Göteborg"),
         kWindows1252},
        {"comment-undefined.jpg", "Exif.Photo.UserComment", QStringLiteral("macintosh"),
         QStringLiteral("Gr\u00b8\ufb02e"), QStringLiteral("macintosh")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.fixture) + " " + c.key + " " + c.encoding.toStdString());
        const ImageRecord r = read(c.fixture, c.encoding);
        const QString key = QString::fromLatin1(c.key);
        // The table mixes both families, so the key is looked up in IPTC first and then in Exif. A
        // key found in neither gives "(missing)", which fails the comparison with a readable text.
        const QString value = r.iptc.find(key)   ? r.iptc.find(key)->value
                              : r.exif.find(key) ? r.exif.find(key)->value
                                                 : QStringLiteral("(missing)");
        const QString decodedFrom = r.iptc.find(key)   ? r.iptc.find(key)->decodedFrom
                                    : r.exif.find(key) ? r.exif.find(key)->decodedFrom
                                                       : QString();
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(decodedFrom, c.decodedFrom);
    }
}

TEST_F(LegacyMetadata, readsUserCommentByItsCharacterCodeHeader)
{
    // A declared character code stays visible as a "charset=" prefix in the value; an undefined
    // one has no prefix and is read with the legacy encoding. The JIS comment is read as Shift_JIS
    // although no setting asks for it, and that name is reported.
    const struct {
        const char* fixture;
        QString value;
        QString decodedFrom;
    } cases[] = {
        {"legacy.jpg", QStringLiteral("charset=Ascii Café"), kWindows1252},
        {"comment-jis.jpg", QStringLiteral("charset=Jis 日本"), QStringLiteral("Shift_JIS")},
        {"comment-undefined.jpg", QStringLiteral("Grüße"), kWindows1252},
        // UNICODE follows the file's byte order, here big-endian.
        {"comment-unicode-be.jpg", QStringLiteral("charset=Unicode Grüße"), QString()},
    };
    for (const auto& c : cases) {
        const ImageRecord r = read(c.fixture);
        const ExifEntry* entry = r.exif.find(QStringLiteral("Exif.Photo.UserComment"));
        ASSERT_TRUE(entry) << c.fixture;
        EXPECT_EQ(entry->value, c.value) << c.fixture;
        EXPECT_EQ(entry->decodedFrom, c.decodedFrom) << c.fixture;
        EXPECT_EQ(entry->ifd, QStringLiteral("Exif")) << c.fixture;
    }
}

TEST_F(LegacyMetadata, readsTheSameFromMemory)
{
    // Reading from memory takes the encoding as its own argument. This fixture shows whether it
    // arrives: the default would give "Gšteborg" instead.
    const std::unique_ptr<oEXIV2> image =
        oEXIV2::initWithMemData(fileBytes(imageFixture("iptc-macroman.jpg")), QStringLiteral("macintosh"));
    ASSERT_TRUE(image);
    ASSERT_TRUE(image->data().iptc.find("Iptc.Application2.City"));
    EXPECT_EQ(image->data().iptc.find("Iptc.Application2.City")->value, QStringLiteral("Göteborg"));
}

} // namespace
