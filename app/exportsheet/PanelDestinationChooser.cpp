/*
 * Builds the two file dialogs that ask where an export goes, one for a single file and one for a
 * folder. Each method configures its own dialog and hands it to openPanel, which shows it without
 * blocking and later passes the chosen path, or nothing, to the answer callback.
 */
#include "app/exportsheet/PanelDestinationChooser.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>

namespace {

QString startFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return documents.isEmpty() ? QDir::homePath() : documents;
}

void openPanel(QFileDialog* panel, ExportDestinationChooser::Answer answer)
{
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setWindowModality(Qt::WindowModal);
    QObject::connect(panel, &QFileDialog::finished, panel, [panel, answer = std::move(answer)](int result) {
        const QStringList chosen = panel->selectedFiles();
        // Both tests are needed: a cancelled panel can still report a selection, and first()
        // requires a list that isn't empty.
        if (result == QDialog::Accepted && !chosen.isEmpty())
            answer(chosen.first());
        else
            answer(std::nullopt);
    });
    panel->open();
}

} // namespace

void PanelDestinationChooser::chooseFile(const QString& proposedName, const QString& extension, Answer answer)
{
    auto* panel = new QFileDialog(m_window, QCoreApplication::translate("ExportSheet", "Export"), startFolder());
    panel->setAcceptMode(QFileDialog::AcceptSave);
    panel->setFileMode(QFileDialog::AnyFile);
    panel->setNameFilter(QStringLiteral("%1 (*.%2)").arg(extension.toUpper(), extension));
    panel->setDefaultSuffix(extension);
    // The proposed name comes without its extension: "report" with "csv" preselects "report.csv"
    // under the filter "CSV (*.csv)".
    panel->selectFile(proposedName + QLatin1Char('.') + extension);
    openPanel(panel, std::move(answer));
}

void PanelDestinationChooser::chooseFolder(Answer answer)
{
    auto* panel = new QFileDialog(
        m_window, QCoreApplication::translate("PanelDestinationChooser", "Select folder to save the files"),
        startFolder());
    panel->setAcceptMode(QFileDialog::AcceptOpen);
    panel->setFileMode(QFileDialog::Directory);
    panel->setOption(QFileDialog::ShowDirsOnly);
    panel->setLabelText(QFileDialog::Accept, QCoreApplication::translate("PanelDestinationChooser", "Select"));
    openPanel(panel, std::move(answer));
}
