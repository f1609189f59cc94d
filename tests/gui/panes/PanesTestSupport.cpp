/*
 * Shared helpers for the pane tests: fixture files come back as analysed data, model rows are
 * found by their text, and queued work and popup menus are driven through the event loop. Analysis
 * results live in one cache for the whole process, so tests that name the same fixture share one
 * result.
 */
#include "PanesTestSupport.h"

#include "engines/image/oEXIV2.h"
#include "engines/media/oMediaInfo.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QHash>
#include <QMenu>
#include <QTimer>

#include <functional>

namespace panestest {

QString fixture(const QString& relativePath)
{
    return QStringLiteral(VELTRIX_FIXTURES_DIR "/") + relativePath;
}

VeltrixDataPtr analysedFixture(const QString& relativePath)
{
    // Keyed by relative path. Whatever the analysis returns is kept, a null result included, so a
    // failed fixture is not tried again.
    static QHash<QString, VeltrixDataPtr> analysed;
    static const bool ready = [] {
        oEXIV2::setupLibrary();
        oMediaInfo::setupLibrary();
        return true;
    }();
    Q_UNUSED(ready);
    auto it = analysed.find(relativePath);
    if (it == analysed.end()) {
        const Settings defaults(Settings::Source::DefaultsOnly);
        it = analysed.insert(relativePath,
                             VeltrixData::dataAboutFileWithOptions(fixture(relativePath), defaults.analysisOptions()));
    }
    return *it;
}

TemporarySettings::TemporarySettings() : m_settings(std::make_unique<Settings>(iniPath())) {}

QString TemporarySettings::iniPath() const
{
    return m_dir.filePath(QStringLiteral("Veltrix.ini"));
}

std::unique_ptr<Settings> TemporarySettings::reopened() const
{
    // Pending values have to be in the file before the second store reads it.
    m_settings->sync();
    return std::make_unique<Settings>(iniPath());
}

QModelIndex findRow(const QAbstractItemModel& model, const QString& text, const QModelIndex& parent)
{
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        if (index.data().toString() == text)
            return index;
        // Depth first: a row is compared before its children, and its children before its next
        // sibling.
        if (const QModelIndex inner = findRow(model, text, index); inner.isValid())
            return inner;
    }
    return {};
}

void settle()
{
    // One pass may post new events, such as a layout after a resize, so a few more follow.
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

void whenMenuOpens(std::function<void(QWidget* menu)> action)
{
    // Call this before the menu opens: the timer fires inside the menu's own event loop. With no
    // popup open by then, action does not run.
    QTimer::singleShot(0, [action = std::move(action)] {
        QWidget* menu = QApplication::activePopupWidget();
        if (!menu)
            return;
        action(menu);
        menu->close();
    });
}

} // namespace panestest
