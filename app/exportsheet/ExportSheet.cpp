/*
 * Asks how to export a list of analysed files and hands the work to a VeltrixExporter. The
 * controls start from the stored settings; startExport stores them again, sets up the exporter and
 * hides the sheet while a destination is chosen. The outcome arrives in finish, which closes the
 * sheet at once or first shows a message about unwritten files. The chosen destination passes
 * through RecordingChooser into m_destination, where that message finds it.
 */
#include "app/exportsheet/ExportSheet.h"

#include "app/exportsheet/PanelDestinationChooser.h"
#include "pipeline/Settings.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Passes the question on and keeps the answer, so the message about an unwritten file can name it.
// A panel lives on the window and may answer after the sheet is gone; then nobody is told.
class RecordingChooser : public ExportDestinationChooser {
public:
    // The target and the slot are held by reference and must live as long as this object; owner
    // guards the answers that come later.
    RecordingChooser(ExportDestinationChooser& target, std::optional<QString>& answerSlot, QObject* owner)
        : m_target(target), m_answerSlot(answerSlot), m_owner(owner)
    {
    }
    void chooseFile(const QString& proposedName, const QString& extension, Answer answer) override
    {
        m_target.chooseFile(proposedName, extension, record(std::move(answer)));
    }
    void chooseFolder(Answer answer) override { m_target.chooseFolder(record(std::move(answer))); }

private:
    Answer record(Answer answer)
    {
        // The function carries its own copy of owner because the sheet owns both this object and
        // the slot. Once the sheet is gone neither may be touched, not even to read m_owner.
        return [this, owner = m_owner, answer = std::move(answer)](std::optional<QString> chosen) {
            if (!owner)
                return;
            // Copied before the value is moved on, and set before answer runs, since answer may
            // lead to the message that reads it. An empty answer clears the slot.
            m_answerSlot = chosen;
            answer(std::move(chosen));
        };
    }
    ExportDestinationChooser& m_target;
    std::optional<QString>& m_answerSlot;
    QPointer<QObject> m_owner;
};

} // namespace

ExportSheet::ExportSheet(Settings& settings, ExportEntryList entries, QWidget* window)
    : QDialog(window), m_settings(settings), m_entries(std::move(entries))
{
    setObjectName(QStringLiteral("exportSheet"));
    setWindowTitle(tr("Export"));
    setWindowModality(Qt::WindowModal);

    auto* layout = new QVBoxLayout(this);
    // A single entry is named by its file name without the folder; any other count, zero included,
    // uses the counted text.
    auto* heading = new QLabel(
        m_entries.size() == 1
            ? tr("Export the analysis of \u201c%1\u201d").arg(QFileInfo(m_entries.first().filename).fileName())
            : tr("Export the analysis of %n files", nullptr, int(m_entries.size())),
        this);
    heading->setObjectName(QStringLiteral("heading"));
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    layout->addWidget(heading);

    auto* form = new QFormLayout;
    m_format = new QComboBox(this);
    m_format->setObjectName(QStringLiteral("format"));
    // The readable name is shown while the id travels as item data, so chosenFormat and the
    // settings do not depend on the language.
    for (const QString& format : formats())
        m_format->addItem(formatName(format), format);
    form->addRow(tr("Format:"), m_format);

    m_compound = new QRadioButton(tr("One file for all results"), this);
    m_compound->setObjectName(QStringLiteral("compound"));
    m_separate = new QRadioButton(tr("One file per result"), this);
    m_separate->setObjectName(QStringLiteral("separate"));
    auto* type = new QButtonGroup(this);
    type->addButton(m_compound);
    type->addButton(m_separate);
    auto* typeBox = new QVBoxLayout;
    typeBox->addWidget(m_compound);
    typeBox->addWidget(m_separate);
    form->addRow(tr("Files:"), typeBox);

    m_withoutPrivate = new QCheckBox(tr("Leave out private file information"), this);
    m_withoutPrivate->setObjectName(QStringLiteral("withoutPrivate"));
    m_withoutPrivate->setToolTip(tr("The file's location, dates, comments, tags and origin are not written."));
    form->addRow(QString(), m_withoutPrivate);
    layout->addLayout(form);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    m_export = buttons->addButton(QStringLiteral("Export\u2026"), QDialogButtonBox::AcceptRole);
    m_export->setObjectName(QStringLiteral("export"));
    m_export->setDefault(true);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &ExportSheet::startExport);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // A stored format that is not offered gives -1, which max turns into 0, the text format.
    const int formatIndex = m_format->findData(m_settings.get(SettingKeys::lastExportFormat));
    m_format->setCurrentIndex(std::max(0, formatIndex));
    (m_settings.get(SettingKeys::lastExportType) == 0 ? m_separate : m_compound)->setChecked(true);
    m_withoutPrivate->setChecked(m_settings.get(SettingKeys::lastExportWithoutFilePrivate));
    // With a single entry the choice is disabled, but the button checked from the settings stays
    // checked and is still passed to the exporter.
    m_compound->setEnabled(m_entries.size() != 1);
    m_separate->setEnabled(m_entries.size() != 1);
    m_export->setEnabled(!m_entries.isEmpty());
}

ExportSheet::~ExportSheet() = default;

