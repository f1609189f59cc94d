#pragma once

#include "pipeline/FilelistItem.h"
#include "pipeline/PreviewContent.h"

#include <QThreadPool>
#include <QWidget>

#include <optional>

class QLabel;
class QPlainTextEdit;
class QStackedWidget;

// The preview panel: a tool window over the main window showing the current file of the list as
// a picture (images, HEIF/AVIF included), its cover or embedded preview (media files, raw
// images), or its summary otherwise.
//
// Use: the window keeps one panel, toggles it with Space (togglePanel or show/close), and calls
// setItem whenever the current file changes while the panel is visible. In the panel, Space and
// Escape close it (closed), Down/Right ask for the next file (nextRequested), Up/Left for the
// previous one (previousRequested): the window moves its list selection and calls setItem.
// contentReady is emitted each time the content of the current item is shown.
//
// Ownership: owns a one-thread pool that decodes; the destructor waits for a decode in flight.
// Threads: main thread; decoding runs on the pool, and a decode whose item is no longer current
// is dropped. Failures: a file that does not decode shows its summary.
class PreviewPanel : public QWidget {
    Q_OBJECT
public:
    // Longest side of a shown picture; larger pictures are scaled down while decoding.
    static constexpr int kMaxPixels = 2048;

    explicit PreviewPanel(QWidget* parent = nullptr);
    ~PreviewPanel() override;

    // How a video without a cover gets its picture; without options it shows its summary. The
    // panel sets the options' stop flag when it goes, so that a decode in flight ends early.
    void setVideoPictureOptions(VideoPicture::Options options);
    void setItem(const FilelistItemPtr& item);
    void setItem(const QString& path, const VeltrixDataPtr& data);
    void clear();

    // Shows the panel when hidden, closes it when shown.
    void togglePanel();

    const QString& currentPath() const { return m_path; }
    // The kind of the content shown; absent while decoding or without a file.
    std::optional<PreviewContent::Kind> contentKind() const { return m_kind; }
    QImage shownImage() const { return m_image; }
    QString shownText() const;

signals:
    void nextRequested();
    void previousRequested();
    void closed();
    void contentReady();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void present(quint64 generation, const PreviewContent& content);
    void updatePicture();
    void updateTitle();

    std::optional<VideoPicture::Options> m_video;
    QThreadPool m_pool;
    quint64 m_generation = 0;
    QString m_path;
    std::optional<PreviewContent::Kind> m_kind;
    QImage m_image;

    QLabel* m_title = nullptr;
    QStackedWidget* m_stack = nullptr;
    QLabel* m_picture = nullptr;
    QLabel* m_caption = nullptr;
    QPlainTextEdit* m_summary = nullptr;
    QLabel* m_message = nullptr;
};
