/*
 * Leads the user through removing metadata from images on three pages: choice, progress and
 * results. The constructor keeps the images among the given items; askToRemove has the choice
 * confirmed, and startRemoval hands paths and groups to a run whose signals drive the other two
 * pages. The run is created once per sheet, and its existence bars a second start. At the end
 * showResults puts the new analyses into the items and announces them with itemsReanalysed.
 */
#include "app/removal/MetadataRemovalSheet.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// A count of 1 gives "1 file", 3 gives "3 files" and 0 gives "0 files" in English.
QString filesText(qsizetype count)
{
    // One in words of its own, so the English needs no plural forms of its own.
    return count == 1 ? QCoreApplication::translate("MetadataRemovalSheet", "1 file")
                      : QCoreApplication::translate("MetadataRemovalSheet", "%n files", nullptr, int(count));
}

QLabel* wrappingLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

} // namespace

// The pages are added in the order in which startRemoval (1) and showResults (2) select them by
// index; page 0 shows first. No file is touched here.
MetadataRemovalSheet::MetadataRemovalSheet(QList<FilelistItemPtr> items, AnalysisOptions analysisOptions, Mode mode,
                                           QWidget* window)
    : QDialog(window), m_options(std::move(analysisOptions)), m_mode(mode), m_seamFactory(directAnalysisSeamFactory()),
      m_remover(MetadataRemovalRun::engineRemover())
{
    // Null items, items without an analysis and those that are not images are left out. The order
    // that remains is also the order of the paths given to the run, which showResults relies on to
    // pair results with items.
    for (const FilelistItemPtr& item : items) {
        const VeltrixDataPtr data = item ? item->veltrixData() : nullptr;
        if (data && data->isImage())
            m_images.append(item);
    }
    setObjectName(QStringLiteral("removalSheet"));
    setWindowTitle(mode == Mode::LocationOnly ? tr("Remove Location Info") : tr("Remove Metadata"));
    setWindowModality(Qt::WindowModal);
    setMinimumWidth(fontMetrics().averageCharWidth() * 60);
    auto* layout = new QVBoxLayout(this);
    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("pages"));
    layout->addWidget(m_pages);

    // Page 1: the choice.
    auto* choose = new QWidget(m_pages);
    auto* chooseLayout = new QVBoxLayout(choose);
    chooseLayout->setContentsMargins(0, 0, 0, 0);
    chooseLayout->addWidget(wrappingLabel(mode == Mode::LocationOnly
                                              ? tr("The position (GPS) is removed from the images.")
                                              : tr("Choose the metadata to remove from the images:"),
                                          choose));
    const auto box = [&](const QString& name, const QString& text) {
        auto* check = new QCheckBox(text, choose);
        check->setObjectName(name);
        // With location only, the boxes are there to be read, not changed: GPS stays the one group
        // chosen.
        check->setEnabled(mode == Mode::ChooseGroups);
        chooseLayout->addWidget(check);
        return check;
    };
    m_exif = box(QStringLiteral("exif"), tr("Exif: camera, capture settings, dates, author"));
    m_gps = box(QStringLiteral("gps"), tr("GPS: the position, in Exif and XMP"));
    m_makernote = box(QStringLiteral("makernote"), tr("Maker notes (kept in camera raw files)"));
    m_iptc = box(QStringLiteral("iptc"), QStringLiteral("IPTC"));
    m_xmp = box(QStringLiteral("xmp"), QStringLiteral("XMP"));
    // Set before the boxes are connected: updateChoosePage uses the count label and the Remove
    // button, which are not created until further down.
    m_gps->setChecked(mode == Mode::LocationOnly);
    for (QCheckBox* check : {m_exif, m_gps, m_makernote, m_iptc, m_xmp})
        connect(check, &QCheckBox::toggled, this, &MetadataRemovalSheet::updateChoosePage);
    m_count = wrappingLabel(QString(), choose);
    m_count->setObjectName(QStringLiteral("count"));
    chooseLayout->addSpacing(6);
    chooseLayout->addWidget(m_count);
    auto* chooseButtons = new QDialogButtonBox(QDialogButtonBox::Cancel, choose);
    m_remove = chooseButtons->addButton(tr("Remove\u2026"), QDialogButtonBox::AcceptRole);
    m_remove->setObjectName(QStringLiteral("remove"));
    m_remove->setDefault(true);
    chooseLayout->addStretch(1);
    chooseLayout->addWidget(chooseButtons);
    connect(chooseButtons, &QDialogButtonBox::accepted, this, &MetadataRemovalSheet::askToRemove);
    connect(chooseButtons, &QDialogButtonBox::rejected, this, &MetadataRemovalSheet::reject);
    m_pages->addWidget(choose);

    // Page 2: progress.
    auto* working = new QWidget(m_pages);
    auto* workingLayout = new QVBoxLayout(working);
    workingLayout->setContentsMargins(0, 0, 0, 0);
    m_progressText = new QLabel(working);
    m_progressText->setObjectName(QStringLiteral("progressText"));
    m_progressText->setTextFormat(Qt::PlainText);
    m_progress = new QProgressBar(working);
    m_progress->setObjectName(QStringLiteral("progress"));
    m_stop = new QPushButton(tr("Stop"), working);
    m_stop->setObjectName(QStringLiteral("stop"));
    workingLayout->addStretch(1);
    workingLayout->addWidget(m_progressText);
    workingLayout->addWidget(m_progress);
    workingLayout->addStretch(1);
    workingLayout->addWidget(m_stop, 0, Qt::AlignRight);
    connect(m_stop, &QPushButton::clicked, this, &MetadataRemovalSheet::reject);
    m_pages->addWidget(working);

    // Page 3: results.
    auto* done = new QWidget(m_pages);
    auto* doneLayout = new QVBoxLayout(done);
    doneLayout->setContentsMargins(0, 0, 0, 0);
    doneLayout->addWidget(
        wrappingLabel(tr("The files were analysed again. Under each file are the parameters it no longer has."), done));
    m_results = new QTreeWidget(done);
    m_results->setObjectName(QStringLiteral("results"));
    m_results->setHeaderLabels({tr("File or parameter"), tr("Result or former value")});
    m_results->setAlternatingRowColors(true);
    m_results->setMinimumHeight(fontMetrics().height() * 14);
    m_results->header()->setSectionResizeMode(0, QHeaderView::Interactive);
    doneLayout->addWidget(m_results);
    auto* doneButtons = new QDialogButtonBox(QDialogButtonBox::Close, done);
    doneButtons->button(QDialogButtonBox::Close)->setObjectName(QStringLiteral("close"));
    doneLayout->addWidget(doneButtons);
    // A Close button has the reject role, so its click arrives as rejected; it is mapped to accept
    // because the removal has run by then.
    connect(doneButtons, &QDialogButtonBox::rejected, this, &MetadataRemovalSheet::accept);
    m_pages->addWidget(done);

    updateChoosePage();
}

