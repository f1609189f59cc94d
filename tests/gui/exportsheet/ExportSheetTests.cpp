/*
 * Drives the export sheet through its real controls and checks the files it writes, the choices it
 * remembers and the result it reports. A scripted chooser replaces the file panel and replies
 * within the call, so a test prepares the answer before pressing the export button. The fixture
 * supplies a temporary folder, which holds both the settings and the exported files, and two real
 * results to export. Most runs go through one helper that sets the controls, clicks export and
 * returns the finish code with the number of finish signals.
 */
#include "app/exportsheet/ExportSheet.h"

#include "pipeline/Settings.h"
#include "tests/gui/GuiPieceSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QXmlStreamReader>

namespace {

const QString kFixtures = QStringLiteral(VELTRIX_FIXTURES_DIR);

// Answers the exporter's question at once with a prepared path, as a panel would when closed.
class ScriptedChooser : public ExportDestinationChooser {
public:
    // An empty value plays a cancelled panel.
    std::optional<QString> answer;
    QStringList asked;
    void chooseFile(const QString& proposedName, const QString& extension, Answer reply) override
    {
        // Joins the proposal into one string, so "camera" and "txt" are recorded as "camera.txt";
        // a folder request is recorded as "folder".
        asked.append(proposedName + QLatin1Char('.') + extension);
        reply(answer);
    }
    void chooseFolder(Answer reply) override
    {
        asked.append(QStringLiteral("folder"));
        reply(answer);
    }
};

ExportEntryList fixtureEntries()
{
    ExportEntryList entries;
    for (const char* path : {"image/camera.jpg", "media/cover.mp3"}) {
        const QString full = kFixtures + QLatin1Char('/') + QLatin1String(path);
        // Each entry pairs the full path with the relative one; the format checks below look for
        // one or the other.
        entries.append({full, QLatin1String(path), VeltrixData::dataAboutFileWithOptions(full, {})});
    }
    return entries;
}

// A file that can't be opened gives empty bytes, so a missing export fails the content checks
// instead of stopping the run.
QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A code of -1 means the signal never came. The tests expect 0 for a written export, 1 for a
// cancelled panel and 2 for a file that could not be written.
struct SheetRun {
    int code = -1;
    int finishedCount = 0;
};

// Chooses in the sheet's controls and presses "Export…".
SheetRun runSheet(ExportSheet& sheet, const QString& formatName, bool compound, bool withoutPrivate)
{
    SheetRun run;
    // The handler refers to the local run, so the signal has to arrive during the click below,
    // before this function returns.
    QObject::connect(&sheet, &ExportSheet::exportFinished, [&run](int code) {
        run.code = code;
        ++run.finishedCount;
    });
    sheet.open();
    auto* format = sheet.findChild<QComboBox*>(QStringLiteral("format"));
    format->setCurrentIndex(format->findText(formatName));
    sheet.findChild<QRadioButton*>(compound ? QStringLiteral("compound") : QStringLiteral("separate"))->click();
    auto* withoutPrivateBox = sheet.findChild<QCheckBox*>(QStringLiteral("withoutPrivate"));
    // A click toggles the box, and the sheet may open with a remembered state, so it is clicked
    // only when it differs from the wanted one.
    if (withoutPrivateBox->isChecked() != withoutPrivate)
        withoutPrivateBox->click();
    sheet.findChild<QPushButton*>(QStringLiteral("export"))->click();
    return run;
}

class TheExportSheet : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        window.resize(640, 480);
        window.show();
    }
    QTemporaryDir dir;
    // Declared after the folder because its path comes from it. Each test gets a fresh folder, so
    // no choice carries over from another test.
    Settings settings{dir.filePath(QStringLiteral("settings.ini"))};
    QWidget window;
    ScriptedChooser chooser;
    const ExportEntryList entries = fixtureEntries();
};

} // namespace

