// File names as the file system holds them (bytes that are not UTF-8, line breaks, quotes, a
// leading dash, non-ASCII text) through the folder walk, the arguments, every engine and output.

#include "core/NativePath.h"
#include "core/Utilities.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include "../ScratchFolder.h"
#include "CliRun.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

const QByteArray kStems[] = {
    "odd\xffname", "line\nbreak", "quote\"d 'name'", "-dash", "caf\xc3\xa9 \xe6\x97\xa5", "latin caf\xe9",
};

// The fixtures each name is given to: a song with a cover, a photo with a thumbnail, a video, a
// HEIF picture (libheif's turn).
const char* const kSources[] = {"media/cover.mp3", "image/camera.jpg", "media/video.mp4", "image/photo.heic"};

bool copyBytes(const QString& source, const QString& target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = in.readAll();
    const int fd = ::open(nativePath(target).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    return ::close(fd) == 0 && written;
}

QString extensionOf(const char* source)
{
    const QString name = QString::fromLatin1(source);
    return name.mid(name.lastIndexOf(u'.'));
}

// A folder holding every fixture under every name.
class NamedCopies {
public:
    NamedCopies()
    {
        EXPECT_TRUE(m_dir.isValid());
        folder = NativePath::absolute(m_dir.path());
        for (const QByteArray& stem : kStems)
            for (const char* source : kSources) {
                const QString file = folder + QLatin1Char('/') + pathFromNative(stem) + extensionOf(source);
                EXPECT_TRUE(copyBytes(QStringLiteral(VELTRIX_FIXTURES_DIR "/") + QLatin1String(source), file));
            }
    }
    QString file(const QByteArray& stem, const char* extension) const
    {
        return folder + QLatin1Char('/') + pathFromNative(stem) + QLatin1String(extension);
    }
    QString folder;

private:
    ScratchFolder m_dir;
};

// QProcess hands its arguments over through Qt's encoding, which replaces bytes that are not
// UTF-8: the shell's printf makes them from octal escapes instead.
CliRun cliWithBytes(const QList<QByteArray>& arguments, const QString& workingDirectory = {})
{
    QString script = QStringLiteral("exec \"$0\"");
    for (const QByteArray& argument : arguments) {
        QString octal;
        for (const char c : argument)
            octal += QStringLiteral("\\0%1").arg(unsigned(static_cast<unsigned char>(c)), 3, 8, QLatin1Char('0'));
        script += QStringLiteral(" \"$(printf '%b' '%1')\"").arg(octal);
    }
    QProcess process;
    process.setProcessEnvironment(markedEnvironment());
    if (!workingDirectory.isEmpty())
        process.setWorkingDirectory(workingDirectory);
    process.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script, QStringLiteral(VELTRIX_CLI)});
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished(60000));
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

// Each analysed file's export object by its "_FileName", read back to the real path.
QMap<QString, QJsonObject> resultsByPath(const CliRun& run)
{
    QMap<QString, QJsonObject> results;
    const QJsonDocument document = QJsonDocument::fromJson(run.out.toUtf8());
    const QJsonArray list = document.isArray() ? document.array() : QJsonArray{document.object()};
    for (const QJsonValue& value : list)
        results.insert(NativePath::unescapedPath(value.toObject().value(QStringLiteral("_FileName")).toString()),
                       value.toObject());
    return results;
}

QString text(const QJsonObject& object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson());
}

// The value of the file's own row ("FileName", "FileLocation") in an export object.
QString fileRow(const QJsonObject& object, const QString& option)
{
    for (const QJsonValue& stream : object.value(QStringLiteral("File")).toArray())
        for (const QJsonValue& item : stream.toArray())
            if (item.toObject().value(QStringLiteral("option")).toString() == option)
                return item.toObject().value(QStringLiteral("value")).toString();
    return QString();
}

} // namespace

TEST(AwkwardFileNames, areAnalysedFromAFolderByEveryEngineAndExportedLosslessly)
{
    const NamedCopies copies;
    const QStringList modes[] = {
        {}, {QStringLiteral("--in-process")}, {QStringLiteral("--engine"), QStringLiteral("exiftool")}};
    for (const QStringList& mode : modes) {
        const CliRun run = cli(mode + QStringList{QStringLiteral("-f"), QStringLiteral("json"), copies.folder});
        const std::string what = mode.join(u' ').toStdString();
        EXPECT_EQ(run.status, 0) << what << run.err.toStdString();
        EXPECT_TRUE(run.err.isEmpty()) << what << run.err.toStdString();
        const QMap<QString, QJsonObject> results = resultsByPath(run);
        EXPECT_EQ(results.size(), qsizetype(std::size(kStems) * std::size(kSources))) << what;
        for (const QByteArray& stem : kStems) {
            const QString song = copies.file(stem, ".mp3");
            const QString photo = copies.file(stem, ".jpg");
            const QString video = copies.file(stem, ".mp4");
            ASSERT_TRUE(results.contains(song) && results.contains(photo) && results.contains(video))
                << what << " " << stem.toStdString();
            EXPECT_TRUE(text(results[song]).contains(QStringLiteral("Veltrix tone"))) << what << stem.toStdString();
            EXPECT_TRUE(text(results[photo]).contains(QStringLiteral("Veltrix Optics"))) << what << stem.toStdString();
            // "MPEG-4" from the media engine, "MP4" from ExifTool.
            EXPECT_TRUE(text(results[video]).contains(QRegularExpression(QStringLiteral("MPEG-4|MP4"))))
                << what << stem.toStdString();
            EXPECT_TRUE(text(results.value(copies.file(stem, ".heic"))).contains(QStringLiteral("HEIF")))
                << what << stem.toStdString();
            // The file's own rows in the same lossless form as "_FileName".
            EXPECT_EQ(NativePath::unescapedPath(fileRow(results[song], QStringLiteral("FileName"))),
                      pathFromNative(stem) + QStringLiteral(".mp3"))
                << what << stem.toStdString();
            EXPECT_EQ(NativePath::unescapedPath(fileRow(results[song], QStringLiteral("FileLocation"))), copies.folder)
                << what;
        }
    }
}

