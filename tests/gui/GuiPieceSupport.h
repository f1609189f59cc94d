#pragma once

// Shared by the test programs of the window's pieces: their main(), a dark palette, and the
// look check that renders a widget in the light and the dark palette.

#include "engines/image/oEXIV2.h"
#include "engines/media/oMediaInfo.h"
#include "tests/pipeline/EventLoop.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPixmap>
#include <QStandardPaths>
#include <QStyleFactory>

#include <ostream>

#include <gtest/gtest.h>

// Readable failure messages for texts and lists of texts.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace guitest {

inline int runAll(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    oEXIV2::setupLibrary(); // as the application does at start-up
    oMediaInfo::setupLibrary();
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

// Runs the event loop until the condition holds. The limit only keeps a broken run from hanging
// the suite; it is far beyond any real wait.
template <typename Condition> bool waitFor(Condition condition, int limitMs = 120000)
{
    return processEventsUntil(condition, limitMs);
}

// What a dark desktop hands the application.
inline QPalette darkPalette()
{
    QPalette p;
    const QColor window(0x2b, 0x2b, 0x2b), base(0x1e, 0x1e, 0x1e), text(0xe8, 0xe8, 0xe8);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, QColor(0x3a, 0x3a, 0x3a));
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::ToolTipBase, base);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, QColor(0x9a, 0x9a, 0x9a));
    p.setColor(QPalette::Highlight, QColor(0x3d, 0x7a, 0xd6));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, QColor(0x6c, 0xb4, 0xff));
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(0x80, 0x80, 0x80));
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x80, 0x80, 0x80));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x80, 0x80, 0x80));
    return p;
}

// Every visible label, button, field and list inside the widget lies within it, and labels and
// buttons get at least the width their text needs.
inline void expectNothingClipped(QWidget& widget, const char* what)
{
    const QRect bounds = widget.rect();
    for (QWidget* child : widget.findChildren<QWidget*>()) {
        if (!child->isVisibleTo(&widget) || child->isWindow())
            continue;
        const QRect inWidget(child->mapTo(&widget, QPoint(0, 0)), child->size());
        EXPECT_TRUE(bounds.contains(inWidget)) << what << ": " << child->metaObject()->className() << " '"
                                               << child->objectName().toStdString() << "' lies outside";
        const bool hasText =
            qobject_cast<QLabel*>(child) || qobject_cast<QAbstractButton*>(child) || qobject_cast<QComboBox*>(child);
        auto* label = qobject_cast<QLabel*>(child);
        if (hasText && !(label && (label->wordWrap() || !label->pixmap().isNull()))) {
            EXPECT_GE(child->width(), child->minimumSizeHint().width())
                << what << ": " << child->metaObject()->className() << " '" << child->objectName().toStdString()
                << "' is clipped";
        }
    }
}

// Renders the widget in the light palette and the dark one; with VELTRIX_SCREENSHOT_DIR set the
// pictures are kept there as <name>-light.png and <name>-dark.png for a look by eye.
inline void checkLook(QWidget& widget, const QString& name)
{
    const QPalette light = QApplication::style()->standardPalette();
    const QByteArray folder = qgetenv("VELTRIX_SCREENSHOT_DIR");
    for (const auto& [palette, variant] : {std::pair{light, "light"}, std::pair{darkPalette(), "dark"}}) {
        QApplication::setPalette(palette);
        widget.show();
        QApplication::processEvents();
        const QImage image = widget.grab().toImage();
        ASSERT_FALSE(image.isNull()) << variant;
        EXPECT_EQ(image.pixelColor(5, 5).lightness() < 128, palette == darkPalette())
            << name.toStdString() << " does not follow the " << variant << " palette";
        expectNothingClipped(widget, variant);
        if (!folder.isEmpty())
            image.save(QDir(QString::fromLocal8Bit(folder)).filePath(name + QLatin1Char('-') + variant + ".png"));
    }
    QApplication::setPalette(light);
}

} // namespace guitest
