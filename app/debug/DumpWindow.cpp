/*
 * Shows one text read-only in a window of its own, with a placeholder until the text arrives. The
 * view itself holds the text, so copying reads it back from there. setText ends the waiting state
 * and enables the Copy button; a later call replaces the text.
 */
#include "app/debug/DumpWindow.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

DumpWindow::DumpWindow(const QString& title, QWidget* parent)
    : QWidget(parent, Qt::Window), m_view(new QPlainTextEdit(this)), m_copy(new QPushButton(tr("Copy"), this))
{
    // Qt::Window gives a separate window even with a parent; destroying the parent still deletes
    // it.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(title);
    m_view->setReadOnly(true);
    m_view->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_view->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_view->setPlaceholderText(tr("Working…"));
    m_copy->setEnabled(false);
    connect(m_copy, &QPushButton::clicked, this, &DumpWindow::copyAll);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_copy);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_view);
    layout->addLayout(buttons);
    resize(760, 540);
}

void DumpWindow::setText(const QString& text)
{
    m_waiting = false;
    // Set as plain text, so markup in a report, such as XML tags, appears as written.
    m_view->setPlainText(text);
    m_copy->setEnabled(true);
}

QString DumpWindow::text() const
{
    return m_view->toPlainText();
}

void DumpWindow::copyAll()
{
    QApplication::clipboard()->setText(text());
}
