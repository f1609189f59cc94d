#pragma once

#include "analysis/AnalysisOptions.h"

#include <QByteArray>
#include <QLatin1String>
#include <QObject>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>

// A settings key with the type of its value. Compares equal to the key text that Settings::changed
// carries.
template <typename T> struct SettingKey {
    QLatin1String name;

    friend bool operator==(const QString& changedKey, SettingKey key) { return changedKey == key.name; }
};

// Every key the program stores, with its type: the one place a key is spelt. The registered
// defaults are in Settings::registeredDefaults(); the keys marked unregistered read false, 0 or the
// empty text until stored.
namespace SettingKeys {
// The application and its windows.
inline constexpr SettingKey<bool> terminateAppWhenAllWindowsClosed{QLatin1String("terminateAppWhenAllWindowsClosed")};
inline constexpr SettingKey<double> sidebarWidth{QLatin1String("sidebarWidth")};
inline constexpr SettingKey<int> sidebarPos{QLatin1String("sidebarPos")};
inline constexpr SettingKey<bool> sidebarIsHidden{QLatin1String("sidebarIsHidden")};             // unregistered
inline constexpr SettingKey<QByteArray> mainWindowGeometry{QLatin1String("mainWindowGeometry")}; // unregistered
// File › Open Recent: the files and folders opened last, the latest first.
inline constexpr SettingKey<QStringList> recentDocuments{QLatin1String("recentDocuments")}; // unregistered
inline constexpr SettingKey<int> extRowHeight{QLatin1String("extRowHeight")};
inline constexpr SettingKey<int> extFontSize{QLatin1String("extFontSize")};
inline constexpr SettingKey<int> quickViewFontSize{QLatin1String("quickViewFontSize")};
inline constexpr SettingKey<int> quickViewRowHeight{QLatin1String("quickViewRowHeight")};
inline constexpr SettingKey<QString> lastExportFormat{QLatin1String("lastExportFormat")};
inline constexpr SettingKey<int> lastExportType{QLatin1String("lastExportType")};
inline constexpr SettingKey<QString> lastComparisonExportFormat{QLatin1String("lastComparisonExportFormat")};
inline constexpr SettingKey<bool> lastExportWithoutFilePrivate{QLatin1String("lastExportWithoutFilePrivate")};
inline constexpr SettingKey<int> lastTab{QLatin1String("lastTab")};
inline constexpr SettingKey<int> openTab{QLatin1String("openTab")};
inline constexpr SettingKey<bool> hideUnknownFiles{QLatin1String("hideUnknownFiles")};
inline constexpr SettingKey<bool> enableDebug{QLatin1String("enableDebug")};
inline constexpr SettingKey<bool> enableExperimentalPreferences{QLatin1String("enableExperimentalPreferences")};
inline constexpr SettingKey<int> compareFilesLimit{QLatin1String("compareFilesLimit")};
inline constexpr SettingKey<bool> extComparisonHighlight{QLatin1String("extComparisonHighlight")}; // unregistered
inline constexpr SettingKey<int> extComparisonHighlightValue{QLatin1String("extComparisonHighlightValue")};
inline constexpr SettingKey<bool> extComparisonDifferencesOnly{
    QLatin1String("extComparisonDifferencesOnly")}; // unregistered
inline constexpr SettingKey<int> genComparisonHighlightValue{QLatin1String("genComparisonHighlightValue")};
inline constexpr SettingKey<QStringList> sheetColumns{QLatin1String("sheetColumns")};
inline constexpr SettingKey<bool> sheetMarkDifferences{QLatin1String("sheetMarkDifferences")};
inline constexpr SettingKey<bool> wrapLongLines{QLatin1String("wrapLongLines")};
inline constexpr SettingKey<bool> firstColumnBold{QLatin1String("firstColumnBold")};
inline constexpr SettingKey<bool> extParameterRightAlign{QLatin1String("extParameterRightAlign")};
inline constexpr SettingKey<bool> showCoincidences{QLatin1String("showCoincidences")};
inline constexpr SettingKey<bool> useQuickInfoService{QLatin1String("useQuickInfoService")};
inline constexpr SettingKey<int> mapType{QLatin1String("mapType")};
// The analysis and its workers.
inline constexpr SettingKey<bool> useSIUnits{QLatin1String("useSIUnits")};
inline constexpr SettingKey<bool> useSlowThumbProcessing{QLatin1String("useSlowThumbProcessing")};
inline constexpr SettingKey<bool> displayOtherTracksInGeneral{QLatin1String("displayOtherTracksInGeneral")};
inline constexpr SettingKey<QString> legacyTextEncoding{QLatin1String("legacyTextEncoding")};
inline constexpr SettingKey<QString> videoUtility{QLatin1String("videoUtility")};
inline constexpr SettingKey<bool> computeFileHashes{QLatin1String("computeFileHashes")};
inline constexpr SettingKey<bool> useSystemMetadata{QLatin1String("useSystemMetadata")};
inline constexpr SettingKey<int> MTMode{QLatin1String("MTMode")};
inline constexpr SettingKey<bool> debugDataCacher{QLatin1String("debugDataCacher")}; // unregistered
inline constexpr SettingKey<bool> analyzeInProcess{QLatin1String("analyzeInProcess")};
inline constexpr SettingKey<double> analyzerTimeLimit{QLatin1String("analyzerTimeLimit")};
inline constexpr SettingKey<double> analyzerEndGrace{QLatin1String("analyzerEndGrace")};
// Pictures decoded from videos are saved in the desktop's shared thumbnail cache (always read).
inline constexpr SettingKey<bool> writeSharedThumbnails{QLatin1String("writeSharedThumbnails")};
} // namespace SettingKeys

