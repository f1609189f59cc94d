/*
 * Runs ExtractionCommands on real fixture files and checks what it writes to disk, which message
 * box it shows and on which thread its engine work happens. The tests pass each command to
 * runCommand, which listens to the result signals, starts the command, waits for finished and
 * returns an Outcome. Two tests replace the runner through setRunner: one forwards to the real
 * engine while noting the folder, the other is a stub that only records its thread.
 */
#include "app/extraction/ExtractionCommands.h"

#include "tests/gui/GuiPieceSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QThread>

namespace {

const QString kFixtures = QStringLiteral(VELTRIX_FIXTURES_DIR);

QStringList namesOf(const QStringList& paths)
{
    QStringList names;
    for (const QString& path : paths)
        names.append(QFileInfo(path).fileName());
    return names;
}

// Runs one command and collects what it reported.
struct Outcome {
    QStringList files;
    QString folder;
    QString message;
};

class TheExtractionCommands : public ::testing::Test {
protected:
    void SetUp() override { window.show(); }

    template <typename Command> Outcome runCommand(ExtractionCommands& commands, Command command)
    {
        Outcome outcome;
        bool done = false;
        // Both result signals carry files and a folder, so one slot serves covers and attachments.
        // If neither signal fires, the outcome keeps its empty values, which the "nothing found"
        // tests check.
        const auto keep = [&](const QStringList& files, const QString& folder) {
            outcome.files = files;
            outcome.folder = folder;
        };
        // The connections come before command(), so even a signal emitted during the call is
        // caught.
        QObject::connect(&commands, &ExtractionCommands::coversReady, &window, keep);
        QObject::connect(&commands, &ExtractionCommands::attachmentsSaved, &window, keep);
        QObject::connect(&commands, &ExtractionCommands::finished, &window, [&] { done = true; });
        command();
        EXPECT_TRUE(guitest::waitFor([&] { return done; }));
        // The slots capture local variables by reference. Without this, a second run on the same
        // object would also write into the dead variables of the first.
        QObject::disconnect(&commands, nullptr, &window, nullptr);
        // The text is copied before the box is deleted, and deleting it keeps the next run from
        // finding an old message under the same object name.
        if (auto* box = window.findChild<QMessageBox*>(QStringLiteral("extractionMessage"))) {
            outcome.message = box->text();
            delete box;
        }
        return outcome;
    }

    QWidget window;
};

} // namespace

TEST_F(TheExtractionCommands, putCoversAndPreviewsIntoAFreshFolderKeptUntilExit)
{
    struct Case {
        const char* file;
        QStringList names;
    };
    const Case cases[] = {
        {"media/cover.mp3", {"Cover (front).png"}},
        {"image/camera.jpg", {"camera #1.jpg"}},
    };
    QStringList folders;
    for (const Case& c : cases) {
        const QString path = kFixtures + QLatin1Char('/') + QLatin1String(c.file);
        // A new object per case, destroyed at the end of the iteration. Only then can the loop
        // after it show that the folders survive the commands.
        ExtractionCommands commands(&window);
        const Outcome outcome = runCommand(
            commands, [&] { commands.displayCoversFrom(path, VeltrixData::dataAboutFileWithOptions(path, {})); });
        EXPECT_EQ(namesOf(outcome.files), c.names) << c.file;
        EXPECT_TRUE(outcome.message.isEmpty()) << c.file;
        for (const QString& written : outcome.files) {
            EXPECT_EQ(QFileInfo(written).absolutePath(), outcome.folder);
            EXPECT_FALSE(QImage(written).isNull()) << written.toStdString();
        }
        folders.append(outcome.folder);
    }
    EXPECT_NE(folders[0], folders[1]) << "each command gets its own folder";
    for (const QString& folder : folders) {
        EXPECT_TRUE(QFileInfo(folder).isDir()) << "the folder outlives the commands";
        // Masks the two bits for other users, so mode 0700 gives zero and passes, while 0755
        // leaves ReadOther set and fails.
        EXPECT_EQ(QFileInfo(folder).permissions() & (QFileDevice::ReadOther | QFileDevice::WriteOther),
                  QFileDevice::Permissions());
    }
}

TEST_F(TheExtractionCommands, sayWhenAFileHoldsNoPictureAndLeaveNoFolder)
{
    const QString path = kFixtures + QStringLiteral("/media/notes.txt");
    ExtractionCommands commands(&window);
    QStringList folders;
    // No file is reported here, so the folder's path can only be learnt by noting the request's
    // argument on its way to the real engine.
    commands.setRunner([&](const EngineCommand::Request& request) {
        folders.append(request.argument);
        return EngineCommand::run(request);
    });
    const Outcome outcome = runCommand(
        commands, [&] { commands.displayCoversFrom(path, VeltrixData::dataAboutFileWithOptions(path, {})); });
    EXPECT_TRUE(outcome.files.isEmpty());
    EXPECT_EQ(outcome.message, QStringLiteral("\u201cnotes.txt\u201d holds no covers or thumbnails."));
    ASSERT_EQ(folders.size(), 1);
    EXPECT_FALSE(QFileInfo::exists(folders[0]));
}

TEST_F(TheExtractionCommands, saveAttachmentsBesideExistingFilesWithoutReplacingThem)
{
    QTemporaryDir target;
    ASSERT_TRUE(target.isValid());
    ExtractionCommands commands(&window);
    const QString mkv = kFixtures + QStringLiteral("/media/multi.mkv");
    const Outcome first = runCommand(commands, [&] { commands.extractAttachmentsToFolder(mkv, target.path()); });
    EXPECT_EQ(namesOf(first.files), QStringList{QStringLiteral("readme.txt")});
    EXPECT_EQ(first.folder, target.path());
    QFile readme(target.filePath(QStringLiteral("readme.txt")));
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
    const QByteArray content = readme.readAll();
    EXPECT_FALSE(content.isEmpty());

    // Same source and target again: readme.txt is taken now, so the new copy becomes "readme
    // (1).txt".
    const Outcome second = runCommand(commands, [&] { commands.extractAttachmentsToFolder(mkv, target.path()); });
    EXPECT_EQ(namesOf(second.files), QStringList{QStringLiteral("readme (1).txt")});
    readme.seek(0);
    EXPECT_EQ(readme.readAll(), content);

    const Outcome none = runCommand(commands, [&] {
        commands.extractAttachmentsToFolder(kFixtures + QStringLiteral("/media/cover.mp3"), target.path());
    });
    EXPECT_TRUE(none.files.isEmpty());
    EXPECT_EQ(none.message, QStringLiteral("\u201ccover.mp3\u201d has no attachments."));
}

TEST_F(TheExtractionCommands, callTheEnginesOffTheMainThread)
{
    ExtractionCommands commands(&window);
    QThread* engineThread = nullptr;
    commands.setRunner([&](const EngineCommand::Request&) {
        engineThread = QThread::currentThread();
        return EngineCommand::Result{true, {}, {}, {}};
    });
    runCommand(commands,
               [&] { commands.extractAttachmentsToFolder(QStringLiteral("/x.mkv"), QStringLiteral("/tmp")); });
    // Needed before the comparison below, because a null pointer from a runner that was never
    // called would also differ from the main thread.
    ASSERT_NE(engineThread, nullptr);
    EXPECT_NE(engineThread, QApplication::instance()->thread());
}

int main(int argc, char** argv)
{
    return guitest::runAll(argc, argv);
}
