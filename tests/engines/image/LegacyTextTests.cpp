// Decoding metadata text in the encodings a user can choose for files that do not name theirs.
#include "engines/image/LegacyText.h"

#include <gtest/gtest.h>

namespace {

TEST(TheLegacyDecoder, readsEveryOfferedEncoding)
{
    // Bytes whose reading differs between the encodings, so that a wrong table shows.
    const struct {
        const char* encoding;
        // In two rows only the last byte differs for the same word: "ź" is BC in ISO-8859-2 and 9F
        // in windows-1250, so swapping those tables would be noticed.
        QByteArray bytes;
        QString text;
    } cases[] = {
        {"windows-1252", "\x80 \x8a\xe1rka G\xf6teborg", QStringLiteral("€ Šárka Göteborg")},
        {"ISO-8859-1", "\xa9 G\xf6teborg", QStringLiteral("© Göteborg")},
        {"macintosh", "G\x9ateborg Portr\x8att", QStringLiteral("Göteborg Porträtt")},
        {"ISO-8859-2", "\xa3\xf3\x64\xbc", QStringLiteral("Łódź")},
        {"windows-1250", "\xa3\xf3\x64\x9f", QStringLiteral("Łódź")},
        {"windows-1251", "\xcc\xee\xf1\xea\xe2\xe0", QStringLiteral("Москва")},
        {"KOI8-R", "\xed\xcf\xd3\xcb\xd7\xc1", QStringLiteral("Москва")},
        {"Shift_JIS", "\x93\xfa\x96\x7b", QStringLiteral("日本")},
        {"GB18030", "\xd6\xd0\xce\xc4", QStringLiteral("中文")},
        {"Big5", "\xa4\xa4\xa4\xe5", QStringLiteral("中文")},
    };
    QStringList offered;
    for (const LegacyText::Encoding& encoding : LegacyText::encodings())
        offered.append(encoding.name);
    // The default encoding has to head the list of offered ones.
    EXPECT_EQ(offered.first(), LegacyText::defaultEncoding());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.encoding);
        EXPECT_TRUE(offered.contains(QString::fromLatin1(c.encoding)));
        EXPECT_EQ(LegacyText::decode(c.bytes, QString::fromLatin1(c.encoding)), c.text);
    }
    // Each row's name was found in the offered list, so equal counts mean that no offered encoding
    // lacks a row. Adding an encoding therefore fails here until it gets sample bytes of its own.
    EXPECT_EQ(offered.size(), std::size(cases));
}

TEST(TheLegacyDecoder, replacesWhatDoesNotDecodeAndNeverDropsText)
{
    const QChar bad = QChar::ReplacementCharacter;
    // FF is not valid in Shift_JIS; it alone is replaced and the "b" after it survives. The
    // literal is split because "b" is a hex digit and would otherwise join the escape.
    EXPECT_EQ(LegacyText::decode("a\xff"
                                 "b",
                                 QStringLiteral("Shift_JIS")),
              QStringLiteral("a%1b").arg(QString(bad)));
    // 93 opens a two-byte character, and here the text ends before its second byte. The half
    // character must leave a mark and not vanish.
    EXPECT_EQ(LegacyText::decode("ab\x93", QStringLiteral("Shift_JIS")), QStringLiteral("ab%1").arg(QString(bad)));
    // How many replacements these two bytes give is left open; only the leading "x" and at least
    // one replacement are required.
    EXPECT_TRUE(LegacyText::decode("x\x80\xff", QStringLiteral("GB18030")).startsWith(QLatin1Char('x')));
    EXPECT_TRUE(LegacyText::decode("x\x80\xff", QStringLiteral("GB18030")).contains(bad));
    // An unknown name reads as the default rather than losing the value.
    EXPECT_EQ(LegacyText::decode("caf\xe9 \x80", QStringLiteral("no-such-encoding")), QStringLiteral("café €"));
    EXPECT_EQ(LegacyText::decode("caf\xe9", QString()), QStringLiteral("café"));
}

TEST(TheLegacyDecoder, namesEncodingsTheStandardWay)
{
    // Aliases lead to one standard name, and surrounding spaces are ignored. An unknown name gives
    // no value here, whereas decode falls back to the default for it.
    const struct {
        const char* given;
        std::optional<QString> canonical;
    } cases[] = {
        {"latin1", QStringLiteral("ISO-8859-1")},
        {"MacRoman", QStringLiteral("macintosh")},
        {"CP1252", QStringLiteral("windows-1252")},
        {"sjis", QStringLiteral("Shift_JIS")},
        {" koi8-r ", QStringLiteral("KOI8-R")},
        {"no-such-encoding", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LegacyText::canonicalName(QString::fromLatin1(c.given)), c.canonical) << c.given;
    // Offered names must already be the standard ones, so looking one up returns it unchanged.
    for (const LegacyText::Encoding& encoding : LegacyText::encodings())
        EXPECT_EQ(LegacyText::canonicalName(encoding.name), encoding.name);
}

TEST(TheLegacyDecoder, tellsUtf8FromOtherBytesAndTrimsPadding)
{
    // C3 B6 is "ö" in UTF-8. A lone F6 can never occur there, so the next text is refused as a
    // whole and not repaired.
    EXPECT_EQ(LegacyText::utf8("G\xc3\xb6teborg"), QStringLiteral("Göteborg"));
    EXPECT_FALSE(LegacyText::utf8("G\xf6teborg"));
    EXPECT_FALSE(LegacyText::utf8("Caf\xe9")); // a cut-off sequence at the very end
    // Spaces and zero characters are trimmed from the end even when mixed; the next check shows
    // that leading spaces stay.
    EXPECT_EQ(LegacyText::withoutPadding(QStringLiteral("text  ") + QChar(0) + QChar(0)), QStringLiteral("text"));
    EXPECT_EQ(LegacyText::withoutPadding(QStringLiteral(" a b")), QStringLiteral(" a b"));
}

} // namespace
