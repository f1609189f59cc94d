// The shared text pool: one copy of each short text while results use it, none once they are gone.
#include "core/ResultRecord.h"
#include "core/TextPool.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A result holding one parameter, its key and label built afresh so that only the pool can make
// two results share them.
std::unique_ptr<ResultRecord> resultWith(const char* key, const char* label)
{
    auto record = std::make_unique<ResultRecord>();
    appendStream(*record, QStringLiteral("General"),
                 assembleStream({SourceItem{QString::fromLatin1(key), QString::fromLatin1(label), StyledText()}}));
    return record;
}

const QString& keyOf(const ResultRecord& record)
{
    return record.data.value(QStringLiteral("General")).constFirst().constBegin().key();
}

const QString* exportKeysOf(const ResultRecord& record)
{
    return record.exportOptions.value(QStringLiteral("General")).constFirst().constData();
}

} // namespace

TEST(TheTextPool, releasesATextWhenTheLastResultUsingItGoes)
{
    auto first = resultWith("Pool.Test.Key", "Pool test label");
    auto second = resultWith("Pool.Test.Key", "Pool test label");
    EXPECT_EQ(keyOf(*first).constData(), keyOf(*second).constData()) << "the two results share one copy";
    EXPECT_EQ(exportKeysOf(*first), exportKeysOf(*second)) << "and one list of export keys";
    const std::size_t held = releaseUnusedInternedTexts();

    first.reset();
    EXPECT_EQ(releaseUnusedInternedTexts(), held) << "the other result still uses the key and the label";
    EXPECT_EQ(interned(QStringLiteral("Pool.Test.") + QStringLiteral("Key")).constData(), keyOf(*second).constData());

    second.reset();
    EXPECT_EQ(releaseUnusedInternedTexts(), held - 2);
    EXPECT_EQ(internedTextCount(), held - 2);
}

TEST(TheTextPool, staysWithinTwiceTheTextsInUseWithoutBeingSwept)
{
    const std::size_t before = releaseUnusedInternedTexts();
    QList<QString> kept;
    for (int i = 0; i < 1000; ++i)
        kept.append(interned(QStringLiteral("kept %1").arg(i)));
    // A long session: every file brings texts of its own (names, dates) that go with its result.
    for (int i = 0; i < 100000; ++i)
        interned(QStringLiteral("passing %1").arg(i));
    EXPECT_LE(internedTextCount(), std::max<std::size_t>(4096, 2 * (before + kept.size())));
    EXPECT_EQ(releaseUnusedInternedTexts(), before + kept.size());
    for (const QString& text : kept)
        EXPECT_EQ(interned(QString(text.constData(), text.size())).constData(), text.constData())
            << "a text in use stays the shared copy: " << text.toStdString();
}

TEST(TheTextPool, poolsShortTextsOnly)
{
    // Copies of their own, so that only the pool can make them share.
    const auto fresh = [](qsizetype size) { return QString(size, QLatin1Char('x')); };
    EXPECT_NE(interned(fresh(65)).constData(), interned(fresh(65)).constData());
    EXPECT_EQ(interned(fresh(64)).constData(), interned(fresh(64)).constData());
    EXPECT_TRUE(interned(QString()).isEmpty());
}
