/*
 * Checks the tree of JsonValue that Json5ParserHandler builds from JSON text, and the key order it
 * records on the side. Most tests give bytes to parseData() and then walk data() through items(),
 * members() and find(); one calls the parser's callbacks by hand to test where values go.
 * Malformed or too deeply nested text must make parseData() return false and log exactly one line,
 * which LogCapture collects. Each parse uses a new handler, so no state passes from one to the
 * next.
 */
#include "../../core/LogCapture.h"

#include "engines/tagtool/Json5ParserHandler.h"

#include <gtest/gtest.h>

namespace {

QStringList texts(const JsonValue::Array& items)
{
    QStringList out;
    for (const JsonValue& item : items)
        out.append(item.text());
    return out;
}

// Members are pairs in the order the object keeps them, so comparing these lists checks the order
// as well as the names.
QStringList names(const JsonValue::Object& members)
{
    QStringList out;
    for (const auto& member : members)
        out.append(member.first);
    return out;
}

} // namespace

TEST(TheJsonReader, recordsTheKeysOfDepthOneInPrintingOrderWithDuplicates)
{
    Json5ParserHandler handler;
    ASSERT_TRUE(handler.parseData(R"([{"zeta": 1, "alpha": {"inner": 2}, "zeta": 3, "mid": 4}, {"next": 5}])"));

    // The outer array is depth 0 and the objects in it depth 1, so inner, one level further down,
    // is not recorded. Repeated keys are listed each time they are printed.
    EXPECT_EQ(handler.keysOrder(), QStringList({"zeta", "alpha", "zeta", "mid", "next"}));
    // Stops at the end of the first object, so next is missing.
    EXPECT_EQ(handler.firstContainerKeysOrder(), QStringList({"zeta", "alpha", "zeta", "mid"}));
    // The level is -1 when no container is open, so every start was matched by an end.
    EXPECT_EQ(handler.level(), -1);

    const JsonValue* root = handler.data();
    ASSERT_TRUE(root && root->isArray());
    ASSERT_EQ(root->items().size(), 2u);
    const JsonValue& first = root->items()[0];
    // The repeated key keeps its first place and takes the later value.
    EXPECT_EQ(names(first.members()), QStringList({"zeta", "alpha", "mid"}));
    EXPECT_EQ(first.find("zeta")->text(), "3");
    ASSERT_TRUE(first.find("alpha") && first.find("alpha")->isObject());
    EXPECT_EQ(first.find("alpha")->find("inner")->text(), "2");
}

TEST(TheJsonReader, replacesARepeatedKeyInPlaceInObjectsSmallAndLarge)
{
    // A large object (ExifTool's file object) has its keys looked up another way than a small one.
    for (const int filler : {2, 40}) {
        // The finished object has five different keys with a filler of 2 and forty-three with 40.
        SCOPED_TRACE(filler);
        QByteArray json = R"({"first": 1, "tag": {"val": "old"})";
        QStringList expected = {"first", "tag"};
        for (int i = 0; i < filler; ++i) {
            // arg() replaces both places marked %1, so k7 holds the value 7.
            json += QStringLiteral(R"(, "k%1": {"val": %1})").arg(i).toUtf8();
            expected.append(QStringLiteral("k%1").arg(i));
        }
        // The repeated first changes from a number to an array, so the whole value must be
        // replaced, whatever its type. New keys after it must still go to the end.
        json += R"(, "first": [2, 3], "tag": {"val": "new"}, "last": 4})";
        expected.append("last");

        Json5ParserHandler handler;
        ASSERT_TRUE(handler.parseData(json));
        const JsonValue* root = handler.data();
        ASSERT_TRUE(root && root->isObject());
        EXPECT_EQ(names(root->members()), expected);
        EXPECT_EQ(root->find("first")->text(), "2, 3");
        EXPECT_EQ(root->find("tag")->find("val")->text(), "new");
        // The last filler key must still lead to its own value after the two replacements before
        // it.
        EXPECT_EQ(root->find(QStringLiteral("k%1").arg(filler - 1))->find("val")->text(), QString::number(filler - 1));
        EXPECT_EQ(root->find("last")->text(), "4");
    }
}

