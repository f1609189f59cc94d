#include "pipeline/Settings.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

QString iniIn(const QTemporaryDir& dir)
{
    return dir.filePath(QStringLiteral("Veltrix.ini"));
}

} // namespace

TEST(TheSettings, readTheRegisteredDefaultsWhenNothingIsStored)
{
    QTemporaryDir dir;
    Settings settings(iniIn(dir));
    const std::pair<const char*, QVariant> expected[] = {
        {"MTMode", 0},
        {"videoUtility", QStringLiteral("mediainfo")},
        {"sidebarWidth", 160.0},
        {"compareFilesLimit", 70},
        {"wrapLongLines", true},
        {"hideUnknownFiles", false},
        {"lastExportFormat", QStringLiteral("txt")},
        {"lastComparisonExportFormat", QStringLiteral("csv")},
        {"useSystemMetadata", true},
        {"analyzeInProcess", false},
        {"analyzerTimeLimit", 20.0},
    };
    for (const auto& [key, value] : expected)
        EXPECT_EQ(settings.value(QString::fromLatin1(key)), value) << key;
    EXPECT_EQ(Settings::registeredDefaults().size(), 36);

    EXPECT_EQ(settings.mtMode(), 0);
    EXPECT_EQ(settings.videoUtility(), QStringLiteral("mediainfo"));
    EXPECT_FALSE(settings.debugDataCacher());
    EXPECT_FALSE(settings.value(QStringLiteral("sidebarIsHidden")).isValid());
    EXPECT_FALSE(settings.boolValue(QStringLiteral("sidebarIsHidden")));
    EXPECT_EQ(settings.intValue(QStringLiteral("extComparisonColumnWidth3")), 0);
    EXPECT_EQ(settings.stringValue(QStringLiteral("extComparisonHighlight")), QString());
}

TEST(TheSettings, giveTheAnalysisOptionsTheWorkersPassOn)
{
    QTemporaryDir dir;
    Settings settings(iniIn(dir));
    const QVariantMap defaults = {
        {"useSIUnits", true},         {"useSlowThumbProcessing", true}, {"displayOtherTracksInGeneral", false},
        {"computeFileHashes", false}, {"skipExtAttributes", 0},         {"videoUtility", QStringLiteral("mediainfo")},
    };
    EXPECT_EQ(settings.analysisOptions(), defaults);

    settings.setValue(QStringLiteral("useSystemMetadata"), false);
    settings.setValue(QStringLiteral("videoUtility"), QStringLiteral("exiftool"));
    settings.setValue(QStringLiteral("computeFileHashes"), true);
    const QVariantMap options = settings.analysisOptions();
    EXPECT_EQ(options.value(QStringLiteral("skipExtAttributes")), QVariant(1));
    EXPECT_EQ(options.value(QStringLiteral("videoUtility")), QVariant(QStringLiteral("exiftool")));
    EXPECT_EQ(options.value(QStringLiteral("computeFileHashes")), QVariant(true));
}

TEST(TheSettings, keepStoredValuesWithTheirTypesAcrossInstances)
{
    QTemporaryDir dir;
    {
        Settings settings(iniIn(dir));
        settings.setValue(QStringLiteral("MTMode"), 4);
        settings.setValue(QStringLiteral("wrapLongLines"), false);
        settings.setValue(QStringLiteral("sidebarWidth"), 212.5);
        settings.setValue(QStringLiteral("sidebarIsHidden"), true);
    }
    Settings reopened(iniIn(dir));
    EXPECT_EQ(reopened.value(QStringLiteral("MTMode")), QVariant(4));
    EXPECT_EQ(reopened.value(QStringLiteral("wrapLongLines")), QVariant(false));
    EXPECT_EQ(reopened.value(QStringLiteral("sidebarWidth")), QVariant(212.5));
    EXPECT_TRUE(reopened.boolValue(QStringLiteral("sidebarIsHidden")));

    reopened.resetValue(QStringLiteral("MTMode"));
    EXPECT_EQ(reopened.mtMode(), 0);
}

TEST(TheSettings, readOnlyDefaultsWhenAskedToAndKeepTheirChangesInMemory)
{
    QTemporaryDir dir;
    {
        Settings stored(iniIn(dir));
        stored.setValue(QStringLiteral("MTMode"), 8);
    }
    Settings defaultsOnly(Settings::Source::DefaultsOnly);
    EXPECT_EQ(defaultsOnly.mtMode(), 0);
    defaultsOnly.setValue(QStringLiteral("computeFileHashes"), true);
    EXPECT_TRUE(defaultsOnly.computeFileHashes());
    EXPECT_FALSE(Settings(Settings::Source::DefaultsOnly).computeFileHashes());
    EXPECT_EQ(Settings(iniIn(dir)).mtMode(), 8);
}

TEST(TheSettings, announceEachChangedKeyOnce)
{
    QTemporaryDir dir;
    Settings settings(iniIn(dir));
    QStringList keys;
    QObject::connect(&settings, &Settings::changed, [&](const QString& key) { keys.append(key); });
    settings.setValue(QStringLiteral("wrapLongLines"), false);
    settings.setValue(QStringLiteral("wrapLongLines"), false);
    settings.setValue(QStringLiteral("extFontSize"), 12); // the default already
    settings.setValue(QStringLiteral("extFontSize"), 14);
    settings.resetValue(QStringLiteral("extFontSize"));
    EXPECT_EQ(keys, (QStringList{"wrapLongLines", "extFontSize", "extFontSize"}));
}

TEST(TheSettings, serveConcurrentReadersWhileTheMainThreadWrites)
{
    QTemporaryDir dir;
    Settings settings(iniIn(dir));
    std::atomic<bool> writing{true};
    std::atomic<int> inconsistent{0};
    std::atomic<int> reads{0};
    std::vector<std::thread> readers;
    for (int i = 0; i < 4; ++i) {
        readers.emplace_back([&] {
            while (writing.load() || reads.load() < 400) {
                const QVariantMap options = settings.analysisOptions();
                const QString utility = options.value(QStringLiteral("videoUtility")).toString();
                if (options.size() != 6 ||
                    (utility != QLatin1String("mediainfo") && utility != QLatin1String("exiftool")))
                    ++inconsistent;
                ++reads;
            }
        });
    }
    for (int i = 0; i < 300; ++i) {
        settings.setValue(QStringLiteral("videoUtility"),
                          i % 2 ? QStringLiteral("exiftool") : QStringLiteral("mediainfo"));
        settings.setValue(QStringLiteral("computeFileHashes"), i % 3 == 0);
    }
    writing = false;
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_EQ(inconsistent.load(), 0);
    EXPECT_GE(reads.load(), 400);
}