TEST(AwkwardFileNames, areTakenAsArgumentsAbsoluteOrRelative)
{
    const NamedCopies copies;
    for (const bool relative : {false, true}) {
        QList<QByteArray> arguments{"-f", "json", "--"};
        for (const QByteArray& stem : kStems)
            arguments.append(relative ? stem + ".jpg" : nativePath(copies.file(stem, ".jpg")));
        const CliRun run = cliWithBytes(arguments, relative ? copies.folder : QString());
        EXPECT_EQ(run.status, 0) << run.err.toStdString();
        const QMap<QString, QJsonObject> results = resultsByPath(run);
        for (const QByteArray& stem : kStems)
            EXPECT_TRUE(text(results.value(copies.file(stem, ".jpg"))).contains(QStringLiteral("VX-100")))
                << relative << " " << stem.toStdString();
    }

    // The text outputs show the bytes escaped, as the failure line on standard error does.
    const QString missing = copies.folder + pathFromNative("/gone\xff.jpg");
    const CliRun text =
        cliWithBytes({"-f", "summary", nativePath(copies.file(kStems[0], ".jpg")), nativePath(missing)});
    EXPECT_EQ(text.status, 1);
    EXPECT_TRUE(text.out.startsWith(QStringLiteral("odd\\xffname.jpg\n"))) << text.out.toStdString();
    EXPECT_EQ(text.err.count(QLatin1Char('\n')), 1) << text.err.toStdString();
    EXPECT_TRUE(text.err.contains(Utilities::escapedControlCharacters(missing))) << text.err.toStdString();
}

TEST(AwkwardFileNames, workInDumpsTimelinesExtractionAndRemoval)
{
    const NamedCopies copies;
    for (const QByteArray& stem : kStems) {
        const std::string what = stem.toStdString();
        const QString song = copies.file(stem, ".mp3");
        const QString photo = copies.file(stem, ".jpg");
        const QString name = Utilities::escapedControlCharacters(pathFromNative(stem));

        // Each engine's own report of the file, naming the file itself, never the stand-in it was given.
        const QString video = copies.file(stem, ".mp4");
        const struct {
            const char* kind;
            QString file;
            QString expected;
        } dumps[] = {
            // "Complete name"; the library writes a line break in a value as " / ".
            {"mediainfo-complete", song,
             Utilities::escapedControlCharacters(song).replace(QLatin1Char('\n'), QStringLiteral(" / "))},
            // "File Name"
            {"exiftool", photo, QStringLiteral(": ") + name + QStringLiteral(".jpg\n")},
            {"exiv2", photo, QStringLiteral("Exif.Image.Make (Manufacturer): Veltrix Optics")},
            {"mp4", video, QStringLiteral("Metadata Formats:")},
        };
        for (const auto& d : dumps) {
            const CliRun dump = cliWithBytes({"--dump", d.kind, nativePath(d.file)});
            EXPECT_EQ(dump.status, 0) << d.kind << what << dump.err.toStdString();
            EXPECT_TRUE(dump.out.contains(d.expected)) << d.kind << what << dump.out.toStdString();
            EXPECT_FALSE(dump.out.contains(QStringLiteral("veltrix-stand-in"))) << d.kind << what;
        }
        const CliRun timeline = cliWithBytes({"--timeline-summary", nativePath(video)});
        EXPECT_EQ(timeline.status, 0) << what << timeline.err.toStdString();

        // Extracted files are named after the source, its bytes kept.
        ScratchFolder out;
        const QString covers = out.filePath(QStringLiteral("covers"));
        const QString previews = out.filePath(QStringLiteral("previews"));
        const CliRun extracted =
            cliWithBytes({"--extract-covers", covers.toUtf8(), "--extract-previews", previews.toUtf8(), "-f", "summary",
                          nativePath(song), nativePath(photo)});
        EXPECT_EQ(extracted.status, 0) << what << extracted.err.toStdString();
        EXPECT_EQ(QDir(covers).entryList(QDir::Files).size(), 1) << what; // named after the cover's type
        EXPECT_TRUE(
            NativePath::isRegularFile(previews + QLatin1Char('/') + pathFromNative(stem) + QStringLiteral(" #1.jpg")))
            << what << extracted.out.toStdString();

        // Metadata removal rewrites the file in place under its own name.
        const CliRun removed = cliWithBytes({"--remove-metadata", "exif", "-f", "json", nativePath(photo)});
        EXPECT_EQ(removed.status, 0) << what << removed.err.toStdString();
        const QMap<QString, QJsonObject> results = resultsByPath(removed);
        ASSERT_TRUE(results.contains(photo)) << what;
        EXPECT_FALSE(text(results[photo]).contains(QStringLiteral("Veltrix Optics"))) << what;
    }
}