TEST(TheJsonReader, buildsNestedContainersAndKeepsScalarsAsPrinted)
{
    Json5ParserHandler handler;
    // In a raw string the escapes reach the JSON parser undecoded. The value of u is the largest
    // unsigned 64-bit number, which a signed one cannot hold, and f has a trailing zero that only
    // its source text can preserve.
    ASSERT_TRUE(handler.parseData(R"({"s": "t\u00e9\n", "i": -5, "u": 18446744073709551615, "f": 1.50,
        "yes": true, "no": false, "n": null, "a": [1, [2, "x"], {"k": "v", "l": [3]}]})"));

    const JsonValue* root = handler.data();
    ASSERT_TRUE(root && root->isObject());
    EXPECT_TRUE(handler.keysOrder().isEmpty()) << "the root object's keys are at depth 0";
    EXPECT_EQ(names(root->members()), QStringList({"s", "i", "u", "f", "yes", "no", "n", "a"}));

    EXPECT_EQ(root->find("s")->text(), QString::fromUtf8("t\xC3\xA9\n"));
    EXPECT_EQ(root->find("i")->text(), "-5");
    EXPECT_EQ(root->find("u")->text(), "18446744073709551615");
    EXPECT_EQ(root->find("f")->text(), "1.50");
    EXPECT_DOUBLE_EQ(root->find("f")->toDouble(), 1.5);
    EXPECT_TRUE(root->find("yes")->isBoolean());
    // Booleans read as 1 and 0 in text form, so isBoolean() is needed to tell them from numbers.
    EXPECT_EQ(root->find("yes")->text(), "1");
    EXPECT_EQ(root->find("no")->text(), "0");
    EXPECT_TRUE(root->find("n")->isNull());

    const JsonValue& a = *root->find("a");
    ASSERT_EQ(a.items().size(), 3u);
    EXPECT_EQ(texts(a.items()[1].items()), QStringList({"2", "x"}));
    EXPECT_EQ(a.items()[2].find("l")->items().size(), 1u);
    // Arrays join their items with a comma and a space and lose their brackets even when nested:
    // [2, "x"] adds just 2, x. Objects keep braces and join members with a bare comma.
    EXPECT_EQ(a.text(), "1, 2, x, {k=v,l=3}");
}

TEST(TheJsonReader, storesValuesOnlyInsideAContainer)
{
    Json5ParserHandler handler;
    // With no container open there is nowhere to put a value or a key, so both are dropped and no
    // root appears.
    handler.parserFoundString("loose");
    handler.parserFoundObjectKey("loose");
    EXPECT_EQ(handler.data(), nullptr);
    EXPECT_TRUE(handler.keysOrder().isEmpty());

    handler.parserFoundArrayStart();
    EXPECT_EQ(handler.level(), 0);
    handler.parserFoundArrayStart();
    EXPECT_EQ(handler.level(), 1);
    // The null belongs to the inner array, the innermost one open. Once that is closed, the 7 goes
    // to the outer array.
    handler.parserFoundNull();
    handler.parserFoundArrayEnd();
    handler.parserFoundNumber(7, "7");
    handler.parserFoundArrayEnd();
    EXPECT_EQ(handler.level(), -1);
    // The root is closed by now, so this string is dropped and the root still has two items.
    handler.parserFoundString("after the end");

    ASSERT_NE(handler.data(), nullptr);
    ASSERT_EQ(handler.data()->items().size(), 2u);
    EXPECT_TRUE(handler.data()->items()[0].items()[0].isNull());
    EXPECT_EQ(handler.data()->items()[1].text(), "7");
}

TEST(TheJsonReader, readsOnlyTheFirstDocument)
{
    Json5ParserHandler handler;
    // Reading ends with the bracket that closes the root, so the garbage after it is no error.
    EXPECT_TRUE(handler.parseData("[1]\n[2] and garbage"));
    ASSERT_NE(handler.data(), nullptr);
    EXPECT_EQ(texts(handler.data()->items()), QStringList({"1"}));
}

TEST(TheJsonReader, reportsMalformedTextAsIncompleteAndLogsTheError)
{
    // The bytes 0xff and 0xfe never occur in valid UTF-8, and 1e999 is beyond the range of a
    // double, which ends near 1.8e308.
    const struct {
        const char* name;
        QByteArray json;
    } cases[] = {
        {"empty", ""},
        {"trailing comma", R"([{"a": 1,}])"},
        {"cut short", R"([{"a": {"desc": "x", "val")"},
        {"missing colon", R"({"a" 1})"},
        {"bare word", "[nope]"},
        {"invalid UTF-8", "[\"\xff\xfe\"]"},
        {"number out of range", "[1e999]"},
    };
    for (const auto& c : cases) {
        LogCapture log;
        Json5ParserHandler handler;
        EXPECT_FALSE(handler.parseData(c.json)) << c.name;
        // Must be fatal, because front() on an empty list is undefined.
        ASSERT_EQ(log.lines().size(), 1) << c.name;
        EXPECT_TRUE(log.lines().front().startsWith("json parser found error: [json.exception."))
            << c.name << ": " << qPrintable(log.lines().front());
    }
}

TEST(TheJsonReader, refusesNestingDeeperThanItsLimitWithoutExhaustingTheStack)
{
    // Builds arrays nested in one another, so nested(2) gives [[]].
    const auto nested = [](int64_t depth) { return QByteArray(depth, '[') + QByteArray(depth, ']'); };
    {
        Json5ParserHandler handler;
        EXPECT_TRUE(handler.parseData(nested(Json5ParserHandler::kDeepestNesting)));
        EXPECT_FALSE(handler.isTooDeep());
    }
    // The first depth is the smallest one refused; the second would overflow the stack of code
    // that recursed once per level.
    for (int64_t depth : {Json5ParserHandler::kDeepestNesting + 1, int64_t{1000000}}) {
        LogCapture log;
        Json5ParserHandler handler;
        EXPECT_FALSE(handler.parseData(nested(depth))) << depth;
        // Tells this refusal apart from malformed text, for which parseData() returns false as
        // well.
        EXPECT_TRUE(handler.isTooDeep()) << depth;
        ASSERT_EQ(log.lines().size(), 1) << depth;
        EXPECT_EQ(log.lines().front(), QStringLiteral("json parser found error: containers nested deeper than 256"));
    }
}
