/*
 * Edits a FilterRuleEditor through its own boxes, fields and buttons and checks the effect on a
 * real FilelistItemFilter. Each rulesChanged copies editor.rules() into the filter, and
 * Fixtures::shownBy then asks that filter about three analysed files, so the first test compares
 * lists of paths and not rules. The other tests set rules from code, one to see that no change is
 * reported back and one to look at a filled and an empty editor.
 */
#include "app/rules/FilterRuleEditor.h"

#include "pipeline/FilelistItemFilter.h"
#include "tests/gui/GuiPieceSupport.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

const QString kFixtures = QStringLiteral(VELTRIX_FIXTURES_DIR);

// The fixtures analysed for real: a camera JPEG, an MP3 with a cover, a text file.
struct Fixtures {
    QList<FilelistItemPtr> items;
    Fixtures()
    {
        // shownBy keeps this order, and the tests compare whole lists, so jpg + mp3 + txt has to
        // match it.
        for (const char* path : {"image/camera.jpg", "media/cover.mp3", "media/notes.txt"}) {
            const QString full = kFixtures + QLatin1Char('/') + QLatin1String(path);
            const FilelistItemPtr item = FilelistItem::itemWithFilenameAndPrefixedPath(full, QLatin1String(path));
            item->setVeltrixData(VeltrixData::dataAboutFileWithOptions(full, {}));
            item->setIsDone(true);
            items.append(item);
        }
    }
    // The prefixed paths the filter lets through.
    QStringList shownBy(const FilelistItemFilter& filter) const
    {
        QStringList shown;
        for (const FilelistItemPtr& item : items)
            if (filter.accepts(*item))
                shown.append(item->prefixedPath());
        return shown;
    }
};

// Finds a row as the parent of its attribute box. isVisibleTo leaves out rows that are hidden but
// not deleted yet, so the count after a removal does not depend on when the widget goes away.
QList<QWidget*> rowsOf(FilterRuleEditor& editor)
{
    QList<QWidget*> rows;
    for (QComboBox* attribute : editor.findChildren<QComboBox*>(QStringLiteral("attribute")))
        if (attribute->parentWidget()->isVisibleTo(&editor))
            rows.append(attribute->parentWidget());
    return rows;
}

