#pragma once

// Light and dark palettes for the pieces' screenshots, and the one place that writes them:
// only when VELTRIX_SCREENSHOT_DIR names a folder (they are looked at, never committed).

#include <QApplication>
#include <QDir>
#include <QPalette>
#include <QStyle>
#include <QWidget>

#include <utility>
#include <vector>

inline QPalette darkPalette()
{
    QPalette p;
    p.setColor(QPalette::Window, QColor(0x2b, 0x2b, 0x2b));
    p.setColor(QPalette::WindowText, QColor(0xe6, 0xe6, 0xe6));
    p.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
    p.setColor(QPalette::AlternateBase, QColor(0x33, 0x33, 0x33));
    p.setColor(QPalette::Text, QColor(0xe6, 0xe6, 0xe6));
    p.setColor(QPalette::Button, QColor(0x3a, 0x3a, 0x3a));
    p.setColor(QPalette::ButtonText, QColor(0xe6, 0xe6, 0xe6));
    p.setColor(QPalette::Highlight, QColor(0x3d, 0x7a, 0xd6));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, QColor(0x7a, 0xb4, 0xff));
    p.setColor(QPalette::LinkVisited, QColor(0xc0, 0x9a, 0xff));
    p.setColor(QPalette::ToolTipBase, QColor(0x3a, 0x3a, 0x3a));
    p.setColor(QPalette::ToolTipText, QColor(0xe6, 0xe6, 0xe6));
    p.setColor(QPalette::PlaceholderText, QColor(0x90, 0x90, 0x90));
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x80, 0x80, 0x80));
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(0x80, 0x80, 0x80));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x80, 0x80, 0x80));
    return p;
}

// {"light", the style's own palette}, {"dark", darkPalette()}.
inline std::vector<std::pair<const char*, QPalette>> lightAndDarkPalettes()
{
    return {{"light", QApplication::style()->standardPalette()}, {"dark", darkPalette()}};
}

inline void saveScreenshot(QWidget& widget, const QString& name)
{
    const QString folder = qEnvironmentVariable("VELTRIX_SCREENSHOT_DIR");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    // Pending layout requests first, as the event loop would run them before the next paint.
    QCoreApplication::sendPostedEvents();
    widget.grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

// True when neither the widget nor any child sets colours of its own (a style sheet or a palette
// of its own), so that everything follows the application's palette, light or dark.
inline bool followsTheApplicationPalette(const QWidget& widget)
{
    if (!widget.styleSheet().isEmpty() || widget.testAttribute(Qt::WA_SetPalette))
        return false;
    for (const QWidget* child : widget.findChildren<QWidget*>())
        if (!child->styleSheet().isEmpty() || child->testAttribute(Qt::WA_SetPalette))
            return false;
    return true;
}
