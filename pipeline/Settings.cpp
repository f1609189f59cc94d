#include "pipeline/Settings.h"

#include <QHash>

namespace {

const QString kOrganisation = QStringLiteral("Veltrix");
const QString kApplication = QStringLiteral("Veltrix");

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
    if (source == Source::StoredAndDefaults)
        m_store = std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, kOrganisation, kApplication);
}

Settings::Settings(const QString& iniFilePath, QObject* parent)
    : QObject(parent), m_store(std::make_unique<QSettings>(iniFilePath, QSettings::IniFormat))
{
}

Settings::~Settings() = default;

const QList<std::pair<QString, QVariant>>& Settings::registeredDefaults()
{
    static const QList<std::pair<QString, QVariant>> defaults = {
        // No dock on Linux: a process left without a window could only be reached by starting it again.
        {QStringLiteral("terminateAppWhenAllWindowsClosed"), true},
        {QStringLiteral("sidebarWidth"), 160.0},
        {QStringLiteral("sidebarPos"), 0},
        {QStringLiteral("extRowHeight"), 16},
        {QStringLiteral("extFontSize"), 12},
        {QStringLiteral("quickViewFontSize"), 11},
        {QStringLiteral("quickViewRowHeight"), 15},
        {QStringLiteral("lastExportFormat"), QStringLiteral("txt")},
        {QStringLiteral("lastExportType"), 1},
        {QStringLiteral("lastComparisonExportFormat"), QStringLiteral("csv")},
        {QStringLiteral("lastExportWithoutFilePrivate"), false},
        {QStringLiteral("lastTab"), 0},
        {QStringLiteral("openTab"), 0},
        {QStringLiteral("hideUnknownFiles"), false},
        {QStringLiteral("enableDebug"), false},
        {QStringLiteral("enableExperimentalPreferences"), false},
        {QStringLiteral("compareFilesLimit"), 70},
        {QStringLiteral("extComparisonHighlightValue"), 7},
        {QStringLiteral("genComparisonHighlightValue"), 7},
        // The sheet's columns as "Group:Label" entries; empty: the defaults for the files at hand.
        {QStringLiteral("sheetColumns"), QStringList()},
        {QStringLiteral("sheetMarkDifferences"), false},
        {QStringLiteral("wrapLongLines"), true},
        {QStringLiteral("firstColumnBold"), true},
        {QStringLiteral("extParameterRightAlign"), true},
        {QStringLiteral("useSIUnits"), true},
        {QStringLiteral("useSlowThumbProcessing"), true},
        {QStringLiteral("displayOtherTracksInGeneral"), false},
        {QStringLiteral("videoUtility"), QStringLiteral("mediainfo")},
        {QStringLiteral("computeFileHashes"), false},
        {QStringLiteral("useSystemMetadata"), true},
        {QStringLiteral("showCoincidences"), false},
        {QStringLiteral("MTMode"), 0},
        {QStringLiteral("useQuickInfoService"), false},
        {QStringLiteral("mapType"), 0},
        // Analyses run in the veltrix-analyzer helper unless this is on (tests, diagnostics).
        {QStringLiteral("analyzeInProcess"), false},
        // Seconds without any progress after which the helper's analysis is given up.
        {QStringLiteral("analyzerTimeLimit"), 20.0},
    };
    return defaults;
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

QVariantMap Settings::analysisOptions() const
{
    std::lock_guard lock(m_lock);
    auto flag = [this](const char* key) { return valueLocked(QString::fromLatin1(key)).toBool(); };
    return {
        {QStringLiteral("useSIUnits"), flag("useSIUnits")},
        {QStringLiteral("useSlowThumbProcessing"), flag("useSlowThumbProcessing")},
        {QStringLiteral("displayOtherTracksInGeneral"), flag("displayOtherTracksInGeneral")},
        {QStringLiteral("computeFileHashes"), flag("computeFileHashes")},
        {QStringLiteral("skipExtAttributes"), flag("useSystemMetadata") ? 0 : 1},
        {QStringLiteral("videoUtility"), valueLocked(QStringLiteral("videoUtility")).toString()},
    };
}
