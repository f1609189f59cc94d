/*
 * Checks how settings resolve a value, keep it and announce it. A stored value wins over the
 * registered default, and a key with neither reads as invalid, or as the empty value of the type
 * asked for. Most tests open an INI file in a temporary folder, and several open it again, through
 * a second Settings or a bare QSettings, to see what really reached the disk. In those tests the
 * first object has to be gone before the next one reads, which is why they use inner scopes.
 */
#include "pipeline/Settings.h"

#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>
#include <vector>

namespace {

// The same folder gives the same path, which is how several objects in one test come to share a
// file.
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
        {"legacyTextEncoding", QStringLiteral("windows-1252")},
        {"sidebarWidth", 160.0},
        {"compareFilesLimit", 70},
        {"wrapLongLines", true},
        {"hideUnknownFiles", false},
        {"lastExportFormat", QStringLiteral("txt")},
        {"lastComparisonExportFormat", QStringLiteral("csv")},
        {"useSystemMetadata", true},
        {"analyzeInProcess", false},
        {"analyzerTimeLimit", 20.0},
        {"analyzerEndGrace", 2.0},
        {"writeSharedThumbnails", true},
    };
    for (const auto& [key, value] : expected)
        EXPECT_EQ(settings.value(QString::fromLatin1(key)), value) << key;
    // The count guards the whole table, as the list above covers just a part of it. Adding or
    // removing a registered default means changing this number.
    EXPECT_EQ(Settings::registeredDefaults().size(), 39);

    EXPECT_EQ(settings.mtMode(), 0);
    EXPECT_EQ(settings.videoUtility(), QStringLiteral("mediainfo"));
    EXPECT_FALSE(settings.debugDataCacher());
    // This key has no registered default: the raw value is invalid, and boolValue turns that into
    // false. The numeric and text readers below give 0 and an empty string in the same way.
    EXPECT_FALSE(settings.value(QStringLiteral("sidebarIsHidden")).isValid());
    EXPECT_FALSE(settings.boolValue(QStringLiteral("sidebarIsHidden")));
    EXPECT_EQ(settings.intValue(QStringLiteral("extComparisonColumnWidth3")), 0);
    EXPECT_EQ(settings.stringValue(QStringLiteral("extComparisonHighlight")), QString());
}

TEST(TheSettings, giveTheAnalysisOptionsTheWorkersPassOn)
{
    QTemporaryDir dir;
    Settings settings(iniIn(dir));
    // Only the two fields set here differ between a plain AnalysisOptions and what the registered
    // defaults produce.
    AnalysisOptions defaults;
    defaults.useSlowThumbProcessing = true;
    defaults.legacyTextEncoding = QStringLiteral("windows-1252");
    EXPECT_EQ(settings.analysisOptions(), defaults);

    settings.setValue(QStringLiteral("useSystemMetadata"), false);
    settings.setValue(QStringLiteral("videoUtility"), QStringLiteral("exiftool"));
    settings.setValue(QStringLiteral("computeFileHashes"), true);
    settings.setValue(QStringLiteral("useSIUnits"), false);
    settings.setValue(QStringLiteral("displayOtherTracksInGeneral"), true);
    settings.setValue(QStringLiteral("legacyTextEncoding"), QStringLiteral("macintosh"));
    const AnalysisOptions options = settings.analysisOptions();
    // The sense is reversed on the way: useSystemMetadata set to false becomes skipExtAttributes
    // set to true.
    EXPECT_TRUE(options.skipExtAttributes);
    EXPECT_TRUE(options.useExiftoolForVideo());
    EXPECT_TRUE(options.computeFileHashes);
    EXPECT_FALSE(options.useSIUnits);
    EXPECT_TRUE(options.displayOtherTracksInGeneral);
    EXPECT_EQ(options.legacyTextEncoding, QStringLiteral("macintosh"));
}

TEST(TheSettings, keepStoredValuesWithTheirTypesAcrossInstances)
{
    QTemporaryDir dir;
    {
        // The inner scope destroys this object before the file is opened again, so the values
        // below come from the disk and not from its memory.
        Settings settings(iniIn(dir));
        settings.setValue(QStringLiteral("MTMode"), 4);
        settings.setValue(QStringLiteral("wrapLongLines"), false);
        settings.setValue(QStringLiteral("sidebarWidth"), 212.5);
        settings.setValue(QStringLiteral("sidebarIsHidden"), true);
    }
    Settings reopened(iniIn(dir));
    // An INI file holds text, so these comparisons check that an int, a bool and a double come
    // back as such.
    EXPECT_EQ(reopened.value(QStringLiteral("MTMode")), QVariant(4));
    EXPECT_EQ(reopened.value(QStringLiteral("wrapLongLines")), QVariant(false));
    EXPECT_EQ(reopened.value(QStringLiteral("sidebarWidth")), QVariant(212.5));
    EXPECT_TRUE(reopened.boolValue(QStringLiteral("sidebarIsHidden")));

    // Resetting drops the stored 4, and the registered default 0 shows through again.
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
    // A change in this mode belongs to the one object: a second object of the same kind still sees
    // the default.
    EXPECT_FALSE(Settings(Settings::Source::DefaultsOnly).computeFileHashes());
    // The file written at the start still holds 8, so neither the reading nor the change above
    // went through to it.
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
    // Five calls give three notices. Setting false over the default true is a change, repeating it
    // is not; 12 equals the default and stays silent; 14 is a change, and so is the reset from 14
    // back to 12.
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
            // Reading goes on while the writer is busy and, beyond that, until 400 reads have been
            // made in total. Without the second condition a fast writer could finish before the
            // threads had read anything.
            while (writing.load() || reads.load() < 400) {
                const QString utility = settings.analysisOptions().videoUtility;
                // Only these two texts are ever stored, so anything else would mean a reader saw a
                // half-written value.
                if (utility != QLatin1String("mediainfo") && utility != QLatin1String("exiftool"))
                    ++inconsistent;
                ++reads;
            }
        });
    }
    // The utility alternates, mediainfo on even passes and exiftool on odd ones, while the hashes
    // flag is true on every third pass, so the two keys change in different rhythms.
    for (int i = 0; i < 300; ++i) {
        settings.setValue(QStringLiteral("videoUtility"),
                          i % 2 ? QStringLiteral("exiftool") : QStringLiteral("mediainfo"));
        settings.setValue(QStringLiteral("computeFileHashes"), i % 3 == 0);
    }
    // Must come before the joins, as the readers loop for as long as this is true.
    writing = false;
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_EQ(inconsistent.load(), 0);
    EXPECT_GE(reads.load(), 400);
}

