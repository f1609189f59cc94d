// fuzz-seeds OUT_DIR: writes a seed corpus per fuzz target into OUT_DIR/<name>/, made from the
// fixtures by the very code that writes these forms (ExifTool itself for its answers).

#include "analysis/VeltrixDataCodec.h"
#include "app/InstanceMessage.h"
#include "engines/image/oEXIV2.h"
#include "engines/media/oMediaInfo.h"
#include "pipeline/FilelistItem.h"
#include "pipeline/ProjectDocument.h"
#include "pipeline/analyzer/AnalyzerCommand.h"
#include "pipeline/analyzer/AnalyzerProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>

#include <plist/plist.h>

#include <cstdio>
#include <cstdlib>

namespace {

// Turns the fixture files into starting inputs for the fuzz targets, with one subfolder of outDir
// per target. main gathers and sorts the fixture paths, runs them through ExifTool and the
// analysis engines, then adds protocol frames, a project document, instance messages and property
// lists built in code. Output goes through write, which counts the seeds in written and ends the
// process on the first failure. outDir has to be set before the first write.
QString outDir;
int written = 0;

// Names need to be distinct within a target: opening for writing truncates, so a second seed of
// the same name replaces the first.
void write(const QString& target, const QString& name, const QByteArray& bytes)
{
    QDir().mkpath(outDir + QLatin1Char('/') + target);
    QFile file(outDir + QLatin1Char('/') + target + QLatin1Char('/') + name);
    // A short write counts as failure. So does a folder that mkpath could not create, because the
    // open then fails.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "fuzz-seeds: cannot write %s\n", qPrintable(file.fileName()));
        std::exit(1);
    }
    ++written;
}