// The rows use the same object names for their fields, so the search starts at the row and not at
// the editor.
template <typename T> T* in(QWidget* row, const char* name)
{
    T* child = row->findChild<T*>(QLatin1String(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
}

// findText compares the whole text by default, so "is" does not pick up "is not". A failed
// assertion ends this helper but not the test that called it.
void choose(QComboBox* box, const QString& text)
{
    const int index = box->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    box->setCurrentIndex(index);
}

} // namespace

TEST(TheRuleEditor, narrowsTheListAsItsRowsAreEdited)
{
    const Fixtures fixtures;
    const QStringList jpg{"image/camera.jpg"}, mp3{"media/cover.mp3"}, txt{"media/notes.txt"};
    FilterRuleEditor editor;
    FilelistItemFilter filter;
    int changes = 0;
    QObject::connect(&editor, &FilterRuleEditor::rulesChanged, [&] {
        filter.rules = editor.rules();
        ++changes;
    });
    editor.show();
    // A filter without rules accepts everything.
    EXPECT_EQ(fixtures.shownBy(filter), jpg + mp3 + txt);

    // A new row takes part at once with its default values, and none of the three files is a
    // video, so the list becomes empty.
    editor.findChild<QPushButton*>(QStringLiteral("addRule"))->click();
    ASSERT_EQ(rowsOf(editor).size(), 1);
    QWidget* first = rowsOf(editor)[0];
    EXPECT_EQ(fixtures.shownBy(filter), QStringList()) << "File Type is Video";
    choose(in<QComboBox>(first, "fileType"), QStringLiteral("Audio"));
    EXPECT_EQ(fixtures.shownBy(filter), mp3);
    choose(in<QComboBox>(first, "operator"), QStringLiteral("is not"));
    EXPECT_EQ(fixtures.shownBy(filter), jpg + txt);
    choose(in<QComboBox>(first, "operator"), QStringLiteral("is"));

    editor.findChild<QPushButton*>(QStringLiteral("addRule"))->click();
    // rowsOf follows the order of findChildren, in which the new row is expected last.
    QWidget* second = rowsOf(editor)[1];
    choose(in<QComboBox>(second, "attribute"), QStringLiteral("Parameter Name"));
    EXPECT_FALSE(in<QLineEdit>(second, "text")->isHidden());
    EXPECT_EQ(fixtures.shownBy(filter), mp3) << "an empty text decides nothing";
    choose(in<QComboBox>(second, "operator"), QStringLiteral("contains"));
    // The lower-case text has to find the camera file's GPS Latitude, so case must not matter. The
    // photo is not audio and the MP3 has no position: All leaves nothing, Any leaves both.
    in<QLineEdit>(second, "text")->setText(QStringLiteral("gps lat"));
    EXPECT_EQ(fixtures.shownBy(filter), QStringList()) << "All: an audio file with a position";
    choose(editor.findChild<QComboBox*>(QStringLiteral("match")), QStringLiteral("Any"));
    EXPECT_EQ(fixtures.shownBy(filter), jpg + mp3);

    // The audio rule goes, and the name rule alone keeps only the photo.
    in<QToolButton>(first, "remove")->click();
    ASSERT_EQ(rowsOf(editor).size(), 1);
    EXPECT_EQ(fixtures.shownBy(filter), jpg);
    in<QLineEdit>(second, "text")->setText(QStringLiteral("nothing has this"));
    EXPECT_EQ(fixtures.shownBy(filter), QStringList());

    editor.findChild<QPushButton*>(QStringLiteral("clearRules"))->click();
    EXPECT_TRUE(rowsOf(editor).isEmpty());
    EXPECT_EQ(fixtures.shownBy(filter), jpg + mp3 + txt);
    // The steps above make twelve edits; the lower bound leaves room for some that report nothing,
    // such as choosing a value that is already set.
    EXPECT_GE(changes, 10);
}

TEST(TheRuleEditor, showsTheRulesItIsGivenWithoutReportingAChange)
{
    const FilelistFilterRules rules{
        FilelistFilterRules::Match::Any,
        {{FilelistFilterRule::Attribute::FileType, FilelistFilterRule::Operator::IsNot, QStringLiteral("Unknown")},
         {FilelistFilterRule::Attribute::ParameterValue, FilelistFilterRule::Operator::Contains,
          QStringLiteral("Lovelace")}}};
    FilterRuleEditor editor;
    int changes = 0;
    QObject::connect(&editor, &FilterRuleEditor::rulesChanged, [&] { ++changes; });
    // Whoever passes rules in knows of them already; a signal here would report the caller's own
    // change back to it.
    editor.setRules(rules);
    EXPECT_EQ(editor.rules(), rules);
    editor.setRules({});
    EXPECT_EQ(editor.rules(), FilelistFilterRules{});
    EXPECT_EQ(changes, 0);
}

TEST(TheRuleEditor, readsWellInLightAndDarkPalettes)
{
    FilterRuleEditor editor;
    // Covers both kinds of value control, the box for file types and the text field for
    // parameters, the latter filled and empty.
    editor.setRules(
        {FilelistFilterRules::Match::All,
         {{FilelistFilterRule::Attribute::FileType, FilelistFilterRule::Operator::IsNot, QStringLiteral("Unknown")},
          {FilelistFilterRule::Attribute::ParameterName, FilelistFilterRule::Operator::Contains, QStringLiteral("GPS")},
          {FilelistFilterRule::Attribute::ParameterValue, FilelistFilterRule::Operator::Is, QString()}}});
    editor.adjustSize();
    guitest::checkLook(editor, QStringLiteral("rule-editor"));
    FilterRuleEditor empty;
    empty.adjustSize();
    guitest::checkLook(empty, QStringLiteral("rule-editor-empty"));
}

int main(int argc, char** argv)
{
    return guitest::runAll(argc, argv);
}
