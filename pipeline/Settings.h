#pragma once

#include "analysis/AnalysisOptions.h"

#include <QObject>
#include <QSettings>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <memory>
#include <mutex>
#include <utility>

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

    // The analysis settings.
    bool useSIUnits() const { return boolValue(QStringLiteral("useSIUnits")); }
    bool useSlowThumbProcessing() const { return boolValue(QStringLiteral("useSlowThumbProcessing")); }
    bool displayOtherTracksInGeneral() const { return boolValue(QStringLiteral("displayOtherTracksInGeneral")); }
    bool computeFileHashes() const { return boolValue(QStringLiteral("computeFileHashes")); }
    bool useSystemMetadata() const { return boolValue(QStringLiteral("useSystemMetadata")); }
    QString videoUtility() const { return stringValue(QStringLiteral("videoUtility")); }
    int mtMode() const { return intValue(QStringLiteral("MTMode")); }
    bool debugDataCacher() const { return boolValue(QStringLiteral("debugDataCacher")); }
    bool hideUnknownFiles() const { return boolValue(QStringLiteral("hideUnknownFiles")); }

    // What a worker hands to every analysis, read in one go under the lock; skipExtAttributes is
    // set when "useSystemMetadata" is off.
    AnalysisOptions analysisOptions() const;

signals:
    void changed(const QString& key);

private:
    QVariant valueLocked(const QString& key) const;

    mutable std::mutex m_lock;          // guards m_store and m_memory
    std::unique_ptr<QSettings> m_store; // null for DefaultsOnly
    QVariantMap m_memory;               // DefaultsOnly's values set at run time
};
