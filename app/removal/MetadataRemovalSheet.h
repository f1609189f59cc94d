#pragma once

#include "pipeline/FilelistItem.h"
#include "pipeline/MetadataRemoval.h"

#include <QDialog>
#include <QList>

#include <memory>

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTreeWidget;

// The metadata-removal sheet of a main window. Page 1: the groups (Exif, GPS, maker notes, IPTC,
// XMP; "Remove Location Info" fixes GPS alone) and how many files will be rewritten; "Remove…"
// asks for confirmation naming that count. Page 2: progress while a MetadataRemovalRun works on
// its own thread ("Stop" ends it after the file in work). Page 3: per file what happened and the
// parameters that the fresh analysis no longer shows.
//
// Use: new MetadataRemovalSheet(window's items, settings.analysisOptions(), mode, window), then
// open(). Only items whose result is an image are rewritten. When the run ends, each rewritten
// item gets its new analysis (FilelistItem::setVeltrixData) and itemsReanalysed(items) is emitted
// so the window refreshes those rows and the shown file; the window must not be analysing the
// list meanwhile (the command is offered only when processing is done).
//
// Ownership: the sheet owns its run; the items are shared. A parent window owns the sheet, or set
// Qt::WA_DeleteOnClose. Threads: main thread. Failures: per file, on page 3.
class MetadataRemovalSheet : public QDialog {
    Q_OBJECT
public:
    enum class Mode { ChooseGroups, LocationOnly };

    MetadataRemovalSheet(QList<FilelistItemPtr> items, AnalysisOptions analysisOptions, Mode mode, QWidget* window);
    ~MetadataRemovalSheet() override;

    // Before the removal starts: another analysis (a helper process) or engine call.
    void setAnalysisSeamFactory(AnalysisSeamFactory factory) { m_seamFactory = std::move(factory); }
    void setRemover(MetadataRemovalRun::Remover remover) { m_remover = std::move(remover); }

    const QList<FilelistItemPtr>& filesToRewrite() const { return m_images; }
    oEXIV2::_oEXIV2Metadata chosenGroups() const;
    // Empty until the run has ended.
    QList<MetadataRemovalResult> results() const;

public slots:
    // "Remove…": the window-modal confirmation; on "Remove" the run starts.
    void askToRemove();
    void startRemoval();
    // While running: stop after the file in work. Otherwise: close.
    void reject() override;

signals:
    void itemsReanalysed(const QList<FilelistItemPtr>& items);

private:
    void updateChoosePage();
    void showProgress(int done, int total, const QString& path);
    void showResults();

    QList<FilelistItemPtr> m_images;
    AnalysisOptions m_options;
    Mode m_mode;
    AnalysisSeamFactory m_seamFactory;
    MetadataRemovalRun::Remover m_remover;
    std::unique_ptr<MetadataRemovalRun> m_run;

    QStackedWidget* m_pages = nullptr;
    QCheckBox* m_exif = nullptr;
    QCheckBox* m_gps = nullptr;
    QCheckBox* m_makernote = nullptr;
    QCheckBox* m_iptc = nullptr;
    QCheckBox* m_xmp = nullptr;
    QLabel* m_count = nullptr;
    QPushButton* m_remove = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_progressText = nullptr;
    QPushButton* m_stop = nullptr;
    QTreeWidget* m_results = nullptr;
};
