#pragma once

#include "export/ExportEntry.h"
#include "export/VeltrixExporter.h"

#include <QDialog>

#include <memory>
#include <optional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class Settings;

// The export sheet of a main window: format (the six formats), one file for all results or one
// file per result, and whether private file information is left out. The choices start from
// "lastExportFormat", "lastExportType" (1 one file for all, 0 one file per result) and
// "lastExportWithoutFilePrivate", and are stored there when the user exports.
//
// Use: new ExportSheet(settings, window's entries in list order, window), then open(). "Export"
// hides the sheet and runs a VeltrixExporter, which asks for the destination with window-modal
// panels on the window (PanelDestinationChooser) unless setDestinationChooser gave another
// chooser. When the compound file could not be written (code 2) a window-modal message names the
// file. At the end exportFinished(code) is emitted (0 written, 1 cancelled, 2 not written) and
// the sheet is done (accepted for 0). With a single entry the exporter always writes one file,
// so the file-count choice is disabled then.
//
// Ownership: the sheet owns its exporter while it runs; the settings and an injected chooser are
// referenced and must outlive the sheet. A parent window owns the sheet, or set
// Qt::WA_DeleteOnClose. Threads: main thread. Failures: reported by the code and the message.
class ExportSheet : public QDialog {
    Q_OBJECT
public:
    ExportSheet(Settings& settings, ExportEntryList entries, QWidget* window);
    ~ExportSheet() override;

    // Replaces the panels (tests, or a window that chooses differently); null restores them.
    void setDestinationChooser(ExportDestinationChooser* chooser);

    QString chosenFormat() const;
    bool chosenCompound() const;
    bool chosenWithoutFilePrivate() const;

    // The six format ids in menu order.
    static QStringList formats();
    // "Text", "HTML", "CSV", "XML", "JSON", "plist".
    static QString formatName(const QString& format);

public slots:
    // What the "Export…" button does.
    void startExport();

signals:
    void exportFinished(int code);

private:
    void finish(int code);
    void showNotWrittenMessage(int code);

    Settings& m_settings;
    ExportEntryList m_entries;
    ExportDestinationChooser* m_injectedChooser = nullptr;
    std::unique_ptr<ExportDestinationChooser> m_panels;
    std::unique_ptr<ExportDestinationChooser> m_recorder;
    std::unique_ptr<VeltrixExporter> m_exporter;
    std::optional<QString> m_destination;

    QComboBox* m_format = nullptr;
    QRadioButton* m_compound = nullptr;
    QRadioButton* m_separate = nullptr;
    QCheckBox* m_withoutPrivate = nullptr;
    QPushButton* m_export = nullptr;
};
