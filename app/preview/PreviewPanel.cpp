/*
 * Decodes the current file on a worker thread and shows the outcome on one of three stacked pages:
 * a message, a picture or a summary. setItem shows the loading message and queues a decode; its
 * result comes back through the application's event loop to present, which fills the page and
 * emits contentReady. A generation number, raised by each setItem and clear, ties a result to the
 * request it belongs to, so a late one cannot replace newer content. The number and the widgets
 * are touched on the main thread only.
 */
#include "app/preview/PreviewPanel.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Indexes into the stack, so the order must match that of the addWidget calls in the constructor.
enum Page { MessagePage, PicturePage, SummaryPage };

} // namespace

PreviewPanel::PreviewPanel(QWidget* parent) : QWidget(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("previewPanel"));
    setWindowTitle(tr("Quick Look"));
    setFocusPolicy(Qt::StrongFocus);
    // With a single thread at most one decode is running; emptying the queue removes the rest.
    m_pool.setMaxThreadCount(1);
    resize(520, 440);

    auto* layout = new QVBoxLayout(this);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("title"));
    m_title->setTextFormat(Qt::PlainText);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setMinimumWidth(1); // long names are elided, never widen the panel
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    layout->addWidget(m_title);

    m_stack = new QStackedWidget(this);
    m_message = new QLabel(m_stack);
    m_message->setObjectName(QStringLiteral("message"));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setForegroundRole(QPalette::PlaceholderText);
    m_stack->addWidget(m_message);

    auto* picturePage = new QWidget(m_stack);
    auto* pictureLayout = new QVBoxLayout(picturePage);
    pictureLayout->setContentsMargins(0, 0, 0, 0);
    m_picture = new QLabel(picturePage);
    m_picture->setObjectName(QStringLiteral("picture"));
    m_picture->setAlignment(Qt::AlignCenter);
    m_picture->setMinimumSize(64, 64);
    // The label takes whatever room the layout gives. Otherwise the size of its pixmap would feed
    // back into the layout and hinder shrinking the panel.
    m_picture->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    m_picture->installEventFilter(this); // the picture is fitted whenever its room changes
    m_caption = new QLabel(picturePage);
    m_caption->setObjectName(QStringLiteral("caption"));
    m_caption->setAlignment(Qt::AlignCenter);
    m_caption->setForegroundRole(QPalette::PlaceholderText);
    pictureLayout->addWidget(m_picture, 1);
    pictureLayout->addWidget(m_caption);
    m_stack->addWidget(picturePage);

    m_summary = new QPlainTextEdit(m_stack);
    m_summary->setObjectName(QStringLiteral("summary"));
    m_summary->setReadOnly(true);
    m_summary->setFocusPolicy(Qt::NoFocus); // keys stay with the panel
    m_stack->addWidget(m_summary);
    layout->addWidget(m_stack, 1);

    clear();
}

PreviewPanel::~PreviewPanel()
{
    // The stop flag is raised before the wait below, which blocks the main thread until a running
    // decode returns.
    if (m_video && m_video->stop)
        m_video->stop->store(true);
    ++m_generation;
    m_pool.clear();
    m_pool.waitForDone();
}

void PreviewPanel::setItem(const FilelistItemPtr& item)
{
    if (!item) {
        clear();
        return;
    }
    setItem(item->filename(), item->veltrixData());
}

void PreviewPanel::setVideoPictureOptions(VideoPicture::Options options)
{
    m_video = std::move(options);
}

