#include "pipeline/Settings.h"

#include <QHash>

namespace {

const QString kOrganisation = QStringLiteral("Veltrix");
const QString kApplication = QStringLiteral("Veltrix");

namespace K = SettingKeys;

// A row of the defaults table: the default has the key's own type.
template <typename T> std::pair<QString, QVariant> entry(SettingKey<T> key, const T& value)
{
    return {key.name, QVariant::fromValue(value)};
}

// Keys that earlier versions stored under another name: old name, present key.
const std::pair<QLatin1String, QLatin1String> kRenamedKeys[] = {
    // The macOS design's name for the window frame.
    {QLatin1String("NSWindow Frame MainWindow"), SettingKeys::mainWindowGeometry.name},
};

const QHash<QString, QVariant>& defaultsByKey()
{
    static const QHash<QString, QVariant> byKey = [] {
        QHash<QString, QVariant> map;
        for (const auto& [key, value] : Settings::registeredDefaults())
            map.insert(key, value);
        return map;
    }();
    return byKey;
}

} // namespace

Settings::Settings(Source source, QObject* parent) : QObject(parent)
{
    if (source == Source::StoredAndDefaults) {
        m_store = std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, kOrganisation, kApplication);
        renameOldKeys();
    }
}

Settings::Settings(const QString& iniFilePath, QObject* parent)
    : QObject(parent), m_store(std::make_unique<QSettings>(iniFilePath, QSettings::IniFormat))
{
    renameOldKeys();
}

Settings::~Settings() = default;

const QList<std::pair<QString, QVariant>>& Settings::registeredDefaults()
{
    static const QList<std::pair<QString, QVariant>> defaults = {
        // No dock on Linux: a process left without a window could only be reached by starting it again.
        entry(K::terminateAppWhenAllWindowsClosed, true),
        entry(K::sidebarWidth, 160.0),
        entry(K::sidebarPos, 0),
        entry(K::extRowHeight, 16),
        entry(K::extFontSize, 12),
        entry(K::quickViewFontSize, 11),
        entry(K::quickViewRowHeight, 15),
        entry(K::lastExportFormat, QStringLiteral("txt")),
        entry(K::lastExportType, 1),
        entry(K::lastComparisonExportFormat, QStringLiteral("csv")),
        entry(K::lastExportWithoutFilePrivate, false),
        entry(K::lastTab, 0),
        entry(K::openTab, 0),
        entry(K::hideUnknownFiles, false),
        entry(K::enableDebug, false),
        entry(K::enableExperimentalPreferences, false),
        entry(K::compareFilesLimit, 70),
        entry(K::extComparisonHighlightValue, 7),
        entry(K::genComparisonHighlightValue, 7),
        // The sheet's columns as "Group:Label" entries; empty: the defaults for the files at hand.
        entry(K::sheetColumns, QStringList()),
        entry(K::sheetMarkDifferences, false),
        entry(K::wrapLongLines, true),
        entry(K::firstColumnBold, true),
        entry(K::extParameterRightAlign, true),
        entry(K::useSIUnits, true),
        entry(K::useSlowThumbProcessing, true),
        entry(K::displayOtherTracksInGeneral, false),
        entry(K::videoUtility, QStringLiteral("mediainfo")),
        // Image metadata text that is neither UTF-8 nor declared is read in this encoding.
        entry(K::legacyTextEncoding, QStringLiteral("windows-1252")),
        entry(K::computeFileHashes, false),
        entry(K::useSystemMetadata, true),
        entry(K::showCoincidences, false),
        entry(K::MTMode, 0),
        entry(K::useQuickInfoService, false),
        entry(K::mapType, 0),
        // Analyses run in the veltrix-analyzer helper unless this is on (tests, diagnostics).
        entry(K::analyzeInProcess, false),
        // Seconds without any progress after which the helper's analysis is given up.
        entry(K::analyzerTimeLimit, 20.0),
        // Seconds an engine that has read the whole file may go on without progress of its own.
        entry(K::analyzerEndGrace, 2.0),
        entry(K::writeSharedThumbnails, true),
    };
    return defaults;
}

void Settings::renameOldKeys()
{
    // Read once: the value moves to its present key (unless one is stored there already) and the
    // old key goes, so nothing writes it again.
    for (const auto& [oldKey, key] : kRenamedKeys) {
        if (!m_store->contains(oldKey))
            continue;
        if (!m_store->contains(key))
            m_store->setValue(key, m_store->value(oldKey));
        m_store->remove(oldKey);
    }
}

QString Settings::comparisonColumnWidthKey(int column)
{
    return QStringLiteral("extComparisonColumnWidth%1").arg(column);
}

double Settings::textScale() const
{
    const int size = get(SettingKeys::extFontSize);
    const int standard = registeredDefault(SettingKeys::extFontSize.name).toInt();
    return size > 0 && standard > 0 ? double(size) / standard : 1.0;
}

QVariant Settings::registeredDefault(const QString& key)
{
    return defaultsByKey().value(key);
}

QVariant Settings::valueLocked(const QString& key) const
{
    const QVariant fallback = registeredDefault(key);
    QVariant stored;
    if (m_store) {
        stored = m_store->value(key);
    } else {
        stored = m_memory.value(key);
    }
    if (!stored.isValid())
        return fallback;
    // The INI file keeps every value as text; give it back with the default's type.
    if (fallback.isValid() && stored.metaType() != fallback.metaType() && stored.canConvert(fallback.metaType())) {
        QVariant converted = stored;
        if (converted.convert(fallback.metaType()))
            return converted;
    }
    return stored;
}

QVariant Settings::value(const QString& key) const
{
    std::lock_guard lock(m_lock);
    return valueLocked(key);
}

void Settings::setValue(const QString& key, const QVariant& value)
{
    bool isChange = false;
    {
        std::lock_guard lock(m_lock);
        const QVariant before = valueLocked(key);
        if (m_store)
            m_store->setValue(key, value);
        else
            m_memory.insert(key, value);
        isChange = valueLocked(key) != before;
    }
    if (isChange)
        emit changed(key);
}

void Settings::resetValue(const QString& key)
{
    bool isChange = false;
    {
        std::lock_guard lock(m_lock);
        const QVariant before = valueLocked(key);
        if (m_store)
            m_store->remove(key);
        else
            m_memory.remove(key);
        isChange = valueLocked(key) != before;
    }
    if (isChange)
        emit changed(key);
}

void Settings::sync()
{
    std::lock_guard lock(m_lock);
    if (m_store)
        m_store->sync();
}

AnalysisOptions Settings::analysisOptions() const
{
    std::lock_guard lock(m_lock);
    auto flag = [this](SettingKey<bool> key) { return valueLocked(key.name).toBool(); };
    AnalysisOptions options;
    options.useSIUnits = flag(K::useSIUnits);
    options.useSlowThumbProcessing = flag(K::useSlowThumbProcessing);
    options.displayOtherTracksInGeneral = flag(K::displayOtherTracksInGeneral);
    options.computeFileHashes = flag(K::computeFileHashes);
    options.skipExtAttributes = !flag(K::useSystemMetadata);
    options.videoUtility = valueLocked(K::videoUtility.name).toString();
    options.legacyTextEncoding = valueLocked(K::legacyTextEncoding.name).toString();
    return options;
}