// The chooser is borrowed and must outlive the export. Set it before startExport, which binds the
// recorder to it; null means the panels.
void ExportSheet::setDestinationChooser(ExportDestinationChooser* chooser)
{
    m_injectedChooser = chooser;
}

QString ExportSheet::chosenFormat() const
{
    return m_format->currentData().toString();
}

bool ExportSheet::chosenCompound() const
{
    return m_compound->isChecked();
}

bool ExportSheet::chosenWithoutFilePrivate() const
{
    return m_withoutPrivate->isChecked();
}

QStringList ExportSheet::formats()
{
    return {QStringLiteral("txt"), QStringLiteral("html"), QStringLiteral("csv"),
            QStringLiteral("xml"), QStringLiteral("json"), QStringLiteral("plist")};
}

// Turns txt into a word, leaves plist in lower case and puts the rest in capitals, so json reads
// JSON.
QString ExportSheet::formatName(const QString& format)
{
    if (format == QLatin1String("txt"))
        return tr("Text");
    if (format == QLatin1String("plist"))
        return format;
    return format.toUpper();
}

void ExportSheet::startExport()
{
    // m_exporter is not reset after an export, so a sheet starts at most one and a repeated call
    // does nothing.
    if (m_exporter || m_entries.isEmpty())
        return;
    m_settings.set(SettingKeys::lastExportFormat, chosenFormat());
    // A single entry offers no choice of type, so the stored one is left alone.
    if (m_entries.size() != 1)
        m_settings.set(SettingKeys::lastExportType, chosenCompound() ? 1 : 0);
    m_settings.set(SettingKeys::lastExportWithoutFilePrivate, chosenWithoutFilePrivate());

    // The panels get the parent window, because the sheet itself is hidden while they are open.
    if (!m_injectedChooser && !m_panels)
        m_panels = std::make_unique<PanelDestinationChooser>(parentWidget());
    // The order matters: the recorder needs the chooser and m_destination, and the exporter is
    // then given the recorder in place of the real chooser.
    m_recorder =
        std::make_unique<RecordingChooser>(m_injectedChooser ? *m_injectedChooser : *m_panels, m_destination, this);
    m_exporter = std::make_unique<VeltrixExporter>(*m_recorder);
    m_exporter->setArrayWithData(m_entries);
    m_exporter->setFormat(chosenFormat());
    m_exporter->setCompound(chosenCompound());
    m_exporter->setSkipFilePrivate(chosenWithoutFilePrivate());
    hide(); // the panel takes the sheet's place on the window
    // The handler may be called after the sheet is gone, hence the QPointer. A false return from
    // the exporter goes through the same finish, as ExportNotWritten.
    QPointer<ExportSheet> self(this);
    if (!m_exporter->doExportWithCompletionHandler([self](int code) {
            if (self)
                self->finish(code);
        }))
        finish(VeltrixExporter::ExportNotWritten);
}

// For unwritten files done is put off until the message is dismissed, while exportFinished is sent
// at once in either case. A code that is neither a failure nor ExportFinished closes the sheet as
// Rejected.
void ExportSheet::finish(int code)
{
    if (code == VeltrixExporter::ExportNotWritten || code == VeltrixExporter::ExportPartlyWritten)
        showNotWrittenMessage(code);
    else
        done(code == VeltrixExporter::ExportFinished ? Accepted : Rejected);
    emit exportFinished(code);
}

void ExportSheet::showNotWrittenMessage(int code)
{
    const bool partly = code == VeltrixExporter::ExportPartlyWritten;
    // Only a partly written export lists its failures. For ExportNotWritten the list stays empty
    // and the message relies on m_destination.
    const QList<VeltrixExporter::Failure> failures =
        partly ? m_exporter->failures() : QList<VeltrixExporter::Failure>();
    // Parented to the window instead of the sheet, which is hidden by now.
    auto* box = new QMessageBox(
        QMessageBox::Warning, tr("Export"),
        partly ? tr("%n export file(s) could not be written.", nullptr, static_cast<int>(failures.size()))
               : tr("The export file could not be written."),
        QMessageBox::Ok, parentWidget());
    box->setObjectName(QStringLiteral("exportNotWritten"));
    if (partly) {
        // The others were written; these were removed again, so no half-written file is left.
        QStringList lines;
        // File and reason are filled in by one arg call, so a "%2" in a file name stays as it is.
        for (const VeltrixExporter::Failure& failure : failures)
            lines.append(QStringLiteral("\u201c%1\u201d: %2").arg(failure.file, failure.reason));
        box->setInformativeText(
            tr("Check that the folder is writable and that the disk has room, then export these again."));
        box->setDetailedText(lines.join(QLatin1Char('\n')));
    } else {
        // Without a recorded destination there is no file to name, so the message speaks of the
        // content instead.
        box->setInformativeText(m_destination
                                    ? tr("Veltrix could not write \u201c%1\u201d. Check that the folder exists and "
                                         "is writable and that the disk has room, then export again.")
                                          .arg(*m_destination)
                                    : tr("The content of the export could not be produced."));
    }
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    // Closes the hidden sheet only when the message is dismissed, with the export code as the
    // dialog's result. With this as the context, the call is dropped if the sheet has gone before.
    connect(box, &QMessageBox::finished, this, [this, code] { done(code); });
    box->open();
}
