#include "app/preferences/PreferencesWindowController.h"

#include "ui_Preferences.h"

#include "analysis/EngineVersions.h"
#include "engines/image/LegacyText.h"
#include "pipeline/Settings.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QPointer>
#include <QSignalBlocker>
#include <QThreadPool>

namespace {

QPointer<PreferencesWindowController> s_shared;

QString engineVersionText()
{
    return EngineVersions::current().text();
}

PreferencesWindowController::VersionSource& versionSource()
{
    static PreferencesWindowController::VersionSource source = engineVersionText;
    return source;
}

} // namespace

PreferencesWindowController* PreferencesWindowController::controller(Settings& settings)
{
    if (!s_shared)
        s_shared = new PreferencesWindowController(settings);
    return s_shared;
}

PreferencesWindowController* PreferencesWindowController::existing()
{
    return s_shared;
}

void PreferencesWindowController::setVersionSource(VersionSource source)
{
    versionSource() = source ? std::move(source) : VersionSource(engineVersionText);
}

// Owned by the application object too, so a window still open at exit is released with it.
PreferencesWindowController::PreferencesWindowController(Settings& settings)
    : QObject(qApp), m_settings(settings), m_window(std::make_unique<QMainWindow>()),
      m_ui(std::make_unique<Ui::Preferences>())
{
    m_ui->setupUi(m_window.get());
    // The versions arrive later, two lines of them: keep their room from the start, so the pane
    // does not jump when they come.
    QLabel* versions = m_ui->labelMediaInfoVersion;
    versions->setMinimumHeight(2 * versions->fontMetrics().lineSpacing());
    m_window->installEventFilter(this);
    auto* panes = new QActionGroup(m_window.get());
    panes->addAction(m_ui->tbGeneral);
    panes->addAction(m_ui->tbExperimental);
    connect(m_ui->tbGeneral, &QAction::triggered, this, &PreferencesWindowController::clickGeneral);
    connect(m_ui->tbExperimental, &QAction::triggered, this, &PreferencesWindowController::clickAdvanced);
    bindControls();
    updateToolbar();
    clickGeneral();
}

PreferencesWindowController::~PreferencesWindowController()
{
    if (m_window)
        m_window->removeEventFilter(this);
}

void PreferencesWindowController::show()
{
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void PreferencesWindowController::clickGeneral()
{
    m_ui->tbGeneral->setChecked(true);
    m_ui->tabs->setCurrentIndex(0);
}

void PreferencesWindowController::clickAdvanced()
{
    if (m_ui->labelMediaInfoVersion->text().isEmpty() && !m_versionPending) {
        m_versionPending = true;
        // The engines may block (ExifTool is a process): ask them on a pool thread and hand the
        // text to the main thread through the application object, which outlives any window.
        QPointer<PreferencesWindowController> receiver(this);
        QThreadPool::globalInstance()->start([receiver, source = versionSource()]() mutable {
            QString text = source();
            QMetaObject::invokeMethod(
                qApp,
                [receiver = std::move(receiver), text = std::move(text)] {
                    if (!receiver)
                        return;
                    receiver->m_versionPending = false;
                    receiver->m_ui->labelMediaInfoVersion->setText(text);
                    emit receiver->versionTextShown(text);
                },
                Qt::QueuedConnection);
        });
    }
    m_ui->tbExperimental->setChecked(true);
    m_ui->tabs->setCurrentIndex(1);
}

QString PreferencesWindowController::versionText() const
{
    return m_ui->labelMediaInfoVersion->text();
}

void PreferencesWindowController::updateToolbar()
{
    const bool experimental = m_settings.get(SettingKeys::enableExperimentalPreferences);
    m_ui->tbExperimental->setVisible(experimental);
    if (!experimental && m_ui->tabs->currentIndex() == 1)
        clickGeneral();
}

void PreferencesWindowController::bindControls()
{
    // key → how the control shows the stored value; the control's own signal stores it back. Showing
    // a value stores nothing: only what the user changes is written, so the other keys keep
    // following their registered defaults.
    QHash<QString, std::function<void()>> loaders;

    for (QCheckBox* box : m_window->findChildren<QCheckBox*>()) {
        const QString key = box->objectName();
        loaders.insert(key, [this, box, key] {
            const QSignalBlocker quiet(box);
            box->setChecked(m_settings.boolValue(key));
        });
        connect(box, &QCheckBox::toggled, this, [this, key](bool on) { m_settings.setValue(key, on); });
    }
    for (QSpinBox* spin : m_window->findChildren<QSpinBox*>()) {
        const QString key = spin->objectName();
        loaders.insert(key, [this, spin, key] {
            const QSignalBlocker quiet(spin);
            spin->setValue(m_settings.intValue(key));
        });
        connect(spin, &QSpinBox::valueChanged, this, [this, key](int value) { m_settings.setValue(key, value); });
    }
    // The stored value of each entry, in the order of the layout's entries.
    QHash<QString, QVariantList> choices = {
        {SettingKeys::openTab.name, {0, 1, 2, 3, 4}},
        {SettingKeys::sidebarPos.name, {0, 1}},
        {SettingKeys::videoUtility.name, {QStringLiteral("mediainfo"), QStringLiteral("exiftool")}},
        // 0 and 1 both mean one file at a time; 256 is the processor count.
        {SettingKeys::MTMode.name, {0, 2, 4, 8, 256}},
    };
    // The legacy text encodings are the image engine's list, not the layout's.
    QVariantList encodings;
    for (const LegacyText::Encoding& encoding : LegacyText::encodings()) {
        m_ui->legacyTextEncoding->addItem(QCoreApplication::translate("LegacyText", encoding.title));
        encodings.append(encoding.name);
    }
    choices.insert(SettingKeys::legacyTextEncoding.name, encodings);
    for (QComboBox* combo : m_window->findChildren<QComboBox*>()) {
        const QString key = combo->objectName();
        const QVariantList values = choices.value(key);
        combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        Q_ASSERT(values.size() == combo->count());
        for (int i = 0; i < combo->count() && i < values.size(); ++i)
            combo->setItemData(i, values.at(i));
        loaders.insert(key, [this, combo, key] {
            // A stored value no entry has (MTMode 1, say) shows as the first entry, unstored.
            const int index = combo->findData(m_settings.value(key));
            m_loading = true;
            combo->setCurrentIndex(index < 0 ? 0 : index);
            m_loading = false;
        });
        connect(combo, &QComboBox::currentIndexChanged, this, [this, combo, key](int index) {
            if (!m_loading && index >= 0)
                m_settings.setValue(key, combo->itemData(index));
        });
    }

    for (const auto& load : std::as_const(loaders))
        load();
    connect(&m_settings, &Settings::changed, this, [this, loaders](const QString& key) {
        if (const auto load = loaders.find(key); load != loaders.end())
            (*load)();
        if (key == SettingKeys::enableExperimentalPreferences)
            updateToolbar();
    });
}

bool PreferencesWindowController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window.get() && event->type() == QEvent::Close) {
        // The window goes with its controller; the next request builds both anew.
        if (s_shared == this)
            s_shared = nullptr;
        deleteLater();
    }
    return QObject::eventFilter(watched, event);
}
