#pragma once

#include "app/comparison/ComparisonExportWinController.h"
#include "export/ComparisonContent.h"
#include "pipeline/FilelistItem.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class ComparisonTable;
class QCheckBox;
class QLabel;
class QPushButton;
class QSlider;
class Settings;

// The comparison tab: the highlighting controls above the comparison table. It builds the
// comparison of finished results through ComparisonContentBuilder, one column per file whose width
// is remembered per position ("extComparisonColumnWidth%lu"), and keeps its choices in the
// settings: highlighting ("extComparisonHighlight"), its strength ("extComparisonHighlightValue"),
// "Differences only" ("extComparisonDifferencesOnly"); it follows "wrapLongLines" and
// "extFontSize" and takes at most "compareFilesLimit" files.
//
// Ownership: owns the table and the export window it opens; the settings are borrowed (registered
// defaults without them); the results are shared. Threads: main thread only. Failures: none here;
// the export window reports its own.
class ComparisonController : public QWidget {
    Q_OBJECT
public:
    explicit ComparisonController(QWidget* parent = nullptr);
    ~ComparisonController() override;

    void setSettings(Settings* settings);

    // Compares the results (nulls skipped, at most "compareFilesLimit"). paths, when given with
    // one element per result, name the columns instead of the results' own file names.
    void setItems(const QList<std::shared_ptr<const VeltrixData>>& results, const QStringList& paths = {});
    // Replaces rows and files; an empty description hides the table and the controls.
    void setContent(const ComparisonContent& content, const QStringList& description);
    void clear();

    const ComparisonContent& content() const;
    const QStringList& contentDescription() const;

    bool highlightDifferences() const;
    void setHighlightDifferences(bool on);
    int highlightValue() const;
    void setHighlightValue(int value);
    bool differencesOnly() const;
    void setDifferencesOnly(bool on);

    // Re-reads "wrapLongLines" and applies it.
    void wrappingChanged();
    void setWrapLongLines(bool wrap);

    QString csvExportString() const;

    ComparisonTable* table() const { return m_table; }
    QWidget* controlsView() const { return m_controls; }
    QSlider* contrastSlider() const { return m_contrastSlider; }
    // The export window while it is open.
    ComparisonExportWinController* exportWindow() const { return m_exportWindow; }

public slots:
    // The "Compare" command: the items that have a result, in order.
    void compareItems(const QList<FilelistItemPtr>& items);
    // Shown when another tab is selected.
    void hideControls();
    // Opens the export window (CSV or HTML) for the current comparison.
    void showExportWindow();

signals:
    void extComparisonTableSelectionDidChange();

private:
    void buildColumns();
    void applyFontSize();
    void storeColumnWidth(int column, int width);

    std::unique_ptr<Settings> m_defaults;
    QPointer<Settings> m_settings;
    ComparisonTable* m_table = nullptr;
    QWidget* m_controls = nullptr;
    QCheckBox* m_highlightBox = nullptr;
    QSlider* m_contrastSlider = nullptr;
    QCheckBox* m_differencesOnlyBox = nullptr;
    QPushButton* m_exportButton = nullptr;
    QPointer<ComparisonExportWinController> m_exportWindow;
    bool m_highlightChanged = false;
    bool m_buildingColumns = false;
};
