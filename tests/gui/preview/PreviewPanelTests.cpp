/*
 * Runs a real PreviewPanel over fixture files and checks what it ends up showing: a picture, an
 * embedded picture or a text summary. Content may arrive after setItem has returned, so the tests
 * wait for contentKind() to hold a value before they read the image or the text. Keys are sent
 * straight to the panel and its signals are counted. The last test hands the panel to
 * guitest::checkLook, once with a picture and once with a summary.
 */
#include "app/preview/PreviewPanel.h"

#include "tests/gui/GuiPieceSupport.h"

#include <QKeyEvent>
#include <QTemporaryDir>

namespace {

const QString kFixtures = QStringLiteral(VELTRIX_FIXTURES_DIR);
using Kind = PreviewContent::Kind;

// Shows the file in the panel and waits until its content is there.
bool showAndWait(PreviewPanel& panel, const QString& path, bool analysed)
{
    // A null result stands for a file that is listed but not analysed yet, so the panel gets the
    // path alone.
    panel.setItem(path, analysed ? VeltrixData::dataAboutFileWithOptions(path, {}) : nullptr);
    // On a reused panel this wait works only as long as setItem empties the kind before it
    // returns; a kind left over from the previous file would end the wait at once.
    return guitest::waitFor([&] { return panel.contentKind().has_value(); });
}

void press(QWidget& widget, int key)
{
    // sendEvent delivers at once and takes no ownership, so the event can live on the stack and
    // its effects can be checked straight after the call.
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

} // namespace

TEST(ThePreviewPanel, showsTheRightKindOfContentForEachFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString wide = dir.filePath(QStringLiteral("wide.png"));
    // Scaled to kMaxPixels wide, the height is 300 * kMaxPixels / 6000, which is kMaxPixels / 20.
    // The 102 expected below is that value rounded, so the two have to change together.
    QImage big(6000, 300, QImage::Format_RGB32);
    big.fill(Qt::darkCyan);
    ASSERT_TRUE(big.save(wide));

    struct Case {
        QString path;
        bool analysed;
        Kind kind;
        QSize size; // empty: any picture
        QString textPart;
    };
    const Case cases[] = {
        {kFixtures + "/image/camera.jpg", true, Kind::Picture, QSize(240, 320), {}}, // turned upright
        {kFixtures + "/image/camera.jpg", false, Kind::Picture, QSize(240, 320), {}},
        {kFixtures + "/image/photo.heic", true, Kind::Picture, QSize(), {}},
        {kFixtures + "/image/photo.avif", true, Kind::Picture, QSize(), {}},
        {kFixtures + "/media/cover.mp3", true, Kind::EmbeddedPicture, QSize(64, 64), {}},
        {kFixtures + "/media/notes.txt", true, Kind::Summary, QSize(), "Kind: plain text document"},
        {kFixtures + "/media/notes.txt", false, Kind::Summary, QSize(), "Not analysed yet."},
        {kFixtures + "/media/mono.wav", true, Kind::Summary, QSize(), "Container: Wave"},
        {wide, true, Kind::Picture, QSize(PreviewPanel::kMaxPixels, 102), {}},
    };
    // One panel serves all cases, so each also checks that the previous content is gone: notes.txt
    // comes after the cover of cover.mp3 and must leave no image.
    PreviewPanel panel;
    panel.show();
    for (const Case& c : cases) {
        const std::string what = c.path.toStdString() + (c.analysed ? "" : " (not analysed)");
        ASSERT_TRUE(showAndWait(panel, c.path, c.analysed)) << what;
        EXPECT_EQ(panel.contentKind(), c.kind) << what;
        if (c.kind == Kind::Summary) {
            EXPECT_TRUE(panel.shownText().contains(c.textPart)) << what << ": " << panel.shownText().toStdString();
            EXPECT_TRUE(panel.shownImage().isNull()) << what;
        } else {
            EXPECT_FALSE(panel.shownImage().isNull()) << what;
            if (!c.size.isEmpty()) {
                EXPECT_EQ(panel.shownImage().size(), c.size) << what;
            }
        }
    }
}

TEST(ThePreviewPanel, showsOnlyTheLastOfQuicklyChangingFiles)
{
    PreviewPanel panel;
    int shown = 0;
    QObject::connect(&panel, &PreviewPanel::contentReady, [&] { ++shown; });
    panel.setItem(kFixtures + "/image/photo.heic", nullptr);
    panel.setItem(kFixtures + "/image/camera.jpg", nullptr);
    panel.setItem(kFixtures + "/media/notes.txt", nullptr);
    ASSERT_TRUE(guitest::waitFor([&] { return panel.contentKind().has_value(); }));
    // Gives late results of the two replaced pictures a chance to arrive, which would raise the
    // count above 1.
    QApplication::processEvents();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(panel.contentKind(), Kind::Summary);
    EXPECT_EQ(panel.currentPath(), kFixtures + "/media/notes.txt");
}

TEST(ThePreviewPanel, movesTheListWithArrowsAndClosesWithSpace)
{
    PreviewPanel panel;
    int next = 0, previous = 0, closed = 0;
    QObject::connect(&panel, &PreviewPanel::nextRequested, [&] { ++next; });
    QObject::connect(&panel, &PreviewPanel::previousRequested, [&] { ++previous; });
    QObject::connect(&panel, &PreviewPanel::closed, [&] { ++closed; });
    panel.togglePanel();
    EXPECT_TRUE(panel.isVisible());
    press(panel, Qt::Key_Down);
    press(panel, Qt::Key_Right);
    press(panel, Qt::Key_Up);
    // Down and Right both ask for the next file, Up for the previous one.
    EXPECT_EQ(next, 2);
    EXPECT_EQ(previous, 1);
    press(panel, Qt::Key_Space);
    EXPECT_FALSE(panel.isVisible());
    EXPECT_EQ(closed, 1);
    panel.togglePanel();
    EXPECT_TRUE(panel.isVisible());
    // Hiding by the toggle reports closed just as Space did, hence 2.
    panel.togglePanel();
    EXPECT_EQ(closed, 2);
}

TEST(ThePreviewPanel, readsWellInLightAndDarkPalettes)
{
    PreviewPanel panel;
    panel.resize(420, 380);
    ASSERT_TRUE(showAndWait(panel, kFixtures + "/image/camera.jpg", true));
    guitest::checkLook(panel, QStringLiteral("preview-picture"));
    ASSERT_TRUE(showAndWait(panel, kFixtures + "/media/multi.mkv", true));
    guitest::checkLook(panel, QStringLiteral("preview-summary"));
}

int main(int argc, char** argv)
{
    return guitest::runAll(argc, argv);
}
