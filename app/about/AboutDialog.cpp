/*
 * Builds the About box, the Acknowledgments window and the update command, and reports what an
 * update check found. The windows are heap objects that are shown without waiting and delete
 * themselves when closed, so no nested event loop runs here. The About box's button leads to
 * showAcknowledgments. The update action leads to checkForUpdates, which hands the feed to
 * UpdateChecker and turns its finished signal into a message box.
 */
#include "app/about/AboutDialog.h"

#include "app/about/UpdateChecker.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

// Q_INIT_RESOURCE must be called from the global namespace; the resources sit in a static library.
static void initAboutResources()
{
    // A linker may leave out resource data that nothing in a static library refers to; this
    // reference keeps it in and registers it, so the ":/veltrix" paths resolve.
    Q_INIT_RESOURCE(about);
}

namespace {

// The icon's film frame and lens drawn directly, for systems whose Qt has no SVG support.
QPixmap paintedIcon(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Coordinates below are on a 128 by 128 grid. At size 64 the scale is 0.5, so the 96 by 76
    // body at (10, 18) covers 48 by 38 pixels at (5, 9).
    p.scale(size / 128.0, size / 128.0);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x2e, 0x5a, 0xbf));
    p.drawRoundedRect(QRectF(10, 18, 96, 76), 10, 10);
    p.setBrush(QColor(0x9c, 0xc3, 0xff));
    p.drawRoundedRect(QRectF(30, 26, 56, 40), 4, 4);
    p.setBrush(QColor(0x0f, 0x2a, 0x66));
    for (int y : {24, 40, 56, 72})
        for (int x : {16, 92})
            p.drawRoundedRect(QRectF(x, y, 8, 7), 1.5, 1.5);
    // The handle goes first: its inner end at (88, 92) lies about 17 units from the lens centre
    // (76, 80), inside the radius of 22, so the ellipse covers it.
    p.setPen(QPen(QColor(0x3b, 0x2a, 0x1a), 11, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(88, 92), QPointF(114, 118));
    p.setPen(QPen(QColor(0xe9, 0xa2, 0x3b), 7));
    p.setBrush(QColor(0xf0, 0xf5, 0xff));
    p.drawEllipse(QPointF(76, 80), 22, 22);
    return pixmap;
}

QPixmap applicationPixmap(int size)
{
    initAboutResources();
    for (const QIcon& icon :
         {QIcon::fromTheme(QStringLiteral("veltrix")), QIcon(QStringLiteral(":/veltrix/veltrix.svg"))}) {
        // The pixmap is null when the theme has no such icon or no plugin can draw the SVG; the
        // loop then tries the next source, and the painted copy comes last.
        const QPixmap pixmap = icon.pixmap(size);
        if (!pixmap.isNull())
            return pixmap;
    }
    return paintedIcon(size);
}

} // namespace

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(tr("About Veltrix"));
    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("icon"));
    icon->setPixmap(applicationPixmap(64));

    auto* name = new QLabel(QStringLiteral("Veltrix"), this);
    name->setObjectName(QStringLiteral("name"));
    QFont big = name->font();
    big.setPointSizeF(big.pointSizeF() * 1.6);
    big.setBold(true);
    name->setFont(big);
    auto* version = new QLabel(tr("Version %1").arg(UpdateChecker::currentVersion()), this);
    version->setObjectName(QStringLiteral("version"));
    version->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* about = new QLabel(tr("A desktop inspector for media files: the technical parameters and metadata of "
                                "audio, video and image files."),
                             this);
    about->setWordWrap(true);

    auto* text = new QVBoxLayout;
    text->addWidget(name);
    text->addWidget(version);
    text->addSpacing(8);
    text->addWidget(about);
    text->addStretch();
    auto* top = new QHBoxLayout;
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addSpacing(12);
    top->addLayout(text, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // ActionRole triggers neither accepted nor rejected, so this button leaves the About box open.
    QPushButton* acknowledgments = buttons->addButton(tr("Acknowledgments"), QDialogButtonBox::ActionRole);
    acknowledgments->setObjectName(QStringLiteral("acknowledgments"));
    // The About box may delete itself on close, so the new window takes the box's parent and can
    // outlive the box.
    connect(acknowledgments, &QPushButton::clicked, this, [this] { showAcknowledgments(parentWidget()); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(buttons);
    setMinimumWidth(420);
}

AboutDialog* AboutDialog::showAbout(QWidget* parent)
{
    auto* dialog = new AboutDialog(parent);
    // The returned pointer is good only until the dialog is closed; a caller that keeps it needs a
    // QPointer.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    return dialog;
}

QDialog* AboutDialog::showAcknowledgments(QWidget* parent)
{
    initAboutResources();
    auto* dialog = new QDialog(parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(tr("Acknowledgments"));
    auto* browser = new QTextBrowser(dialog);
    browser->setObjectName(QStringLiteral("acknowledgmentsText"));
    browser->setOpenExternalLinks(true);
    browser->setSource(QUrl(QStringLiteral("qrc:/veltrix/Acknowledgments.html")));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, dialog);
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(browser);
    layout->addWidget(buttons);
    dialog->resize(720, 560);
    dialog->show();
    return dialog;
}

QAction* AboutDialog::createCheckForUpdatesAction(QWidget* parent)
{
    const std::optional<QUrl> feed = UpdateChecker::configuredFeed();
    if (!feed)
        return nullptr;
    auto* action = new QAction(tr("Check for Updates…"), parent);
    action->setObjectName(QStringLiteral("checkUpdates"));
    // The address is copied into the lambda, as feed is gone by the time the action is triggered.
    connect(action, &QAction::triggered, parent, [parent, url = *feed] { checkForUpdates(url, parent); });
    return action;
}

void AboutDialog::checkForUpdates(const QUrl& feed, QWidget* parent)
{
    auto* checker = new UpdateChecker(parent);
    connect(checker, &UpdateChecker::finished, parent, [checker, parent](const UpdateChecker::Result& result) {
        // Deferred, since this runs inside the checker's own signal.
        checker->deleteLater();
        auto* box = new QMessageBox(parent);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowTitle(tr("Check for Updates"));
        box->setIcon(result.outcome == UpdateChecker::Outcome::Failed ? QMessageBox::Warning
                                                                      : QMessageBox::Information);
        box->setText(result.outcome == UpdateChecker::Outcome::Failed
                         ? tr("The check for updates failed: %1").arg(result.message)
                         : result.message);
        if (result.outcome == UpdateChecker::Outcome::NewerAvailable && result.page.isValid()) {
            box->setTextFormat(Qt::RichText);
            // The three-string arg fills the markers in one pass; chained calls would take a "%20"
            // in the encoded address for a marker. Escaping turns an "&" in the address into its
            // HTML entity, which the label reads back as "&".
            box->setText(QStringLiteral("%1<br><a href=\"%2\">%3</a>")
                             .arg(result.message.toHtmlEscaped(),
                                  result.page.toString(QUrl::FullyEncoded).toHtmlEscaped(),
                                  result.page.toDisplayString().toHtmlEscaped()));
            box->setTextInteractionFlags(Qt::TextBrowserInteraction);
        }
        box->open();
    });
    checker->check(feed);
}
