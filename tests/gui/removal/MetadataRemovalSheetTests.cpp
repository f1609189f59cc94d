/*
 * Runs the removal sheet over copies of a real photo and checks both its widgets and the files on
 * disk. The fixture copies the photo into a temporary directory, analyses the copies and passes
 * the items to the sheet. One test goes from the preselected group through the button, the
 * confirmation and the results page to the itemsReanalysed signal, another cancels at the
 * confirmation, and the last holds a run halfway with a remover of its own. Widgets are looked up
 * by object name, so renaming one in the sheet breaks the tests.
 */
#include "app/removal/MetadataRemovalSheet.h"

#include "tests/gui/GuiPieceSupport.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QTreeWidget>

#include <atomic>

namespace {

const QString kFixtures = QStringLiteral(VELTRIX_FIXTURES_DIR);

// A file that cannot be opened gives an empty array, like an empty file, so comparing two results
// needs a file that stays readable.
QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The analysis is finished before the item is returned, so the sheet never meets an item without a
// result here.
FilelistItemPtr analysedItem(const QString& path)
{
    const FilelistItemPtr item = FilelistItem::itemWithFilenameAndPrefixedPath(path, QFileInfo(path).fileName());
    item->setVeltrixData(VeltrixData::dataAboutFileWithOptions(path, {}));
    item->setIsDone(true);
    return item;
}

// Takes the first column of the direct children, which in the results tree are the parameters a
// file lost.
QStringList childTexts(const QTreeWidgetItem* file)
{
    QStringList texts;
    for (int i = 0; i < file->childCount(); ++i)
        texts.append(file->child(i)->text(0));
    return texts;
}

// Two copies of the camera JPEG (the second marked read-only) and a text file, analysed.
class TheRemovalSheet : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, which matters because the
        // tests index items without checking the list.
        ASSERT_TRUE(dir.isValid());
        for (const QString& name : {QStringLiteral("a.jpg"), QStringLiteral("b.jpg")})
            ASSERT_TRUE(QFile::copy(kFixtures + QStringLiteral("/image/camera.jpg"), dir.filePath(name)));
        // The owner may still read the copy but not write it, so it can be analysed and compared
        // byte by byte while rewriting is refused.
        ASSERT_TRUE(QFile::setPermissions(dir.filePath(QStringLiteral("b.jpg")), QFileDevice::ReadOwner));
        // The text file is listed from the fixtures folder itself. The first test expects the
        // sheet to leave it out of both the count and the results.
        items = {analysedItem(dir.filePath(QStringLiteral("a.jpg"))),
                 analysedItem(dir.filePath(QStringLiteral("b.jpg"))),
                 analysedItem(kFixtures + QStringLiteral("/media/notes.txt"))};
        // Without a position at the start, the later checks that it is gone would pass for no
        // reason.
        ASSERT_TRUE(items[0]->veltrixData()->mapLocation());
        window.resize(800, 600);
        window.show();
    }

    // Presses "Remove…" and answers the confirmation; returns its text.
    QString removeAndConfirm(MetadataRemovalSheet& sheet, bool confirm)
    {
        // The box is looked up right after the click, so the click has to return with the box
        // still open; a confirmation that blocked in its own event loop would hang here.
        sheet.findChild<QPushButton*>(QStringLiteral("remove"))->click();
        auto* box = sheet.findChild<QMessageBox*>(QStringLiteral("confirmRemoval"));
        // ASSERT_NE cannot be used in a function that returns a value, so the check is followed by
        // a return of its own.
        EXPECT_NE(box, nullptr);
        if (!box)
            return {};
        const QString text = box->text() + QLatin1Char(' ') + box->informativeText();
        if (confirm)
            box->findChild<QPushButton*>(QStringLiteral("confirm"))->click();
        else
            box->button(QMessageBox::Cancel)->click();
        return text;
    }

    QTemporaryDir dir;
    // Parent of the sheets, which are locals of the test bodies and so are destroyed before it.
    QWidget window;
    QList<FilelistItemPtr> items;
};

} // namespace