TEST_F(TheExportSheet, remembersItsChoicesForTheNextSheet)
{
    {
        // The inner scope destroys this sheet before the second is built, leaving the settings as
        // the only way for the choices to pass on.
        ExportSheet first(settings, entries, &window);
        EXPECT_EQ(first.chosenFormat(), QStringLiteral("txt"));
        EXPECT_TRUE(first.chosenCompound());
        EXPECT_FALSE(first.chosenWithoutFilePrivate());
        first.setDestinationChooser(&chooser);
        chooser.answer = dir.path();
        const SheetRun run = runSheet(first, QStringLiteral("JSON"), false, true);
        EXPECT_EQ(run.code, 0);
        EXPECT_EQ(chooser.asked, QStringList{QStringLiteral("folder")});
    }
    EXPECT_EQ(settings.stringValue(QStringLiteral("lastExportFormat")), QStringLiteral("json"));
    // Separate files are stored as 0.
    EXPECT_EQ(settings.intValue(QStringLiteral("lastExportType")), 0);
    EXPECT_TRUE(settings.boolValue(QStringLiteral("lastExportWithoutFilePrivate")));

    ExportSheet second(settings, entries, &window);
    EXPECT_EQ(second.chosenFormat(), QStringLiteral("json"));
    EXPECT_EQ(second.findChild<QComboBox*>(QStringLiteral("format"))->currentText(), QStringLiteral("JSON"));
    EXPECT_FALSE(second.chosenCompound());
    EXPECT_TRUE(second.chosenWithoutFilePrivate());

    // One file per result, each a JSON object of its own, without the private file rows.
    for (const char* name : {"camera.json", "cover.json"}) {
        // Each file is named after its result: camera.jpg becomes camera.json in the chosen
        // folder.
        const QByteArray bytes = contentOf(dir.filePath(QLatin1String(name)));
        QJsonParseError error;
        const QJsonDocument json = QJsonDocument::fromJson(bytes, &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << name;
        EXPECT_TRUE(json.isObject()) << name;
        EXPECT_TRUE(json.object().contains(QStringLiteral("_FileName"))) << name;
        EXPECT_FALSE(bytes.contains("\"Location\"")) << name << " holds a private row";
    }
}

TEST_F(TheExportSheet, writesEveryFormatAsOneReadableFile)
{
    struct Case {
        const char* formatName;
        const char* extension;
    };
    // All six share one settings object, so each sheet after the first starts from the previous
    // choices; the helper therefore sets every control again.
    for (const Case& c : {Case{"Text", "txt"}, Case{"HTML", "html"}, Case{"CSV", "csv"}, Case{"XML", "xml"},
                          Case{"JSON", "json"}, Case{"plist", "plist"}}) {
        ExportSheet sheet(settings, entries, &window);
        sheet.setDestinationChooser(&chooser);
        const QString target = dir.filePath(QStringLiteral("all.") + QLatin1String(c.extension));
        chooser.answer = target;
        EXPECT_EQ(runSheet(sheet, QLatin1String(c.formatName), true, false).code, 0) << c.formatName;
        const QByteArray bytes = contentOf(target);
        const QString text = QString::fromUtf8(bytes);
        const QString ext = QLatin1String(c.extension);
        if (ext == QLatin1String("txt") || ext == QLatin1String("html")) {
            EXPECT_TRUE(text.contains(QStringLiteral("image/camera.jpg")) &&
                        text.contains(QStringLiteral("media/cover.mp3")))
                << c.formatName;
        } else if (ext == QLatin1String("csv")) {
            // The three leading bytes are the UTF-8 byte order mark, expected before the header
            // row.
            EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF\"Parameter\",\"Value\"\n"));
            // CSV carries the full path, where text and HTML are checked for the relative one.
            EXPECT_TRUE(text.contains(kFixtures + QStringLiteral("/media/cover.mp3")));
        } else if (ext == QLatin1String("xml")) {
            // The export has one element per file and no common root, so a root is wrapped around
            // it for the reader. An XML declaration in the output would then count as an error.
            QXmlStreamReader xml(QStringLiteral("<export>") + text + QStringLiteral("</export>"));
            int files = 0;
            while (!xml.atEnd())
                if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("file"))
                    ++files;
            EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
            EXPECT_EQ(files, 2);
        } else if (ext == QLatin1String("json")) {
            EXPECT_EQ(QJsonDocument::fromJson(bytes).array().size(), 2);
            EXPECT_TRUE(bytes.contains("\"Location\"")) << "private rows are kept unless asked";
        } else {
            // This is the signature of a binary property list, so the raw bytes are compared, not
            // the decoded text.
            EXPECT_TRUE(bytes.startsWith("bplist00"));
        }
    }
    // Two results in one file get a general name; a single result is proposed under its own name,
    // as a later test checks.
    EXPECT_EQ(chooser.asked.first(), QStringLiteral("Veltrix Export.txt"));
}

TEST_F(TheExportSheet, explainsAFileThatCouldNotBeWritten)
{
    ExportSheet sheet(settings, entries, &window);
    sheet.setDestinationChooser(&chooser);
    // The parent folder does not exist, so the file cannot be created.
    const QString target = dir.filePath(QStringLiteral("no such folder/all.txt"));
    chooser.answer = target;
    const SheetRun run = runSheet(sheet, QStringLiteral("Text"), true, false);
    EXPECT_EQ(run.code, 2);
    auto* message = window.findChild<QMessageBox*>(QStringLiteral("exportNotWritten"));
    ASSERT_NE(message, nullptr);
    EXPECT_TRUE(message->isVisible());
    EXPECT_TRUE(message->informativeText().contains(target));
    message->button(QMessageBox::Ok)->click();
    // The sheet's dialog result matches the code it signalled.
    EXPECT_EQ(sheet.result(), 2);
}

TEST_F(TheExportSheet, reportsACancelledPanelWithoutAMessage)
{
    ExportSheet sheet(settings, entries, &window);
    sheet.setDestinationChooser(&chooser);
    chooser.answer.reset();
    const SheetRun run = runSheet(sheet, QStringLiteral("CSV"), true, false);
    EXPECT_EQ(run.code, 1);
    // Cancelling must still signal the end, and exactly once.
    EXPECT_EQ(run.finishedCount, 1);
    EXPECT_EQ(window.findChild<QMessageBox*>(), nullptr);
    EXPECT_FALSE(sheet.isVisible());
}

TEST_F(TheExportSheet, offersNoFileCountForASingleResult)
{
    ExportSheet sheet(settings, {entries.first()}, &window);
    EXPECT_FALSE(sheet.findChild<QRadioButton*>(QStringLiteral("separate"))->isEnabled());
    sheet.setDestinationChooser(&chooser);
    chooser.answer = dir.filePath(QStringLiteral("one.txt"));
    sheet.open();
    // Pressed directly, without the helper, so the sheet's defaults apply: fresh settings give the
    // text format, hence "camera.txt" for image/camera.jpg.
    sheet.findChild<QPushButton*>(QStringLiteral("export"))->click();
    EXPECT_EQ(chooser.asked, QStringList{QStringLiteral("camera.txt")});
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("one.txt"))));
}

TEST_F(TheExportSheet, readsWellInLightAndDarkPalettes)
{
    ExportSheet sheet(settings, entries, &window);
    // The sheet is not opened here, so it is given its natural size before its look is checked.
    sheet.adjustSize();
    guitest::checkLook(sheet, QStringLiteral("export-sheet"));
}

int main(int argc, char** argv)
{
    return guitest::runAll(argc, argv);
}
