#pragma once

#include "analysis/VeltrixData.h"
#include "pipeline/Settings.h"

#include <QModelIndex>
#include <QString>
#include <QTemporaryDir>

#include <memory>

class QAbstractItemModel;
class QWidget;

namespace panestest {

QString fixture(const QString& relativePath);
// The fixture analysed with the registered default options; analysed once per run.
VeltrixDataPtr analysedFixture(const QString& relativePath);

// A settings store in a temporary folder of its own, never the user's.
class TemporarySettings {
public:
    TemporarySettings();
    Settings& settings() { return *m_settings; }
    QString iniPath() const;
    // A second store over the same file, as the next window (or the next run) would open it.
    std::unique_ptr<Settings> reopened() const;

private:
    QTemporaryDir m_dir;
    std::unique_ptr<Settings> m_settings;
};

// The first index, in tree order, whose column-0 display text is text.
QModelIndex findRow(const QAbstractItemModel& model, const QString& text, const QModelIndex& parent = {});

// Runs the event loop until posted work (queued calls, layouts) is done.
void settle();

// Runs action once a popup menu is open and closes it; for driving context menus.
void whenMenuOpens(std::function<void(QWidget* menu)> action);

} // namespace panestest