TEST_F(TheRemovalSheet, removesTheLocationAndListsWhatEachFileLost)
{
    MetadataRemovalSheet sheet(items, {}, MetadataRemovalSheet::Mode::LocationOnly, &window);
    QList<FilelistItemPtr> reanalysed;
    QObject::connect(&sheet, &MetadataRemovalSheet::itemsReanalysed,
                     [&](const QList<FilelistItemPtr>& changed) { reanalysed = changed; });
    sheet.open();
    // In this mode the location is ticked beforehand and the exif box is locked.
    EXPECT_TRUE(sheet.findChild<QCheckBox*>(QStringLiteral("gps"))->isChecked());
    EXPECT_FALSE(sheet.findChild<QCheckBox*>(QStringLiteral("exif"))->isEnabled());
    // b.jpg is counted although it is read-only: the refusal comes during the run, not before it.
    // The third item, notes.txt, is not counted.
    EXPECT_EQ(sheet.findChild<QLabel*>(QStringLiteral("count"))->text(),
              QStringLiteral("2 files will be rewritten in place."));
    const QByteArray readOnlyBefore = contentOf(dir.filePath(QStringLiteral("b.jpg")));

    EXPECT_TRUE(removeAndConfirm(sheet, true).contains(QStringLiteral("2 files")));
    auto* pages = sheet.findChild<QStackedWidget*>(QStringLiteral("pages"));
    // The run may go on after the box has been answered, so the results are read only once their
    // page, index 2, has come up.
    ASSERT_TRUE(guitest::waitFor([&] { return pages->currentIndex() == 2; }));

    auto* results = sheet.findChild<QTreeWidget*>(QStringLiteral("results"));
    ASSERT_EQ(results->topLevelItemCount(), 2);
    const QTreeWidgetItem* rewritten = results->topLevelItem(0);
    EXPECT_EQ(rewritten->text(0), QStringLiteral("a.jpg"));
    const QStringList lost = childTexts(rewritten);
    // The position is stored twice in this photo, in GPS and in XMP, and both have to go while the
    // manufacturer stays.
    EXPECT_TRUE(lost.contains(QStringLiteral("GPS \u203a GPS Latitude"))) << lost.join(", ").toStdString();
    EXPECT_TRUE(lost.contains(QStringLiteral("XMP \u203a GPS Longitude"))) << lost.join(", ").toStdString();
    EXPECT_FALSE(lost.contains(QStringLiteral("Image \u203a Manufacturer")));
    EXPECT_TRUE(rewritten->text(1).contains(QStringLiteral("parameters removed")));

    const QTreeWidgetItem* refused = results->topLevelItem(1);
    EXPECT_EQ(refused->text(0), QStringLiteral("b.jpg"));
    EXPECT_TRUE(refused->text(1).contains(QStringLiteral("read-only")));
    EXPECT_EQ(refused->childCount(), 0);
    EXPECT_FALSE(refused->icon(0).isNull());
    EXPECT_EQ(contentOf(dir.filePath(QStringLiteral("b.jpg"))), readOnlyBefore);

    // The list's item carries the fresh analysis, and the file itself has no position any more.
    ASSERT_EQ(reanalysed, QList<FilelistItemPtr>{items[0]});
    EXPECT_FALSE(items[0]->veltrixData()->mapLocation());
    // Analysed again from the disk, so this check does not rest on what the sheet stored in the
    // item.
    const auto fresh = VeltrixData::dataAboutFileWithOptions(dir.filePath(QStringLiteral("a.jpg")), {});
    ASSERT_TRUE(fresh);
    EXPECT_FALSE(fresh->mapLocation());
    EXPECT_TRUE(items[1]->veltrixData()->mapLocation()) << "the refused file keeps its result";
}

TEST_F(TheRemovalSheet, rewritesNothingUntilAGroupIsChosenAndConfirmed)
{
    const QByteArray before = contentOf(dir.filePath(QStringLiteral("a.jpg")));
    MetadataRemovalSheet sheet(items, {}, MetadataRemovalSheet::Mode::ChooseGroups, &window);
    sheet.open();
    auto* remove = sheet.findChild<QPushButton*>(QStringLiteral("remove"));
    // No group is ticked at first in this mode, and without one there is nothing to remove.
    EXPECT_FALSE(remove->isEnabled());
    sheet.findChild<QCheckBox*>(QStringLiteral("xmp"))->click();
    EXPECT_TRUE(remove->isEnabled());
    EXPECT_TRUE(sheet.chosenGroups().xmp);
    EXPECT_FALSE(sheet.chosenGroups().gps);

    removeAndConfirm(sheet, false);
    // Handles whatever the cancel has queued, so a page change or a result that came late would be
    // seen below.
    QApplication::processEvents();
    EXPECT_EQ(sheet.findChild<QStackedWidget*>(QStringLiteral("pages"))->currentIndex(), 0);
    EXPECT_EQ(contentOf(dir.filePath(QStringLiteral("a.jpg"))), before);
    EXPECT_TRUE(sheet.results().isEmpty());
}

TEST_F(TheRemovalSheet, readsWellInLightAndDarkPalettes)
{
    MetadataRemovalSheet sheet(items, {}, MetadataRemovalSheet::Mode::ChooseGroups, &window);
    sheet.findChild<QCheckBox*>(QStringLiteral("gps"))->setChecked(true);
    sheet.adjustSize();
    guitest::checkLook(sheet, QStringLiteral("removal-sheet"));

    // The progress page, held on the first file until it has been looked at.
    MetadataRemovalSheet done(items, {}, MetadataRemovalSheet::Mode::ChooseGroups, &window);
    // Atomic because the remover polls it on another thread while the test sets it. On the GUI
    // thread the loop below would never end, as the store comes after startRemoval.
    std::atomic<bool> release{false};
    // The real remover, called by the wrapper below once it is released, so this run does rewrite
    // the copies.
    const MetadataRemovalRun::Remover engine = MetadataRemovalRun::engineRemover();
    // Captures release and engine by reference, so it must not be called after the test body has
    // ended.
    done.setRemover([&](const oEXIV2::_oEXIV2Metadata& groups, const QString& path, QString* reason) {
        while (!release.load())
            QThread::yieldCurrentThread();
        return engine(groups, path, reason);
    });
    done.findChild<QCheckBox*>(QStringLiteral("gps"))->setChecked(true);
    done.findChild<QCheckBox*>(QStringLiteral("iptc"))->setChecked(true);
    // Starts the run directly, without the button and its confirmation.
    done.startRemoval();
    done.resize(420, 200);
    guitest::checkLook(done, QStringLiteral("removal-progress"));
    release.store(true);
    ASSERT_TRUE(guitest::waitFor([&] { return !done.results().isEmpty(); }));
    // expandedTo takes the larger value in each direction: a hint of 500 x 600 would give 560 x
    // 600.
    done.resize(done.sizeHint().expandedTo(QSize(560, 420)));
    guitest::checkLook(done, QStringLiteral("removal-results"));
}

int main(int argc, char** argv)
{
    return guitest::runAll(argc, argv);
}
