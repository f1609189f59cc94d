/*
 * Runs tables of input and expected text through the HTML entity, XML entity and line break
 * conversions. The tables hold UTF-16 literals, which can also carry text that is not well formed,
 * such as a lone surrogate. A failing case prints its input, and the remaining cases still run.
 */
#include "export/ExportTextCoding.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    // The literals end at their first NUL, so a case cannot contain one.
    const char16_t* input;
    const char16_t* expected;
};

QString q(const char16_t* s)
{
    return QString::fromUtf16(s);
}

} // namespace

TEST(TheHtmlEntityCoding, namesTheXhtmlSpecialCharactersAndCopiesEverythingElse)
{
    // The last case shows that the input is taken as plain text: an ampersand is coded even where
    // it already starts an entity.
    const Case cases[] = {
        {u"", u""},
        {u"plain caf\u00e9 \u00e0", u"plain caf\u00e9 \u00e0"},
        {u"<a href=\"x\">Tom & Jerry's</a>", u"&lt;a href=&quot;x&quot;&gt;Tom &amp; Jerry&apos;s&lt;/a&gt;"},
        {u"\u2013\u2014\u20ac\u2019\u0152\u0161\u2030\u203a",
         u"&ndash;&mdash;&euro;&rsquo;&OElig;&scaron;&permil;&rsaquo;"},
        {u"\u200e\u200f\u02dc\u02c6", u"&lrm;&rlm;&tilde;&circ;"},
        {u"&amp;", u"&amp;amp;"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExportTextCoding::htmlEntities(q(c.input)), q(c.expected)) << qPrintable(q(c.input));
}

TEST(TheXmlEntityCoding, keepsOnlyTheFiveXmlEntitiesNamedAndReplacesWhatXmlCannotCarry)
{
    // The euro sign becomes a hexadecimal reference without leading zeros, while the accented
    // letter and a complete surrogate pair stay as they are. Noncharacters and a lone surrogate
    // each turn into U+FFFD, since XML has no way to carry them.
    const Case cases[] = {
        {u"<\"&'>", u"&lt;&quot;&amp;&apos;&gt;"},
        {u"10\u20ac \u2013 \u0152", u"10&#x20AC; &#x2013; &#x152;"},
        {u"tab\tline\ncr\r", u"tab\tline\ncr\r"},
        {u"a\ufffe\uffff", u"a\ufffd\ufffd"},
        {u"pair \U0001F600 lone \xd800!", u"pair \U0001F600 lone \ufffd!"},
        {u"caf\u00e9", u"caf\u00e9"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExportTextCoding::xmlEntities(q(c.input)), q(c.expected)) << qPrintable(q(c.input));
    // A table of NUL-terminated literals cannot hold NUL, hence the explicit length.
    EXPECT_EQ(ExportTextCoding::xmlEntities(QString::fromUtf16(u"nul\u0000bell\u0007esc\u001b", 13)),
              q(u"nul\ufffdbell\ufffdesc\ufffd"));
}

TEST(TheLineBreakConversion, givesOneBreakForCrLfAndOnePerCharacterOfAnyOtherRun)
{
    // CR LF counts as one break when it stands alone or repeats, so two pairs give two. In the
    // mixed run LF CR LF each character counts, which gives three. The form feed, next line, and
    // line and paragraph separators are breaks too.
    const Case cases[] = {
        {u"", u""},
        {u"no breaks", u"no breaks"},
        {u"a\r\nb", u"a<br />b"},
        {u"a\nb", u"a<br />b"},
        {u"a\n\nb", u"a<br /><br />b"},
        {u"a\n\r\nb", u"a<br /><br /><br />b"},
        {u"a\r\n\r\nb", u"a<br /><br />b"},
        {u"a\r\rb", u"a<br /><br />b"},
        {u"a\u0085b\u000cc\u2028d\u2029e", u"a<br />b<br />c<br />d<br />e"},
        {u"end\n", u"end<br />"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExportTextCoding::htmlLineBreaks(q(c.input)), q(c.expected)) << qPrintable(q(c.input));
}
