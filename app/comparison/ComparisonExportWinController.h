#pragma once

#include <QDialog>
#include <QFileDialog>
#include <QPointer>
#include <QString>

class QComboBox;
class ComparisonController;
class Settings;

// The export window of the comparison: a format choice (CSV, HTML), then a window-modal save panel;
// the file is written from the controller's export texts, CSV after the UTF-8 byte order mark. The
// file is replaced atomically, so a failed write leaves an existing file as it was.
//
// Ownership: the export delegate (normally the parent) and the settings are borrowed; the window deletes itself when it
// closes. Threads: main thread only. Failures: a write failure is logged ("Error while writing"),
// shown to the user, and the window stays open; exportFinished tells the outcome.
class ComparisonExportWinController : public QDialog {
    Q_OBJECT
public:
    struct Format {
        QString id;
        QString name;
    };

    ComparisonExportWinController(ComparisonController* exportDelegate, Settings* settings, QWidget* parent = nullptr);
    ~ComparisonExportWinController() override;

    static QList<Format> exportFormats();
    QString selectedFormat() const;
    void setSelectedFormat(const QString& id);
    ComparisonController* exportDelegate() const { return m_exportDelegate; }
    // The save panel while it is open.
    QFileDialog* savePanel() const { return m_savePanel; }

    // Writes the chosen format to path; false (logged) when the file could not be written.
    bool writeTo(const QString& path);

public slots:
    void doExport();
    void cancelExport();

signals:
    void exportFinished(bool ok, const QString& path);

private:
    ComparisonController* m_exportDelegate = nullptr; // the window's parent in practice
    QPointer<Settings> m_settings;
    QComboBox* m_formatPopup = nullptr;
    QPointer<QFileDialog> m_savePanel;
};