// Every user setting, over one INI file in the XDG config folder ("Veltrix/Veltrix.ini"), with the
// registered defaults: a stored value overrides its default; a key with neither reads as an invalid
// value, that is false, 0 or the empty text through the typed readers.
//
// A Settings made with DefaultsOnly never opens the stored file: it reads the registered defaults,
// and setValue keeps values in memory for the object's lifetime. The command line uses it, so that
// its output does not depend on what the window stored.
//
// Ownership: the object owns its QSettings. Threads: every reader may be called from any thread at
// the same time (one lock serialises the store); setValue and the changed signal belong to the
// thread that owns the object. Failures: an unreadable or unwritable file reads as defaults and
// keeps writes in memory, as QSettings does.
class Settings : public QObject {
    Q_OBJECT
public:
    enum class Source { StoredAndDefaults, DefaultsOnly };

    explicit Settings(Source source = Source::StoredAndDefaults, QObject* parent = nullptr);
    // Stored values in the given INI file instead of the user's; tests use it.
    explicit Settings(const QString& iniFilePath, QObject* parent = nullptr);
    ~Settings() override;

    // The registered defaults, in the order of the defaults table.
    static const QList<std::pair<QString, QVariant>>& registeredDefaults();
    static QVariant registeredDefault(const QString& key);

    // The stored value converted to the default's type, else the default, else an invalid value.
    QVariant value(const QString& key) const;
    bool boolValue(const QString& key) const { return value(key).toBool(); }
    int intValue(const QString& key) const { return value(key).toInt(); }
    double realValue(const QString& key) const { return value(key).toDouble(); }
    QString stringValue(const QString& key) const { return value(key).toString(); }

    // Stores the value (emits changed when the value read back differs); resetValue drops the
    // stored value, so the default reads again.
    void setValue(const QString& key, const QVariant& value);
    void resetValue(const QString& key);
    // Writes pending changes to the file.
    void sync();

    // Typed access by key: get(SettingKeys::sidebarWidth) is a double.
    template <typename T> T get(SettingKey<T> key) const { return value(key.name).template value<T>(); }
    template <typename T> void set(SettingKey<T> key, const std::type_identity_t<T>& v)
    {
        setValue(key.name, QVariant::fromValue<T>(v));
    }
    template <typename T> void reset(SettingKey<T> key) { resetValue(key.name); }

    // The comparison's stored width of a file column ("extComparisonColumnWidth<column>"); 0 when
    // none is stored.
    static QString comparisonColumnWidthKey(int column);
    int comparisonColumnWidth(int column) const { return intValue(comparisonColumnWidthKey(column)); }
    void setComparisonColumnWidth(int column, int width) { setValue(comparisonColumnWidthKey(column), width); }

    // "extFontSize" against its default: the summary texts and the comparison are the window's
    // own type size times this, so they keep one type scale with the labels around them.
    double textScale() const;

    // The analysis settings.
    bool useSIUnits() const { return get(SettingKeys::useSIUnits); }
    bool useSlowThumbProcessing() const { return get(SettingKeys::useSlowThumbProcessing); }
    bool displayOtherTracksInGeneral() const { return get(SettingKeys::displayOtherTracksInGeneral); }
    bool computeFileHashes() const { return get(SettingKeys::computeFileHashes); }
    bool useSystemMetadata() const { return get(SettingKeys::useSystemMetadata); }
    QString videoUtility() const { return get(SettingKeys::videoUtility); }
    QString legacyTextEncoding() const { return get(SettingKeys::legacyTextEncoding); }
    int mtMode() const { return get(SettingKeys::MTMode); }
    bool debugDataCacher() const { return get(SettingKeys::debugDataCacher); }
    bool hideUnknownFiles() const { return get(SettingKeys::hideUnknownFiles); }

    // What a worker hands to every analysis, read in one go under the lock; skipExtAttributes is
    // set when "useSystemMetadata" is off.
    AnalysisOptions analysisOptions() const;

signals:
    void changed(const QString& key);

private:
    QVariant valueLocked(const QString& key) const;
    // Moves values stored under the keys of earlier versions to their present keys.
    void renameOldKeys();

    mutable std::mutex m_lock;          // guards m_store and m_memory
    std::unique_ptr<QSettings> m_store; // null for DefaultsOnly
    QVariantMap m_memory;               // DefaultsOnly's values set at run time
};