// The node stays the caller's to free; only the text or binary buffer made here is released.
QByteArray plistBytes(plist_t node, bool binary)
{
    char* out = nullptr;
    uint32_t length = 0;
    if (binary)
        plist_to_bin(node, &out, &length);
    else
        plist_to_xml(node, &out, &length);
    // The length is passed explicitly because the binary form may contain zero bytes. QByteArray
    // makes its own copy, so the buffer can be freed right after.
    QByteArray bytes(out, static_cast<qsizetype>(length));
    std::free(out);
    return bytes;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz-seeds OUT_DIR\n");
        return 2;
    }
    // Silences Qt's logging for the whole run. The tool's own messages use fprintf and still
    // appear.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    outDir = QFile::decodeName(argv[1]);
    const QString fixtures = QStringLiteral(VELTRIX_FIXTURES_DIR);
    QStringList files;
    // The pattern needs a dot in the name, so fixtures without one are not picked up.
    QDirIterator it(fixtures, {QStringLiteral("*.*")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (!path.endsWith(QLatin1String(".sh")) && !path.endsWith(QLatin1String(".c")))
            files.append(path);
    }
    // Directory iteration promises no order. Sorting keeps the order of the Result frames, and the
    // choice of files.first() and files.last() below, the same between runs.
    files.sort();

    oEXIV2::setupLibrary();
    oMediaInfo::setupLibrary();
    QByteArray helperStream = AnalyzerProtocol::frame(AnalyzerProtocol::Type::Progress, QByteArray(1, '\0'));
    for (const QString& path : files) {
        const QString name = QFileInfo(path).fileName();
        if (name.endsWith(QLatin1String(".mp4")) || name.endsWith(QLatin1String(".mov"))) {
            QFile file(path);
            if (file.open(QIODevice::ReadOnly))
                write(QStringLiteral("mp4"), name, file.readAll());
        }
        // Fixtures under an export folder skip ExifTool and the analysis, but remain in files and
        // so still reach the project and instance message seeds.
        if (!path.contains(QLatin1String("/export/"))) {
            QProcess exiftool;
            exiftool.start(QStringLiteral("exiftool"),
                           {QStringLiteral("-json"), QStringLiteral("-l"), QStringLiteral("-G:0:1:2:4"),
                            QStringLiteral("-D"), QStringLiteral("-a"), path});
            // False means ExifTool did not start or ran past 60 seconds. That fixture then gets no
            // JSON seed and the run goes on.
            if (exiftool.waitForFinished(60000))
                write(QStringLiteral("exiftool_json"), name + QLatin1String(".json"), exiftool.readAllStandardOutput());
            if (const auto data = VeltrixData::dataAboutFileWithOptionsAndExifTool(path, AnalysisOptions{}, nullptr)) {
                const QByteArray encoded = VeltrixDataCodec::encode(*data);
                write(QStringLiteral("result_codec"), name + QLatin1String(".vxda"), encoded);
                // The same encoded bytes serve twice: alone as a codec seed and wrapped in a frame
                // for the helper's stream.
                helperStream += AnalyzerProtocol::frame(AnalyzerProtocol::Type::Result, encoded);
            }
        }
        if (name.endsWith(QLatin1String(".plist"))) {
            QFile file(path);
            if (file.open(QIODevice::ReadOnly))
                write(QStringLiteral("xattr_plist"), name, file.readAll());
        }
    }

    // These options only go into the encoded Analyse request below; the fixtures above were
    // analysed with a default AnalysisOptions.
    AnalysisOptions options;
    options.computeFileHashes = true;
    options.useSIUnits = false;
    helperStream += AnalyzerProtocol::frame(AnalyzerProtocol::Type::Failed, QByteArray("the engine gave up"));
    helperStream += AnalyzerProtocol::frame(AnalyzerProtocol::Type::CommandDone,
                                            AnalyzerCommand::encodeResult({true, QStringLiteral("dump text"), {}}));
    // One seed holds the whole conversation back to back: Progress, a Result per analysed fixture,
    // Failed, then CommandDone. A reader has to find the frame boundaries itself.
    write(QStringLiteral("analyzer_frames"), QStringLiteral("helper-answers"), helperStream);
    write(QStringLiteral("analyzer_frames"), QStringLiteral("worker-requests"),
          AnalyzerProtocol::frame(AnalyzerProtocol::Type::Analyse,
                                  AnalyzerProtocol::encodeAnalyse(files.first(), options)) +
              AnalyzerProtocol::frame(
                  AnalyzerProtocol::Type::Command,
                  AnalyzerCommand::encodeRequest({EngineCommand::Kind::Dump, files.last(), QStringLiteral("exiv2")})));

    QList<FilelistItemPtr> items;
    // Items carry the full path plus one relative to the fixture folder.
    for (const QString& path : files)
        items.append(FilelistItem::itemWithFilenameAndPrefixedPath(path, QDir(fixtures).relativeFilePath(path)));
    write(QStringLiteral("project_document"), QStringLiteral("fixtures.veltrixproj"),
          ProjectDocument::fromItems(items).toJson());
    write(QStringLiteral("instance_message"), QStringLiteral("fixtures"), InstanceMessage::encode(files));
    write(QStringLiteral("instance_message"), QStringLiteral("empty"), InstanceMessage::encode({}));

    // The tag attributes as macOS writes them: an array of "name\ncolour" strings.
    plist_t tags = plist_new_array();
    // The first tag has a colour number after the newline; the second has no newline, covering a
    // tag without a colour.
    plist_array_append_item(tags, plist_new_string("Red\n6"));
    plist_array_append_item(tags, plist_new_string("Project"));
    plist_t dict = plist_new_dict();
    // A dictionary takes ownership of what is put into it. The copy keeps tags a separate tree,
    // which is written on its own below; without it, the two plist_free calls would free the same
    // nodes twice.
    plist_dict_set_item(dict, "tags", plist_copy(tags));
    plist_dict_set_item(dict, "count", plist_new_uint(2));
    plist_dict_set_item(dict, "when", plist_new_date(600000000, 0));
    plist_dict_set_item(dict, "bytes", plist_new_data("\x01\x02", 2));
    plist_dict_set_item(dict, "real", plist_new_real(1.5));
    plist_dict_set_item(dict, "yes", plist_new_bool(1));
    write(QStringLiteral("xattr_plist"), QStringLiteral("tags.bplist"), plistBytes(tags, true));
    write(QStringLiteral("xattr_plist"), QStringLiteral("tags.xml"), plistBytes(tags, false));
    write(QStringLiteral("xattr_plist"), QStringLiteral("dict.bplist"), plistBytes(dict, true));
    write(QStringLiteral("xattr_plist"), QStringLiteral("dict.xml"), plistBytes(dict, false));
    plist_free(tags);
    plist_free(dict);

    std::printf("%d seeds written to %s\n", written, qPrintable(outDir));
    return 0;
}
