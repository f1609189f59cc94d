/*
 * Lets the user open files with a listed application or a typed command line. The constructor
 * fills the list from the applications it is given and ties every change of selection or text to
 * updateOpenButton(). accept() then makes the choice, asks the catalog to launch it, and closes
 * the dialog only if that succeeded. Both methods apply the same rule for what counts as a choice,
 * so they must be changed together.
 */
#include "app/openwith/ApplicationChooserDialog.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Holds the application id on each list row. The placeholder row has none, and an empty id is how
// the other methods recognise that no application is selected.
constexpr int kApplicationIdRole = Qt::UserRole;

QIcon iconOf(const OpenWithApplication& app)
{
    if (app.iconName.isEmpty())
        return QIcon::fromTheme(QStringLiteral("application-x-executable"));
    if (QFileInfo(app.iconName).isAbsolute())
        return QIcon(app.iconName);
    // The generic program icon stands in when the theme lacks the named one; the absolute path
    // above gets no such fallback.
    return QIcon::fromTheme(app.iconName, QIcon::fromTheme(QStringLiteral("application-x-executable")));
}

} // namespace

ApplicationChooserDialog::ApplicationChooserDialog(std::shared_ptr<ApplicationCatalog> catalog, QStringList paths,
                                                   const QList<OpenWithApplication>& applications, QWidget* parent)
    : QDialog(parent), m_catalog(std::move(catalog)), m_paths(std::move(paths)), m_list(new QListWidget(this)),
      m_command(new QLineEdit(this))
{
    setObjectName(QStringLiteral("applicationChooser"));
    setWindowTitle(tr("Open With"));
    const QString what = m_paths.size() == 1 ? tr("“%1”").arg(QFileInfo(m_paths.first()).fileName())
                                             : tr("%n file(s)", nullptr, static_cast<int>(m_paths.size()));
    auto* intro = new QLabel(tr("Choose an application to open %1:").arg(what), this);
    intro->setWordWrap(true);

    m_list->setObjectName(QStringLiteral("applications"));
    m_list->setAccessibleName(tr("Applications"));
    m_list->setIconSize(QSize(24, 24));
    for (const OpenWithApplication& app : applications) {
        // Without a display name the last part of the path is shown, for example "vlc" for
        // "/usr/bin/vlc".
        const QString name = app.displayName.isEmpty() ? QFileInfo(app.path).fileName() : app.displayName;
        auto* item = new QListWidgetItem(iconOf(app), name, m_list);
        item->setData(kApplicationIdRole, app.id);
        item->setToolTip(app.path);
    }
    if (m_list->count() == 0) {
        auto* none = new QListWidgetItem(tr("No application is registered for this type"), m_list);
        // No flags means the row can't be selected or enabled, so it serves purely as a notice.
        none->setFlags(Qt::NoItemFlags);
    } else {
        // Preselecting the first application lets the user confirm straight away.
        m_list->setCurrentRow(0);
    }

    m_command->setObjectName(QStringLiteral("command"));
    m_command->setPlaceholderText(tr("for example: vlc --fullscreen"));
    m_command->setClearButtonEnabled(true);
    auto* commandForm = new QFormLayout;
    commandForm->addRow(tr("Or run a &command:"), m_command);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Open | QDialogButtonBox::Cancel, this);
    m_open = buttons->button(QDialogButtonBox::Open);
    connect(buttons, &QDialogButtonBox::accepted, this, &ApplicationChooserDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &ApplicationChooserDialog::reject);
    // A double click goes through accept() too, so a typed command still takes precedence over the
    // row that was clicked.
    connect(m_list, &QListWidget::itemDoubleClicked, this, &ApplicationChooserDialog::accept);
    connect(m_list, &QListWidget::currentRowChanged, this, &ApplicationChooserDialog::updateOpenButton);
    connect(m_command, &QLineEdit::textChanged, this, &ApplicationChooserDialog::updateOpenButton);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addWidget(m_list, 1);
    layout->addLayout(commandForm);
    layout->addWidget(buttons);
    resize(420, 440);
    // The first row was made current before the signals were connected, so the button's initial
    // state has to be set here.
    updateOpenButton();
}

void ApplicationChooserDialog::updateOpenButton()
{
    const QListWidgetItem* item = m_list->currentItem();
    const bool hasApplication = item && !item->data(kApplicationIdRole).toString().isEmpty();
    // Spaces alone don't count as a command, because the text is trimmed here just as in accept().
    m_open->setEnabled(!m_command->text().trimmed().isEmpty() || hasApplication);
}

void ApplicationChooserDialog::accept()
{
    const QString command = m_command->text().trimmed();
    const QListWidgetItem* item = m_list->currentItem();
    QString name;
    bool launched = false;
    if (!command.isEmpty()) {
        name = command;
        launched = m_catalog->launchCommand(command, m_paths);
    } else if (item && !item->data(kApplicationIdRole).toString().isEmpty()) {
        name = item->text();
        launched = m_catalog->launch(item->data(kApplicationIdRole).toString(), m_paths);
    } else {
        // Neither a command nor an application: the dialog stays open and nothing is launched.
        return;
    }
    if (!launched) {
        auto* message = new QMessageBox(QMessageBox::Warning, windowTitle(),
                                        tr("The file could not be opened with %1.").arg(name), QMessageBox::Ok, this);
        message->setObjectName(QStringLiteral("openWithFailed"));
        message->setAttribute(Qt::WA_DeleteOnClose);
        // open() returns at once, so accept() ends while the message is still showing. The dialog
        // keeps its selection and text for another attempt.
        message->open();
        return;
    }
    // The base class closes the dialog with the Accepted result; this override replaces it, so it
    // must be called explicitly.
    QDialog::accept();
}
