// veltrix-cli: the analyses and exports of Veltrix from a terminal.

#include "analysis/EngineDumps.h"
#include "analysis/VeltrixData.h"
#include "core/Utilities.h"
#include "engines/image/oEXIV2.h"
#include "engines/media/oMediaInfo.h"
#include "engines/tagtool/ExifToolUtilities.h"
#include "export/ComparisonContent.h"
#include "export/ComparisonExport.h"
#include "export/ExportDestinationChooser.h"
#include "export/VeltrixExporter.h"
#include "pipeline/DataCacher.h"
#include "pipeline/FilelistFiller.h"
#include "pipeline/FilelistItemFilter.h"
#include "pipeline/analyzer/AnalyzerCommand.h"
#include "pipeline/analyzer/AnalyzerLauncher.h"
#include "pipeline/analyzer/HelperAnalysisSeam.h"
#include "pipeline/Settings.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

enum ExitStatus { AllAnalysed = 0, SomeFailed = 1, BadUsage = 2 };

void printErr(const QString& text)
{
    std::fprintf(stderr, "veltrix-cli: %s\n", qUtf8Printable(Utilities::escapedControlCharacters(text)));
}

int usageError(const QString& text)
{
    printErr(text);
    std::fprintf(stderr, "Try 'veltrix-cli --help' for more information.\n");
    return BadUsage;
}

void writeOut(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
}

QString block(const QString& name, const QString& text)
{
    return QStringLiteral("%1\n%2\n%3").arg(name, QString(name.size(), QLatin1Char('-')), text);
}

// One line of progress, rewritten in place, only for a person watching a terminal.
class Progress {
public:
    Progress(bool enabled, qsizetype total) : m_enabled(enabled && ::isatty(STDERR_FILENO)), m_total(total) {}
    ~Progress() { clear(); }
    void step(qsizetype done, const QString& name)
    {
        if (!m_enabled)
            return;
        std::fprintf(stderr, "\r\033[K[%lld/%lld] %s", static_cast<long long>(done), static_cast<long long>(m_total),
                     qUtf8Printable(Utilities::escapedControlCharacters(name)));
        std::fflush(stderr);
    }
    // While folders are walked, before the total is known.
    void found(qsizetype count)
    {
        if (!m_enabled)
            return;
        std::fprintf(stderr, "\r\033[KListing files: %lld found", static_cast<long long>(count));
        std::fflush(stderr);
    }
    void setTotal(qsizetype total) { m_total = total; }
    void clear()
    {
        if (m_enabled)
            std::fprintf(stderr, "\r\033[K");
    }

private:
    bool m_enabled;
    qsizetype m_total;
};

std::optional<oEXIV2::_oEXIV2Metadata> removalGroups(const QString& text)
{
    oEXIV2::_oEXIV2Metadata groups;
    for (const QString& word : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString w = word.trimmed().toLower();
        if (w == QLatin1String("exif"))
            groups.exif = true;
        else if (w == QLatin1String("makernote"))
            groups.makernote = true;
        else if (w == QLatin1String("gps"))
            groups.gps = true;
        else if (w == QLatin1String("iptc"))
            groups.iptc = true;
        else if (w == QLatin1String("xmp"))
            groups.xmp = true;
        else
            return std::nullopt;
    }
    if (!(groups.exif || groups.makernote || groups.gps || groups.iptc || groups.xmp))
        return std::nullopt;
    return groups;
}

// The format names the media engine and ExifTool give Matroska files.
bool isMatroska(const std::optional<QString>& format)
{
    return format == QLatin1String("Matroska") || format == QLatin1String("MKV") || format == QLatin1String("WebM") ||
           format == QLatin1String("MKA");
}

// The command line's answer to "where to?": the folder of -d; -o is written by the caller.
class CommandLineDestination : public ExportDestinationChooser {
public:
    CommandLineDestination(QString file, QString folder) : m_file(std::move(file)), m_folder(std::move(folder)) {}
    void chooseFile(const QString&, const QString&, Answer answer) override
    {
        answer(m_file.isEmpty() ? std::nullopt : std::optional<QString>(m_file));
    }
    void chooseFolder(Answer answer) override
    {
        answer(m_folder.isEmpty() ? std::nullopt : std::optional<QString>(m_folder));
    }

private:
    QString m_file;
    QString m_folder;
};

// All or nothing: a failed write leaves any earlier file of that name as it was.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

