/*
 * Lets the user pick an export format, asks for a path in a save panel and writes the comparison
 * there. The choice in the format popup sets the panel's name filter and suffix; once a path is
 * chosen, the delegate's content goes through ComparisonExport into the file. The popup's current
 * entry is the only store of the chosen format and is read again at writing time. A successful
 * write closes the window, a failed one leaves it open for another try.
 */
#include "app/comparison/ComparisonExportWinController.h"

#include "app/comparison/ComparisonController.h"
#include "core/Log.h"
#include "export/ComparisonExport.h"
#include "pipeline/Settings.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>

ComparisonExportWinController::ComparisonExportWinController(ComparisonController* exportDelegate, Settings* settings,
                                                             QWidget* parent)
    : QDialog(parent), m_exportDelegate(exportDelegate), m_settings(settings), m_formatPopup(new QComboBox(this))
{
    setWindowTitle(tr("Export Comparison"));
    setAttribute(Qt::WA_DeleteOnClose);
    for (const Format& format : exportFormats())
        m_formatPopup->addItem(format.name, format.id);
    // Settings are optional. A stored id that matches no entry leaves the first one, CSV, chosen.
    if (m_settings)
        setSelectedFormat(m_settings->get(SettingKeys::lastComparisonExportFormat));

    auto* form = new QFormLayout;
    form->addRow(tr("Format:"), m_formatPopup);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(tr("Export…"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &ComparisonExportWinController::doExport);
    connect(buttons, &QDialogButtonBox::rejected, this, &ComparisonExportWinController::cancelExport);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

ComparisonExportWinController::~ComparisonExportWinController() = default;

QList<ComparisonExportWinController::Format> ComparisonExportWinController::exportFormats()
{
    return {{QStringLiteral("csv"), QStringLiteral("CSV")}, {QStringLiteral("html"), QStringLiteral("HTML")}};
}

QString ComparisonExportWinController::selectedFormat() const
{
    return m_formatPopup->currentData().toString();
}

void ComparisonExportWinController::setSelectedFormat(const QString& id)
{
    // findData returns -1 for an id that is not offered; the current choice then stays.
    const int index = m_formatPopup->findData(id);
    if (index >= 0)
        m_formatPopup->setCurrentIndex(index);
}

void ComparisonExportWinController::doExport()
{
    const QString format = selectedFormat();
    // Stored before the panel opens, so the choice is remembered even when the user cancels the
    // panel.
    if (m_settings)
        m_settings->set(SettingKeys::lastComparisonExportFormat, format);
    const bool html = format == QLatin1String("html");
    auto* panel = new QFileDialog(this, tr("Export Comparison"));
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setAcceptMode(QFileDialog::AcceptSave);
    panel->setFileMode(QFileDialog::AnyFile);
    panel->setNameFilter(html ? tr("HTML (*.html)") : tr("CSV (*.csv)"));
    panel->setDefaultSuffix(html ? QStringLiteral("html") : QStringLiteral("csv"));
    panel->selectFile(html ? QStringLiteral("Veltrix Comparison.html") : QStringLiteral("Veltrix Comparison.csv"));
    // writeTo reads the format popup again. The panel is window-modal and blocks this dialog
    // meanwhile, so the format still matches the suffix set above.
    connect(panel, &QFileDialog::fileSelected, this, [this](const QString& path) {
        if (writeTo(path)) {
            cancelExport();
            return;
        }
        auto* box =
            new QMessageBox(QMessageBox::Warning, tr("Export Comparison"),
                            tr("The comparison could not be written to “%1”.").arg(path), QMessageBox::Ok, this);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    });
    m_savePanel = panel;
    panel->open();
}

bool ComparisonExportWinController::writeTo(const QString& path)
{
    bool ok = false;
    if (m_exportDelegate) {
        const QByteArray bytes = ComparisonExport::exportDataForFormat(selectedFormat(), m_exportDelegate->content(),
                                                                       m_exportDelegate->contentDescription());
        // Written beside the target and renamed over it: a failed write never truncates an old file.
        QSaveFile file(path);
        // The order of the chain matters: commit is reached only after the whole byte array was
        // accepted. After a short write, say 100 of 300 bytes, the file is destroyed uncommitted
        // and its temporary data is dropped.
        ok = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
    }
    if (!ok)
        VLOG("Error while writing");
    // Sent on success and failure alike, also when there is no delegate, and before doExport's
    // handler closes the window or shows the warning.
    emit exportFinished(ok, path);
    return ok;
}

// Also the way out after a successful export. Closing deletes the window because of
// WA_DeleteOnClose, so callers must not rely on it afterwards.
void ComparisonExportWinController::cancelExport()
{
    close();
}