MetadataRemovalSheet::~MetadataRemovalSheet() = default;

oEXIV2::_oEXIV2Metadata MetadataRemovalSheet::chosenGroups() const
{
    oEXIV2::_oEXIV2Metadata groups;
    groups.exif = m_exif->isChecked();
    groups.gps = m_gps->isChecked();
    groups.makernote = m_makernote->isChecked();
    groups.iptc = m_iptc->isChecked();
    groups.xmp = m_xmp->isChecked();
    return groups;
}

// Empty before and during a run, so callers never see a partial list. After a stopped run it can
// be shorter than the list of images.
QList<MetadataRemovalResult> MetadataRemovalSheet::results() const
{
    return m_run && m_run->isFinished() ? m_run->results() : QList<MetadataRemovalResult>();
}

void MetadataRemovalSheet::updateChoosePage()
{
    const oEXIV2::_oEXIV2Metadata groups = chosenGroups();
    const bool anyGroup = groups.exif || groups.gps || groups.makernote || groups.iptc || groups.xmp;
    if (m_images.isEmpty())
        m_count->setText(tr("None of the files is an image whose metadata can be removed."));
    else
        m_count->setText(tr("%1 will be rewritten in place.").arg(filesText(m_images.size())));
    // The button's state is also the precondition that askToRemove tests: at least one group and
    // at least one image.
    m_remove->setEnabled(anyGroup && !m_images.isEmpty());
}

// Opens the confirmation without blocking and returns at once; the removal starts from the box's
// signal. The box deletes itself when closed, so nothing may keep a pointer to it.
void MetadataRemovalSheet::askToRemove()
{
    if (!m_remove->isEnabled() || m_run)
        return;
    auto* box = new QMessageBox(QMessageBox::Warning, windowTitle(), tr("Rewrite %1?").arg(filesText(m_images.size())),
                                QMessageBox::NoButton, this);
    box->setObjectName(QStringLiteral("confirmRemoval"));
    box->setInformativeText(
        tr("The chosen metadata is removed from %1 in place. This cannot be undone.").arg(filesText(m_images.size())));
    QPushButton* confirm = box->addButton(tr("Remove"), QMessageBox::DestructiveRole);
    confirm->setObjectName(QStringLiteral("confirm"));
    box->addButton(QMessageBox::Cancel);
    // The Return key cancels unless the user moves to the destructive button on purpose.
    box->setDefaultButton(QMessageBox::Cancel);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    // The confirm button is a custom one without a standard button code, so it is recognised by
    // its pointer. Cancel leaves the sheet on the choice page, with the boxes as they were.
    connect(box, &QMessageBox::buttonClicked, this, [this, confirm](QAbstractButton* clicked) {
        if (clicked == confirm)
            startRemoval();
    });
    box->open();
}