TEST(TheSettings, moveTheWindowFrameFromItsOldKeyOnceAndWriteOnlyTheNewOne)
{
    const QString oldKey = QStringLiteral("NSWindow Frame MainWindow");
    // An empty optional means that the key is not written to the file at all, which differs from
    // storing an empty frame.
    struct Case {
        const char* name;
        std::optional<QByteArray> old;
        std::optional<QByteArray> present;
        QByteArray expected;
    } cases[] = {
        {"only the old key", QByteArray("old frame"), std::nullopt, QByteArray("old frame")},
        {"both keys: the present one wins", QByteArray("old frame"), QByteArray("new frame"), QByteArray("new frame")},
        {"only the present key", std::nullopt, QByteArray("new frame"), QByteArray("new frame")},
        {"neither", std::nullopt, std::nullopt, QByteArray()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        {
            // Prepares the file without Settings in between. The scope ends before Settings opens
            // the file, and the QSettings destructor writes out what is pending.
            QSettings raw(iniIn(dir), QSettings::IniFormat);
            if (c.old)
                raw.setValue(oldKey, *c.old);
            if (c.present)
                raw.setValue(SettingKeys::mainWindowGeometry.name, *c.present);
        }
        {
            Settings settings(iniIn(dir));
            EXPECT_EQ(settings.get(SettingKeys::mainWindowGeometry), c.expected);
            settings.set(SettingKeys::mainWindowGeometry, QByteArray("saved frame"));
        }
        // Reads the file directly, because Settings would hide which key a value came from. In the
        // first two cases the old key was there at the start, so its absence shows that it was
        // removed.
        QSettings raw(iniIn(dir), QSettings::IniFormat);
        EXPECT_FALSE(raw.contains(oldKey)) << "the old key is never written again";
        EXPECT_EQ(raw.value(SettingKeys::mainWindowGeometry.name).toByteArray(), QByteArray("saved frame"));
        EXPECT_EQ(Settings(iniIn(dir)).get(SettingKeys::mainWindowGeometry), QByteArray("saved frame"));
    }
}

TEST(TheSettings, giveTypedValuesByKeyWhetherStoredAsTextOrNotAtAll)
{
    QTemporaryDir dir;
    {
        // Values as a hand-edited file holds them: text.
        QSettings raw(iniIn(dir), QSettings::IniFormat);
        raw.setValue(QStringLiteral("sidebarIsHidden"), QStringLiteral("true"));
        raw.setValue(QStringLiteral("sidebarWidth"), QStringLiteral("212.5"));
        raw.setValue(QStringLiteral("MTMode"), QStringLiteral("4"));
        raw.setValue(QStringLiteral("extComparisonColumnWidth3"), QStringLiteral("250"));
    }
    Settings settings(iniIn(dir));
    EXPECT_TRUE(settings.get(SettingKeys::sidebarIsHidden));
    EXPECT_EQ(settings.get(SettingKeys::sidebarWidth), 212.5);
    EXPECT_EQ(settings.get(SettingKeys::MTMode), 4);
    // The column number is the end of the key: 3 reads extComparisonColumnWidth3, stored above as
    // the text "250". Column 4 has neither a stored value nor a default and gives 0.
    EXPECT_EQ(settings.comparisonColumnWidth(3), 250);
    EXPECT_EQ(settings.comparisonColumnWidth(4), 0);
    EXPECT_FALSE(settings.get(SettingKeys::extComparisonHighlight)) << "unregistered and unstored";
    EXPECT_EQ(settings.get(SettingKeys::videoUtility), QStringLiteral("mediainfo")) << "the registered default";

    QStringList changed;
    QObject::connect(&settings, &Settings::changed, [&](const QString& key) { changed.append(key); });
    settings.set(SettingKeys::wrapLongLines, false);
    settings.setComparisonColumnWidth(3, 300);
    // The typed setters announce the same plain key names as setValue does, with the column number
    // included.
    EXPECT_EQ(changed, (QStringList{"wrapLongLines", "extComparisonColumnWidth3"}));
    // A received name can be compared with a typed key directly, which is how a listener can pick
    // out its own setting.
    EXPECT_TRUE(changed.first() == SettingKeys::wrapLongLines);
    EXPECT_FALSE(changed.first() == SettingKeys::extFontSize);
    settings.reset(SettingKeys::wrapLongLines);
    EXPECT_TRUE(settings.get(SettingKeys::wrapLongLines));
}