std::optional<int> threadMode(const QString& text)
{
    if (text == QLatin1String("auto"))
        return DataCacher::kAllProcessorsMode;
    for (int mode : {1, 2, 4, 8})
        if (text == QString::number(mode))
            return mode;
    return std::nullopt;
}

bool ensureFolder(const QString& path)
{
    return QDir().mkpath(path);
}

// Whether the option is given before the "--" that ends the options.
bool hasOptionBeforeFiles(int argc, char* argv[], const char* option)
{
    for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i)
        if (std::strcmp(argv[i], option) == 0)
            return true;
    return false;
}

}  // namespace

int main(int argc, char* argv[])
{
    // The engines' messages and the program's log reach the terminal only when asked for. Set
    // before the launcher starts, so that every helper inherits the rule.
    if (!hasOptionBeforeFiles(argc, argv, "--verbose"))
        qputenv("QT_LOGGING_RULES", qgetenv("QT_LOGGING_RULES") + ";veltrix*=false");
    // Before anything starts a thread; a run in process has no use for it.
    if (std::none_of(argv + 1, argv + argc, [](const char* a) { return std::strcmp(a, "--in-process") == 0; }))
        AnalyzerLauncher::startEarly();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("veltrix-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VELTRIX_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Inspects media files: technical parameters and metadata tags."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption format({QStringLiteral("f"), QStringLiteral("format")},
                                    QStringLiteral("Output format: txt (default), html, csv, xml, json, plist or "
                                                   "summary."),
                                    QStringLiteral("FMT"), QStringLiteral("txt"));
    const QCommandLineOption output({QStringLiteral("o"), QStringLiteral("output")},
                                    QStringLiteral("Write one compound file (default: standard output)."),
                                    QStringLiteral("FILE"));
    const QCommandLineOption outputDir({QStringLiteral("d"), QStringLiteral("output-dir")},
                                       QStringLiteral("Write one file per analysed file into DIR, under names no file "
                                                      "has yet."),
                                       QStringLiteral("DIR"));
    const QCommandLineOption compare(QStringLiteral("compare"),
                                     QStringLiteral("Write the comparison of the files instead (csv, or html with "
                                                    "-f html)."));
    const QCommandLineOption noPrivate(QStringLiteral("no-private"),
                                       QStringLiteral("Leave out the private file information."));
    const QCommandLineOption hashes(QStringLiteral("hashes"), QStringLiteral("Compute MD5 and SHA-1 digests."));
    const QCommandLineOption engine(QStringLiteral("engine"),
                                    QStringLiteral("mediainfo (default) or exiftool, for files that are not images."),
                                    QStringLiteral("E"), QStringLiteral("mediainfo"));
    const QCommandLineOption base2(QStringLiteral("base2"), QStringLiteral("Sizes in KiB, MiB, GiB."));
    const QCommandLineOption noXattrs(QStringLiteral("no-xattrs"), QStringLiteral("Skip extended attributes."));
    const QCommandLineOption extractCovers(QStringLiteral("extract-covers"),
                                           QStringLiteral("Write the covers of each media file into DIR."),
                                           QStringLiteral("DIR"));
    const QCommandLineOption extractPreviews(QStringLiteral("extract-previews"),
                                             QStringLiteral("Write the embedded previews of each image into DIR."),
                                             QStringLiteral("DIR"));
    const QCommandLineOption extractAttachments(QStringLiteral("extract-attachments"),
                                                QStringLiteral("Write the attachments of each Matroska file into DIR."),
                                                QStringLiteral("DIR"));
    const QCommandLineOption removeMetadata(
        QStringLiteral("remove-metadata"),
        QStringLiteral("Remove these metadata groups from the images, rewriting them in place: "
                       "a comma-separated list of exif, makernote, gps, iptc, xmp."),
        QStringLiteral("GROUPS"));
    const QCommandLineOption dump(QStringLiteral("dump"),
                                  QStringLiteral("Print an engine's own report instead: %1.")
                                      .arg(AnalyzerCommand::dumpKinds().join(QStringLiteral(", "))),
                                  QStringLiteral("KIND"));
    const QCommandLineOption threads(QStringLiteral("threads"),
                                     QStringLiteral("Worker threads: 1 (default), 2, 4, 8 or auto."),
                                     QStringLiteral("N"), QStringLiteral("1"));
    const QCommandLineOption name(QStringLiteral("name"),
                                  QStringLiteral("Only files whose listed path contains TEXT (any case)."),
                                  QStringLiteral("TEXT"));
    const QCommandLineOption search(QStringLiteral("search"),
                                    QStringLiteral("Only files with a parameter whose label or value holds TEXT."),
                                    QStringLiteral("TEXT"));
    const QCommandLineOption hideUnknown(QStringLiteral("hide-unknown"),
                                         QStringLiteral("Leave out files of no recognised kind."));
    const QCommandLineOption quiet(QStringLiteral("quiet"), QStringLiteral("No progress on standard error."));
    const QCommandLineOption verbose(QStringLiteral("verbose"),
                                     QStringLiteral("Also print the log on standard error, the engine libraries' "
                                                    "own messages included."));
    const QCommandLineOption inProcess(QStringLiteral("in-process"),
                                       QStringLiteral("Run the engines inside this process instead of the "
                                                      "veltrix-analyzer helper (a file that crashes an engine then "
                                                      "ends the run)."));
    const QCommandLineOption timeLimit(QStringLiteral("time-limit"),
                                       QStringLiteral("Give up a file when its engine makes no progress for S "
                                                      "seconds (default 20; not with --in-process)."),
                                       QStringLiteral("S"), QStringLiteral("20"));
    parser.addOptions({format, output, outputDir, compare, noPrivate, hashes, engine, threads, base2, noXattrs, name,
                       search, hideUnknown, extractCovers, extractPreviews, extractAttachments, removeMetadata, dump,
                       quiet, verbose, inProcess, timeLimit});
    parser.addPositionalArgument(QStringLiteral("PATH"),
                                 QStringLiteral("Files and folders to analyse; folders are expanded and sorted."),
                                 QStringLiteral("PATH..."));

    if (!parser.parse(QCoreApplication::arguments()))
        return usageError(parser.errorText());
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp(AllAnalysed);
    if (parser.isSet(QStringLiteral("version")))
        parser.showVersion();

    const QStringList paths = parser.positionalArguments();
    if (paths.isEmpty())
        return usageError(QStringLiteral("no PATH given"));
    const QString fmt = parser.value(format);
    static const QStringList formats = {QStringLiteral("txt"),  QStringLiteral("html"),  QStringLiteral("csv"),
                                        QStringLiteral("xml"),  QStringLiteral("json"),  QStringLiteral("plist"),
                                        QStringLiteral("summary")};
    if (!formats.contains(fmt))
        return usageError(QStringLiteral("unknown format '%1' (%2)").arg(fmt, formats.join(QStringLiteral(", "))));
    if (parser.isSet(output) && parser.isSet(outputDir))
        return usageError(QStringLiteral("-o and -d exclude each other"));
    if (fmt == QLatin1String("plist") && !parser.isSet(output) && !parser.isSet(outputDir) && !parser.isSet(compare))
        return usageError(QStringLiteral("the plist format is binary: give -o FILE or -d DIR"));
    if (parser.isSet(compare) && parser.isSet(outputDir))
        return usageError(QStringLiteral("--compare writes one file: use -o, not -d"));
    if (parser.isSet(outputDir) && (fmt == QLatin1String("summary")))
        return usageError(QStringLiteral("-d writes export files: choose txt, html, csv, xml, json or plist"));
    if (parser.isSet(outputDir) && !ensureFolder(parser.value(outputDir)))
        return usageError(QStringLiteral("cannot create the folder '%1'").arg(parser.value(outputDir)));
    const QString engineName = parser.value(engine);
    if (engineName != QLatin1String("mediainfo") && engineName != QLatin1String("exiftool"))
        return usageError(QStringLiteral("unknown engine '%1' (mediainfo or exiftool)").arg(engineName));
    const QString dumpKind = parser.value(dump);
    if (parser.isSet(dump) && !AnalyzerCommand::dumpKinds().contains(dumpKind))
        return usageError(QStringLiteral("unknown dump '%1' (%2)")
                              .arg(dumpKind, AnalyzerCommand::dumpKinds().join(QStringLiteral(", "))));
    std::optional<oEXIV2::_oEXIV2Metadata> removal;
    if (parser.isSet(removeMetadata)) {
        removal = removalGroups(parser.value(removeMetadata));
        if (!removal)
            return usageError(QStringLiteral("unknown metadata groups '%1' (exif, makernote, gps, iptc, xmp)")
                                  .arg(parser.value(removeMetadata)));
    }
    for (const QCommandLineOption* option : {&extractCovers, &extractPreviews, &extractAttachments}) {
        if (parser.isSet(*option) && !ensureFolder(parser.value(*option)))
            return usageError(QStringLiteral("cannot create the folder '%1'").arg(parser.value(*option)));
    }

    bool limitIsNumber = false;
    const double limitSeconds = parser.value(timeLimit).toDouble(&limitIsNumber);
    if (!limitIsNumber || limitSeconds <= 0 || limitSeconds > 86400)
        return usageError(QStringLiteral("bad time limit '%1' (seconds, more than 0)").arg(parser.value(timeLimit)));
    AnalyzerCommand::Options commandOptions;
    commandOptions.inProcess = parser.isSet(inProcess);
    commandOptions.timeLimit = std::chrono::milliseconds(static_cast<qint64>(limitSeconds * 1000));
    // Each engine command runs in a helper of its own, off this thread; the answer is awaited here.
    const auto runCommand = [&commandOptions](AnalyzerCommandRequest::Kind kind, const QString& path,
                                              const QString& argument) {
        return AnalyzerCommand::start({kind, path, argument}, nullptr, {}, commandOptions)->waitForResult();
    };
    const auto commandFailure = [](const AnalyzerCommandResult& result, const QString& otherwise) {
        return result.failureReason.isEmpty() ? otherwise : result.failureReason;
    };

    const std::optional<int> mtMode = threadMode(parser.value(threads));
    if (!mtMode)
        return usageError(QStringLiteral("unknown thread count '%1' (1, 2, 4, 8 or auto)").arg(parser.value(threads)));

    // The registered defaults, so that the output does not depend on anybody's stored settings;
    // but no picture is decoded for a summary thumbnail, which nothing printed here shows.
    Settings settings(Settings::Source::DefaultsOnly);
    settings.setValue(QStringLiteral("useSIUnits"), !parser.isSet(base2));
    settings.setValue(QStringLiteral("useSlowThumbProcessing"), false);
    settings.setValue(QStringLiteral("computeFileHashes"), parser.isSet(hashes));
    settings.setValue(QStringLiteral("useSystemMetadata"), !parser.isSet(noXattrs));
    settings.setValue(QStringLiteral("videoUtility"), engineName);
    settings.setValue(QStringLiteral("MTMode"), *mtMode);
    settings.setValue(QStringLiteral("analyzeInProcess"), parser.isSet(inProcess));
    settings.setValue(QStringLiteral("analyzerTimeLimit"), limitSeconds);
    // The first helper loads its engine libraries while this process loads its own and lists the files.
    if (!parser.isSet(dump))
        HelperAnalysisSeam::warmUp(settings);

    // The helpers come set up; this process needs the engines only to analyse or rewrite files itself.
    if (parser.isSet(inProcess) || removal)
        setUpEnginesOnce();

    // The list as the window would show it: folders expanded, sorted like a file manager.
    Progress progress(!parser.isSet(quiet), 0);
    FilelistFiller filler =
        FilelistFiller::fillerWithSourceArray(paths, [&progress](qsizetype found) { progress.found(found); });
    progress.clear();
    filler.sortFilelistLikeFinder();
    const QList<FilelistItemPtr> list = filler.takeFilelist();
    progress.setTotal(list.size());
    int status = AllAnalysed;
    const auto fail = [&status](const FilelistItem& item, const QString& why) {
        printErr(QStringLiteral("%1: %2").arg(item.filename(), why));
        status = SomeFailed;
    };

    if (parser.isSet(dump)) {
        QStringList blocks;
        for (const FilelistItemPtr& item : list) {
            const AnalyzerCommandResult report =
                runCommand(AnalyzerCommandRequest::Kind::Dump, item->filename(), dumpKind);
            if (report.ok)
                blocks.append(block(item->prefixedPath(), report.text));
            else
                fail(*item, commandFailure(report, QStringLiteral("the engine cannot read this file")));
        }
        if (!blocks.isEmpty())
            writeOut(Utilities::escapedControlCharacters(blocks.join(QStringLiteral("\n\n\n")) + QLatin1Char('\n')));
        return status;
    }

    if (removal) {
        for (const FilelistItemPtr& item : list)
            if (!oEXIV2::removeMetadata(*removal, item->filename()))
                fail(*item, QStringLiteral("its metadata could not be removed; the file is unchanged"));
    }

    qsizetype analysed = 0;
    DataCacher cacher(settings);
    cacher.setMTMode(*mtMode);
    QObject::connect(&cacher, &DataCacher::dataCacherNewObjectReady, [&](const DataCacherNotice& notice) {
        if (notice.status == DataCacherNotice::Analysed && notice.file)
            progress.step(++analysed, notice.file->prefixedPath());
    });
    QObject::connect(&cacher, &DataCacher::workersDidEnd, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    if (!list.isEmpty()) {
        cacher.processFiles(list);
        QCoreApplication::exec();
    }
    progress.clear();

    FilelistItemFilter filter;
    filter.hideUnknownFiles = parser.isSet(hideUnknown);
    filter.filenameSearch = parser.value(name);
    filter.globalSearch = parser.value(search);
    ExportEntryList entries;
    for (const FilelistItemPtr& item : list) {
        const VeltrixDataPtr data = item->veltrixData();
        if (!data) {
            const QString reason = item->failureReason();
            fail(*item, reason.isEmpty() ? QStringLiteral("no engine can read this file") : reason);
            continue;
        }
        if (filter.isActive() && !filter.accepts(*item))
            continue;
        entries.append({item->filename(), item->prefixedPath(), data});
        const QString& path = item->filename();
        const struct {
            const QCommandLineOption& option;
            bool applies;
            AnalyzerCommandRequest::Kind kind;
            const char* failure;
        } extractions[] = {
            {extractCovers, data->hasCover(), AnalyzerCommandRequest::Kind::ExtractCovers,
             "its covers could not be written"},
            {extractPreviews, data->hasPreviews(), AnalyzerCommandRequest::Kind::ExtractPreviews,
             "its previews could not be written"},
            {extractAttachments, isMatroska(data->format()), AnalyzerCommandRequest::Kind::ExtractAttachments,
             "its attachments could not be written"},
        };
        for (const auto& extraction : extractions) {
            if (!parser.isSet(extraction.option) || !extraction.applies)
                continue;
            const AnalyzerCommandResult result = runCommand(extraction.kind, path, parser.value(extraction.option));
            if (!result.ok)
                fail(*item, commandFailure(result, QString::fromUtf8(extraction.failure)));
        }
    }

    std::optional<QByteArray> bytes;
    if (parser.isSet(compare)) {
        QList<VeltrixDataPtr> results;
        for (const ExportEntry& entry : entries)
            results.append(entry.data);
        const Comparison comparison = ComparisonContentBuilder::comparisonForResults(
            results, settings.intValue(QStringLiteral("compareFilesLimit")));
        bytes = ComparisonExport::exportDataForFormat(fmt == QLatin1String("html") ? QStringLiteral("html")
                                                                                   : QStringLiteral("csv"),
                                                      comparison.content, comparison.description);
    } else if (fmt == QLatin1String("summary")) {
        QStringList blocks;
        for (const ExportEntry& entry : entries)
            blocks.append(block(entry.pathPrefix, entry.data->stringForExportGeneral()));
        bytes = Utilities::escapedControlCharacters(blocks.join(QStringLiteral("\n\n\n")) + QLatin1Char('\n')).toUtf8();
    } else {
        CommandLineDestination destination(parser.value(output), parser.value(outputDir));
        VeltrixExporter exporter(destination);
        exporter.setArrayWithData(entries);
        exporter.setFormat(fmt);
        exporter.setSkipFilePrivate(parser.isSet(noPrivate));
        if (parser.isSet(outputDir)) {
            int code = -1;
            if (!entries.isEmpty())
                exporter.doExportInSeparateFilesWithCompletionHandler([&code](int c) { code = c; });
            if (code > 0) {
                printErr(QStringLiteral("the export files could not be written"));
                status = SomeFailed;
            }
            return status;
        }
        bytes = exporter.prepare(fmt, entries);
        if (bytes && fmt == QLatin1String("txt"))
            bytes->append('\n');
    }
    if (!bytes) {
        printErr(QStringLiteral("the %1 export could not be produced").arg(fmt));
        return SomeFailed;
    }
    if (!parser.isSet(output)) {
        std::fwrite(bytes->constData(), 1, static_cast<size_t>(bytes->size()), stdout);
    } else if (!writeFile(parser.value(output), *bytes)) {
        printErr(QStringLiteral("%1: cannot be written").arg(parser.value(output)));
        return SomeFailed;
    }
    return status;
}
