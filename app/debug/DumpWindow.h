#pragma once

#include <QWidget>

class QPlainTextEdit;
class QPushButton;

// A read-only text window for one engine report: fixed-pitch text in the palette's colours, a
// Copy button for the whole text. It shows "Working…" until setText gives it the report.
//
// Ownership: a top-level window that deletes itself when closed. Threads: main thread.
class DumpWindow : public QWidget {
    Q_OBJECT
public:
    explicit DumpWindow(const QString& title, QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const;
    bool isWaiting() const { return m_waiting; }
    // Puts the whole text on the clipboard as plain text.
    void copyAll();

private:
    QPlainTextEdit* m_view;
    QPushButton* m_copy;
    bool m_waiting = true;
};