void PreviewPanel::setItem(const QString& path, const VeltrixDataPtr& data)
{
    const quint64 generation = ++m_generation;
    m_pool.clear(); // decodes not started yet are for files no longer current
    m_path = path;
    m_kind.reset();
    m_image = QImage();
    updateTitle();
    m_title->setToolTip(path);
    m_message->setText(tr("Loading\u2026"));
    m_stack->setCurrentIndex(MessagePage);

    // The worker only carries this pointer along; it is tested and used on the main thread, where
    // the panel is destroyed. The task has its own copy of the video options, so replacing them
    // affects later items only.
    QPointer<PreviewPanel> self(this);
    m_pool.start([self, generation, path, data, video = m_video] {
        const PreviewContent content = PreviewContent::forFile(path, data, kMaxPixels, video ? &*video : nullptr);
        QMetaObject::invokeMethod(
            qApp,
            [self, generation, content] {
                if (self)
                    self->present(generation, content);
            },
            Qt::QueuedConnection);
    });
}

void PreviewPanel::clear()
{
    // A decode already running cannot be taken out of the queue; the new number makes present drop
    // its result, which would otherwise replace the message set here.
    ++m_generation;
    m_pool.clear();
    m_path.clear();
    m_kind.reset();
    m_image = QImage();
    m_title->clear();
    m_message->setText(tr("No file selected"));
    m_stack->setCurrentIndex(MessagePage);
}

void PreviewPanel::togglePanel()
{
    if (isVisible()) {
        close();
    } else {
        QWidget::show();
        raise();
        activateWindow();
    }
}

QString PreviewPanel::shownText() const
{
    // The text widget keeps an earlier summary while another item loads or a picture shows, so the
    // kind decides whether its text counts.
    return m_kind == PreviewContent::Kind::Summary ? m_summary->toPlainText() : QString();
}

void PreviewPanel::present(quint64 generation, const PreviewContent& content)
{
    // If A was requested as 5 and B as 6, A's result arrives with 5 while the member holds 6, and
    // is dropped without a signal.
    if (generation != m_generation)
        return;
    m_kind = content.kind;
    if (content.kind == PreviewContent::Kind::Summary) {
        m_summary->setPlainText(content.text);
        m_stack->setCurrentIndex(SummaryPage);
    } else {
        m_image = content.image;
        m_caption->setText(
            QStringLiteral("%1 \u00d7 %2%3")
                .arg(m_image.width())
                .arg(m_image.height())
                .arg(content.kind == PreviewContent::Kind::EmbeddedPicture ? tr(", embedded picture") : QString()));
        m_stack->setCurrentIndex(PicturePage);
        updatePicture();
    }
    emit contentReady();
}

// Fits the kept image to the label, always starting from the full image so that repeated resizing
// loses no quality. Smaller pictures are not enlarged.
void PreviewPanel::updatePicture()
{
    if (m_image.isNull())
        return;
    const qreal ratio = devicePixelRatioF();
    // The room is in device pixels: a 400 by 300 label at ratio 2 offers 800 by 600. A 2048 by
    // 1024 image becomes 800 by 400 and, with the ratio set on it, covers 400 by 200 in the label.
    const QSize room = m_picture->size() * ratio;
    QPixmap pixmap = QPixmap::fromImage(m_image);
    if (pixmap.width() > room.width() || pixmap.height() > room.height())
        pixmap = pixmap.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    pixmap.setDevicePixelRatio(ratio);
    m_picture->setPixmap(pixmap);
}

void PreviewPanel::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Escape:
        close();
        return;
    case Qt::Key_Down:
    case Qt::Key_Right:
        emit nextRequested();
        return;
    case Qt::Key_Up:
    case Qt::Key_Left:
        emit previousRequested();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void PreviewPanel::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    emit closed();
}

void PreviewPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    updateTitle();
}

bool PreviewPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_picture && event->type() == QEvent::Resize)
        updatePicture();
    return QWidget::eventFilter(watched, event);
}

// Elides anew from the path instead of the label's text, so a widened panel gets the hidden part
// of the name back.
void PreviewPanel::updateTitle()
{
    const QFontMetrics metrics(m_title->font());
    m_title->setText(metrics.elidedText(QFileInfo(m_path).fileName(), Qt::ElideMiddle, m_title->width()));
}