// Tests again for a run and for images, because the confirmation arrives later than the checks in
// askToRemove. The groups are read from the boxes at this moment and handed to the run.
void MetadataRemovalSheet::startRemoval()
{
    if (m_run || m_images.isEmpty())
        return;
    QStringList paths;
    for (const FilelistItemPtr& item : m_images)
        paths.append(item->filename());
    m_run = std::make_unique<MetadataRemovalRun>(paths, chosenGroups(), m_options);
    // The factory, the remover and both connections are in place before start, so the run uses
    // them from its first file and no signal goes unheard.
    m_run->setAnalysisSeamFactory(m_seamFactory);
    m_run->setRemover(m_remover);
    connect(m_run.get(), &MetadataRemovalRun::progress, this, &MetadataRemovalSheet::showProgress);
    connect(m_run.get(), &MetadataRemovalRun::finished, this, &MetadataRemovalSheet::showResults);
    m_progress->setRange(0, static_cast<int>(paths.size()));
    m_pages->setCurrentIndex(1);
    m_run->start();
}

// Cancel, Stop, Escape and the window's close button all end up here. While a run is active the
// sheet stays open: it asks the run to cancel and waits for finished, which brings up the results
// of the files already done. Before a run or after its end, it closes as a dialog normally does.
void MetadataRemovalSheet::reject()
{
    if (m_run && !m_run->isFinished()) {
        m_run->cancel();
        // Besides preventing a second click, the disabled button tells showProgress to leave the
        // stopping message in place.
        m_stop->setEnabled(false);
        m_progressText->setText(tr("Stopping after the current file\u2026"));
        return;
    }
    QDialog::reject();
}

void MetadataRemovalSheet::showProgress(int done, int total, const QString& path)
{
    m_progress->setValue(done);
    // The first number counts files already finished, hence the added one: 2 done of 5 reads "3 of
    // 5". When all are done there is no next file to name, and only the bar moves.
    if (done < total && m_stop->isEnabled())
        m_progressText->setText(
            tr("Rewriting \u201c%1\u201d (%2 of %3)").arg(QFileInfo(path).fileName()).arg(done + 1).arg(total));
}

// Builds one top row per result, with the removed parameters below it, then updates the items. It
// runs once per sheet, so the tree is filled without being cleared first.
void MetadataRemovalSheet::showResults()
{
    QList<FilelistItemPtr> reanalysed;
    const QList<MetadataRemovalResult>& results = m_run->results();
    const QIcon failed = style()->standardIcon(QStyle::SP_MessageBoxWarning);
    for (qsizetype i = 0; i < results.size(); ++i) {
        const MetadataRemovalResult& result = results[i];
        auto* file = new QTreeWidgetItem(m_results, {QFileInfo(result.path).fileName(), result.message});
        file->setToolTip(0, result.path);
        if (!result.succeeded)
            file->setIcon(0, failed);
        for (const RemovedParameter& parameter : result.removed)
            new QTreeWidgetItem(file, {parameter.group + QStringLiteral(" \u203a ") + parameter.name, parameter.value});
        file->setExpanded(true);
        // Result and item are paired by position, and the file name must agree too, so an analysis
        // never lands on an item with another path. A result without a new analysis leaves its
        // item as it was.
        if (result.after && i < m_images.size() && m_images[i]->filename() == result.path) {
            m_images[i]->setVeltrixData(result.after);
            reanalysed.append(m_images[i]);
        }
    }
    // With 5 images and a run stopped after 3 results, 2 are left over and get a closing row of
    // their own; a complete run leaves 0 and adds none.
    const qsizetype skipped = m_images.size() - results.size();
    if (skipped > 0)
        new QTreeWidgetItem(m_results, {tr("Stopped"), tr("%1 not rewritten.").arg(filesText(skipped))});
    m_results->resizeColumnToContents(0);
    m_pages->setCurrentIndex(2);
    // Emitted last and once for all items, when they hold their new data and the results page is
    // showing. Without any new analysis there is no signal.
    if (!reanalysed.isEmpty())
        emit itemsReanalysed(reanalysed);
}
