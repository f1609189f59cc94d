// veltrix-cli: the analyses and exports of Veltrix from a terminal.

#include "analysis/EngineCommand.h"
#include "analysis/EngineDumps.h"
#include "analysis/VeltrixData.h"
#include "core/FileWriting.h"
#include "core/NativePath.h"
#include "core/Translations.h"
#include "core/Utilities.h"
#include "engines/image/LegacyText.h"
#include "export/ComparisonContent.h"
#include "export/ComparisonExport.h"
#include "export/ExportDestinationChooser.h"
#include "export/SheetExport.h"
#include "export/StreamedExport.h"
#include "export/TextExportWriter.h"
#include "export/VeltrixExporter.h"
#include "pipeline/DataCacher.h"
#include "pipeline/FilelistFiller.h"
#include "pipeline/FilelistItemFilter.h"
#include "pipeline/Settings.h"
#include "pipeline/analyzer/AnalyzerCommand.h"
#include "pipeline/analyzer/AnalyzerLauncher.h"
#include "pipeline/analyzer/AnalyzerService.h"
#include "pipeline/analyzer/HelperAnalysisSeam.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <unistd.h>

namespace {

// These values become the process exit status. usageError gives BadUsage, and main calls it only
// before any file is listed. SomeFailed covers a file that failed as well as output that could not
// be written; once a run is at SomeFailed nothing sets it back, even when the other files succeed.
enum ExitStatus { AllAnalysed = 0, SomeFailed = 1, BadUsage = 2 };

// The translation context of every text this program writes.
struct CommandLine {
    // The macro supplies a static tr() with the context "CommandLine". Texts marked with
    // QT_TRANSLATE_NOOP elsewhere must name this same context, or tr() will not find their
    // translations.
    Q_DECLARE_TR_FUNCTIONS(CommandLine)
};

// Texts of Qt's parser that Qt's own translations lack in some languages: ours carry them, and the
// parser finds them there.
[[maybe_unused]] constexpr const char* kParserTexts[] = {
    QT_TRANSLATE_NOOP("QCommandLineParser", "Displays help on commandline options."),
    QT_TRANSLATE_NOOP("QCommandLineParser", "Displays help including Qt specific options."),
    QT_TRANSLATE_NOOP("QCommandLineParser", "Displays version information."),
};

void printErr(const QString& text)
{
    // File names end up in these messages, so the whole text is escaped before the terminal sees
    // it.
    std::fprintf(stderr, "veltrix-cli: %s\n", qUtf8Printable(Utilities::escapedControlCharacters(text)));
}

// Returns the exit status itself, so that a check in main can report and leave in one statement.
int usageError(const QString& text)
{
    printErr(text);
    std::fprintf(stderr, "%s\n", qUtf8Printable(CommandLine::tr("Try 'veltrix-cli --help' for more information.")));
    return BadUsage;
}

// Every byte checked; standard output is written unbuffered, so a failure is seen where it happens.
// A reader that went away (a closed pipe) ends the program quietly through SIGPIPE, as other tools
// do; should SIGPIPE be ignored anyway, the program ends quietly here.
bool writeOut(const QByteArray& bytes)
{
    const int error = FileWriting::writeAll(STDOUT_FILENO, bytes.constData(), bytes.size());
    // Reached only if SIGPIPE did not already end the process. _Exit runs no destructors and no
    // exit handlers, so nothing further is printed on the way out.
    if (error == EPIPE)
        std::_Exit(SomeFailed);
    // The failure is named here, once. Callers that get false only have to stop and return
    // SomeFailed; a second message from them would be a duplicate.
    if (error != 0)
        printErr(QStringLiteral("standard output: %1").arg(FileWriting::describe(error)));
    return error == 0;
}

// Gives a heading, a line of dashes and the text, without a line break at the end: callers join
// blocks with their own separator and add the final newline. The name "a.mp4" gets five dashes.
QString block(const QString& name, const QString& text)
{
    // Underlined as printed, with its escapes.
    const QString heading = Utilities::escapedControlCharacters(name);
    // One arg() call with three texts fills the places in a single pass. Chained calls would look
    // for place markers again in what was just inserted, so a file name containing "%2" would be
    // altered.
    return QStringLiteral("%1\n%2\n%3").arg(heading, QString(heading.size(), QLatin1Char('-')), text);
}

// One line of progress, rewritten in place, only for a person watching a terminal.
class Progress {
public:
    // Being asked for is not enough: when standard error is redirected to a file or a pipe, every
    // method that prints does nothing, so no cursor sequences end up in a log.
    Progress(bool enabled, qsizetype total) : m_enabled(enabled && ::isatty(STDERR_FILENO)), m_total(total) {}
    // Covers the early returns of main, so that the shell prompt does not appear behind a leftover
    // progress line.
    ~Progress() { clear(); }
    void step(qsizetype done, const QString& name)
    {
        if (!m_enabled)
            return;
        // The carriage return goes to the start of the line and "\033[K" erases to its end, so a
        // short name leaves nothing of a longer one before it. No newline is written, which is
        // what lets the next call overwrite the line.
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
    // To be called before anything else is printed: standard output and standard error are often
    // the same terminal, and the text would otherwise continue on the progress line.
    void clear()
    {
        if (m_enabled)
            std::fprintf(stderr, "\r\033[K");
    }

private:
    bool m_enabled;
    // Main constructs the object with 0, since the total is unknown while folders are walked, and
    // sets it before the first step().
    qsizetype m_total;
};

// The format names the media engine and ExifTool give Matroska files.
bool isMatroska(const std::optional<QString>& format)
{
    // An empty optional compares unequal to each of these names, so a file without a known format
    // is simply not Matroska.
    return format == QLatin1String("Matroska") || format == QLatin1String("MKV") || format == QLatin1String("WebM") ||
           format == QLatin1String("MKA");
}

// The command line's answer to "where to?": the folder of -d; -o is written by the caller.
class CommandLineDestination : public ExportDestinationChooser {
public:
    CommandLineDestination(QString file, QString folder) : m_file(std::move(file)), m_folder(std::move(folder)) {}
    void chooseFile(const QString&, const QString&, Answer answer) override
    {
        // The answer is given before the call returns, without an event loop, and the suggested
        // names are ignored. An option that was not given arrives as an empty string and is passed
        // on as "nothing chosen".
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

// The text has to match exactly: "4" gives 4, while "3", "04" or an empty text give no value,
// which main turns into a usage error.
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
    return NativePath::makeFolders(path);
}

// --timeline (CSV) and --timeline-summary (text): one helper per file, telling how far it has read.
// Several files are written as the dumps are, each under its name; a single file's CSV stands alone.
bool writeTimelines(const QList<FilelistItemPtr>& list, bool summary, AnalyzerCommand::Options options,
                    Progress& progress, const std::function<void(const FilelistItem&, const QString&)>& fail)
{
    // The result is false only when standard output failed. A file whose timeline cannot be read
    // goes through fail, which sets the exit status, and the remaining files are still done. The
    // options are a copy, because each file puts its own progress callback into them.
    QStringList blocks;
    qsizetype done = 0;
    for (const FilelistItemPtr& item : list) {
        const QString name = item->prefixedPath();
        progress.step(++done, name);
        // The engine reports thousandths and whole percents are shown, so 437 prints as 43%. The
        // name and the count are captured by value, the progress line by reference; it outlives
        // the command because the result is awaited below.
        options.progress = [&progress, done, name](int permille) {
            progress.step(done, QStringLiteral("%1 %2%").arg(name).arg(permille / 10));
        };
        // Waits for the result before the next file starts, so files are handled one at a time and
        // the blocks come out in list order.
        const EngineCommand::Result result =
            AnalyzerCommand::start({EngineCommand::Kind::Timeline, item->filename(), {}}, nullptr, {}, options)
                ->waitForResult();
        const std::optional<FileTimeline> timeline = EngineCommand::timelineOf(result);
        if (!timeline) {
            fail(*item, result.failureReason.isEmpty() ? CommandLine::tr("the timeline cannot be read")
                                                       : result.failureReason);
            continue;
        }
        // The CSV's last character, its closing line end, is taken off because the join at the end
        // supplies the separators and one final newline for all the blocks.
        const QString text = summary ? Utilities::escapedControlCharacters(timeline->summaryText())
                                     : QString::fromUtf8(timeline->csv()).chopped(1);
        // Decided by the length of the list, not by how many files succeeded: if one of two files
        // fails, the CSV of the other still carries its name. Summaries have a heading even for a
        // single file.
        blocks.append(summary || list.size() > 1 ? block(name, text) : text);
    }
    progress.clear();
    // With no block at all nothing is written, not even the newline, and that counts as success
    // here; the files' failures are already in the exit status.
    return blocks.isEmpty() || writeOut((blocks.join(QStringLiteral("\n\n\n")) + QLatin1Char('\n')).toUtf8());
}

// The options of Qt's parser that print and end the program.
constexpr const char* kHelpAndVersion[] = {"-h", "--help", "-?", "--help-all", "-v", "--version"};

// Whether the option is given before the "--" that ends the options.
bool hasOptionBeforeFiles(int argc, char* argv[], const char* option)
{
    // Works on the raw arguments because it is needed before the application object and the parser
    // exist. Only the exact spelling counts, and a file named "--verbose" after "--" does not
    // switch the log on.
    for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i)
        if (std::strcmp(argv[i], option) == 0)
            return true;
    return false;
}

} // namespace

// Runs in phases whose order matters: signals and helper start, options read and checked, settings
// filled, files listed. Dumps and timelines then finish on their own. Otherwise metadata is
// removed if asked, the files are analysed in the event loop, and the results are either streamed
// during the analysis or collected and written at the end.
int main(int argc, char* argv[])
{
    // The engines' messages and the program's log reach the terminal only when asked for. Set
    // before the launcher starts, so that every helper inherits the rule.
    if (!hasOptionBeforeFiles(argc, argv, "--verbose"))
        qputenv("QT_LOGGING_RULES", qgetenv("QT_LOGGING_RULES") + ";veltrix*=false");
    // Before anything starts a thread; a run in process, or one that only prints its help or
    // version, has no use for it (forking costs a short run about a fifth of its time).
    const bool noHelpers = hasOptionBeforeFiles(argc, argv, "--in-process") ||
                           std::any_of(std::begin(kHelpAndVersion), std::end(kHelpAndVersion),
                                       [&](const char* option) { return hasOptionBeforeFiles(argc, argv, option); });
    if (!noHelpers)
        AnalyzerLauncher::startEarly(&AnalyzerService::run);
    // A write beyond a file-size limit fails with EFBIG and is reported, instead of ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
    // A process inherits ignored signals from the one that started it. Restoring the default makes
    // a closed pipe end the program, whatever the parent had set.
    std::signal(SIGPIPE, SIG_DFL);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("veltrix-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VELTRIX_VERSION));
    // Has to come before the options are built: their descriptions are translated on the spot by
    // tr(), not when the help is printed.
    Translations::install();

    QCommandLineParser parser;
    parser.setApplicationDescription(CommandLine::tr("Inspects media files: technical parameters and metadata tags."));
    parser.addHelpOption();
    parser.addVersionOption();
    // The default makes value() return "txt" when -f is absent, while isSet() still tells whether
    // it was given. The --compare check needs that difference, since its own default is csv.
    const QCommandLineOption format({QStringLiteral("f"), QStringLiteral("format")},
                                    CommandLine::tr("Output format: txt (default), html, csv, xml, json, plist or "
                                                    "summary."),
                                    CommandLine::tr("FMT"), QStringLiteral("txt"));
    const QCommandLineOption output({QStringLiteral("o"), QStringLiteral("output")},
                                    CommandLine::tr("Write one compound file (default: standard output)."),
                                    CommandLine::tr("FILE"));
    const QCommandLineOption outputDir({QStringLiteral("d"), QStringLiteral("output-dir")},
                                       CommandLine::tr("Write one file per analysed file into DIR, under names no file "
                                                       "has yet."),
                                       CommandLine::tr("DIR"));
    const QCommandLineOption compare(QStringLiteral("compare"),
                                     CommandLine::tr("Write the comparison of the files instead (csv, or html with "
                                                     "-f html)."));
    const QCommandLineOption sheet(QStringLiteral("sheet"),
                                   CommandLine::tr("Write a CSV sheet instead: one row per file (its full path first), "
                                                   "one column per parameter of COLUMNS, a comma-separated list of "
                                                   "Group:Label as the extended view names them (\"Video:Width\", "
                                                   "\"Audio #2:Language\"); write a comma inside a label as \\,."),
                                   QStringLiteral("COLUMNS"));
    const QCommandLineOption sortBy(QStringLiteral("sort"),
                                    CommandLine::tr("Sort the sheet's rows by a column (Group:Label), naturally: "
                                                    "numbers, sizes, durations and dates by magnitude."),
                                    QStringLiteral("COLUMN"));
    const QCommandLineOption descending(QStringLiteral("desc"), CommandLine::tr("Sort the sheet in descending order."));
    const QCommandLineOption noPrivate(QStringLiteral("no-private"),
                                       CommandLine::tr("Leave out the private file information."));
    const QCommandLineOption hashes(QStringLiteral("hashes"), CommandLine::tr("Compute MD5 and SHA-1 digests."));
    const QCommandLineOption engine(QStringLiteral("engine"),
                                    CommandLine::tr("mediainfo (default) or exiftool, for files that are not images."),
                                    CommandLine::tr("E"), QStringLiteral("mediainfo"));
    const QCommandLineOption base2(QStringLiteral("base2"), CommandLine::tr("Sizes in KiB, MiB, GiB."));
    const QCommandLineOption noXattrs(QStringLiteral("no-xattrs"), CommandLine::tr("Skip extended attributes."));
    const QCommandLineOption extractCovers(QStringLiteral("extract-covers"),
                                           CommandLine::tr("Write the covers of each media file into DIR."),
                                           CommandLine::tr("DIR"));
    const QCommandLineOption extractPreviews(QStringLiteral("extract-previews"),
                                             CommandLine::tr("Write the embedded previews of each image into DIR."),
                                             CommandLine::tr("DIR"));
    const QCommandLineOption extractAttachments(
        QStringLiteral("extract-attachments"), CommandLine::tr("Write the attachments of each Matroska file into DIR."),
        CommandLine::tr("DIR"));
    const QCommandLineOption removeMetadata(
        QStringLiteral("remove-metadata"),
        CommandLine::tr("Remove these metadata groups from the images, rewriting them in place: "
                        "a comma-separated list of exif, makernote, gps, iptc, xmp."),
        CommandLine::tr("GROUPS"));
    // The kinds listed in the help come from the same function that checks the value later, so a
    // new kind appears in both places.
    const QCommandLineOption dump(QStringLiteral("dump"),
                                  CommandLine::tr("Print an engine's own report instead: %1.")
                                      .arg(AnalyzerCommand::dumpKinds().join(QStringLiteral(", "))),
                                  CommandLine::tr("KIND"));
    const QCommandLineOption timeline(
        QStringLiteral("timeline"), CommandLine::tr("Write each file's bytes, packets and key frames per stream and "
                                                    "second as CSV instead (stream,second,bytes,packets,keyframes)."));
    const QCommandLineOption timelineSummary(QStringLiteral("timeline-summary"),
                                             CommandLine::tr("Print each file's stream figures instead: key-frame "
                                                             "interval, mean and peak bit rate, frame types."));
    const QCommandLineOption threads(QStringLiteral("threads"),
                                     CommandLine::tr("Worker threads: 1 (default), 2, 4, 8 or auto."),
                                     CommandLine::tr("N"), QStringLiteral("1"));
    const QCommandLineOption name(QStringLiteral("name"),
                                  CommandLine::tr("Only files whose listed path contains TEXT (any case)."),
                                  CommandLine::tr("TEXT"));
    const QCommandLineOption search(QStringLiteral("search"),
                                    CommandLine::tr("Only files with a parameter whose label or value holds TEXT."),
                                    CommandLine::tr("TEXT"));
    const QCommandLineOption hideUnknown(QStringLiteral("hide-unknown"),
                                         CommandLine::tr("Leave out files of no recognised kind."));
    const QCommandLineOption quiet(QStringLiteral("quiet"), CommandLine::tr("No progress on standard error."));
    const QCommandLineOption verbose(QStringLiteral("verbose"),
                                     CommandLine::tr("Also print the log on standard error, the engine libraries' "
                                                     "own messages included."));
    const QCommandLineOption inProcess(QStringLiteral("in-process"),
                                       CommandLine::tr("Run the engines inside this process instead of the "
                                                       "veltrix-analyzer helper (a file that crashes an engine then "
                                                       "ends the run)."));
    const QCommandLineOption timeLimit(QStringLiteral("time-limit"),
                                       CommandLine::tr("Give up a file when its engine makes no progress for S "
                                                       "seconds (default 20; not with --in-process)."),
                                       CommandLine::tr("S"), QStringLiteral("20"));
    // The names serve the help text and the error message. The help names the default separately
    // and lists the others with mid(1), which relies on the default being first in
    // LegacyText::encodings().
    QStringList encodingNames;
    for (const LegacyText::Encoding& encoding : LegacyText::encodings())
        encodingNames.append(encoding.name);
    const QCommandLineOption legacyEncoding(
        QStringLiteral("legacy-encoding"),
        CommandLine::tr("Read image metadata text that is neither UTF-8 nor declared in NAME (default %1; also %2).")
            .arg(LegacyText::defaultEncoding(), encodingNames.mid(1).join(QStringLiteral(", "))),
        QStringLiteral("NAME"), LegacyText::defaultEncoding());
    // An option has to be in this list to be accepted; one that is only declared above is an
    // unknown option to the parser.
    parser.addOptions({format,
                       output,
                       outputDir,
                       compare,
                       sheet,
                       sortBy,
                       descending,
                       noPrivate,
                       hashes,
                       engine,
                       threads,
                       base2,
                       noXattrs,
                       name,
                       search,
                       hideUnknown,
                       extractCovers,
                       extractPreviews,
                       extractAttachments,
                       removeMetadata,
                       dump,
                       timeline,
                       timelineSummary,
                       quiet,
                       verbose,
                       inProcess,
                       timeLimit,
                       legacyEncoding});
    parser.addPositionalArgument(QStringLiteral("PATH"),
                                 CommandLine::tr("Files and folders to analyse; folders are expanded and sorted."),
                                 CommandLine::tr("PATH..."));

    // Qt's own list replaces the bytes of a name that are not UTF-8: the arguments are read here.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(pathFromNative(argv[i]));
    // parse() only reports, where process() would print Qt's own message and exit. Errors
    // therefore take the path of usageError with status 2, and help and version have to be handled
    // by the lines below.
    if (!parser.parse(arguments))
        return usageError(parser.errorText());
    // showHelp() and showVersion() end the program and do not return. They come before the check
    // for a PATH, so that "veltrix-cli --help" alone is valid.
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp(AllAnalysed);
    if (parser.isSet(QStringLiteral("version")))
        parser.showVersion();

    const QStringList paths = parser.positionalArguments();
    if (paths.isEmpty())
        return usageError(CommandLine::tr("no PATH given"));
    const QString fmt = parser.value(format);
    static const QStringList formats = {QStringLiteral("txt"),    QStringLiteral("html"), QStringLiteral("csv"),
                                        QStringLiteral("xml"),    QStringLiteral("json"), QStringLiteral("plist"),
                                        QStringLiteral("summary")};
    if (!formats.contains(fmt))
        return usageError(CommandLine::tr("unknown format '%1' (%2)").arg(fmt, formats.join(QStringLiteral(", "))));
    if (parser.isSet(output) && parser.isSet(outputDir))
        return usageError(CommandLine::tr("-o and -d exclude each other"));
    // With --compare the plist format is let through here, so that the --compare check below
    // refuses it with the message that fits.
    if (fmt == QLatin1String("plist") && !parser.isSet(output) && !parser.isSet(outputDir) && !parser.isSet(compare))
        return usageError(CommandLine::tr("the plist format is binary: give -o FILE or -d DIR"));
    if (parser.isSet(compare) && parser.isSet(outputDir))
        return usageError(CommandLine::tr("--compare writes one file: use -o, not -d"));
    // Looks at whether -f was given, not just at its value: the default "txt" is accepted and
    // later written as csv, but an explicit "-f txt" is refused.
    if (parser.isSet(compare) && parser.isSet(format) && fmt != QLatin1String("csv") && fmt != QLatin1String("html"))
        return usageError(CommandLine::tr("--compare writes csv or html, not %1").arg(fmt));
    // Empty unless --sheet was given and its list was understood. From here on, a value in
    // sheetColumns is what marks a sheet run, both when choosing whether to stream and when
    // producing the output.
    std::optional<SheetColumnList> sheetColumns;
    std::optional<SheetColumn> sheetSort;
    if (parser.isSet(sheet)) {
        QString why;
        if (parser.isSet(compare) || parser.isSet(outputDir))
            return usageError(CommandLine::tr("--sheet writes one file: not with --compare or -d"));
        // The assignment inside the condition is intended: it stores the parsed columns and tests
        // whether there are any. On failure the reason is in why.
        if (!(sheetColumns = SheetColumns::parseList(parser.value(sheet), &why)))
            return usageError(CommandLine::tr("bad --sheet list: %1").arg(why));
        if (parser.isSet(sortBy) && !(sheetSort = SheetColumns::parseColumn(parser.value(sortBy), &why)))
            return usageError(CommandLine::tr("bad --sort column: %1").arg(why));
    } else if (parser.isSet(sortBy) || parser.isSet(descending)) {
        return usageError(CommandLine::tr("--sort and --desc order a --sheet"));
    }
    if (parser.isSet(outputDir) && (fmt == QLatin1String("summary")))
        return usageError(CommandLine::tr("-d writes export files: choose txt, html, csv, xml, json or plist"));
    // The folder is made while the options are checked, so a destination that cannot exist is
    // refused before time is spent on analysing files.
    if (parser.isSet(outputDir) && !ensureFolder(parser.value(outputDir)))
        return usageError(CommandLine::tr("cannot create the folder '%1'").arg(parser.value(outputDir)));
    const QString engineName = parser.value(engine);
    if (engineName != QLatin1String("mediainfo") && engineName != QLatin1String("exiftool"))
        return usageError(CommandLine::tr("unknown engine '%1' (mediainfo or exiftool)").arg(engineName));
    const QString dumpKind = parser.value(dump);
    if (parser.isSet(dump) && !AnalyzerCommand::dumpKinds().contains(dumpKind))
        return usageError(CommandLine::tr("unknown dump '%1' (%2)")
                              .arg(dumpKind, AnalyzerCommand::dumpKinds().join(QStringLiteral(", "))));
    // Each option counts as 0 or 1, so a sum above 1 means that at least two were given, for
    // instance 1 + 0 + 1 = 2.
    if (int(parser.isSet(dump)) + int(parser.isSet(timeline)) + int(parser.isSet(timelineSummary)) > 1)
        return usageError(CommandLine::tr("--dump, --timeline and --timeline-summary exclude each other"));
    // Stays empty unless removal was asked for, and that is what the removal step tests. Unknown
    // group names also give no value, so a misspelt group stops the run before any image is
    // touched.
    std::optional<oEXIV2::_oEXIV2Metadata> removal;
    if (parser.isSet(removeMetadata)) {
        removal = EngineCommand::groupsNamed(parser.value(removeMetadata));
        if (!removal)
            return usageError(CommandLine::tr("unknown metadata groups '%1' (exif, makernote, gps, iptc, xmp)")
                                  .arg(parser.value(removeMetadata)));
    }
    // Goes over pointers to the options, so the same objects serve for isSet() and value() without
    // copies.
    for (const QCommandLineOption* option : {&extractCovers, &extractPreviews, &extractAttachments}) {
        if (parser.isSet(*option) && !ensureFolder(parser.value(*option)))
            return usageError(CommandLine::tr("cannot create the folder '%1'").arg(parser.value(*option)));
    }

    bool limitIsNumber = false;
    const double limitSeconds = parser.value(timeLimit).toDouble(&limitIsNumber);
    if (!limitIsNumber || limitSeconds <= 0 || limitSeconds > 86400)
        return usageError(CommandLine::tr("bad time limit '%1' (seconds, more than 0)").arg(parser.value(timeLimit)));
    const std::optional<QString> encodingName = LegacyText::canonicalName(parser.value(legacyEncoding));
    if (!encodingName)
        return usageError(CommandLine::tr("unknown legacy encoding '%1' (%2)")
                              .arg(parser.value(legacyEncoding), encodingNames.join(QStringLiteral(", "))));
    // For the commands this program starts itself: dumps, timelines, removals and extractions. The
    // analysis through DataCacher takes its limit and in-process choice from the settings below,
    // so a change to either has to be made in both places.
    AnalyzerCommand::Options commandOptions;
    commandOptions.inProcess = parser.isSet(inProcess);
    commandOptions.timeLimit = std::chrono::milliseconds(static_cast<qint64>(limitSeconds * 1000));
    // Each engine command runs in a helper of its own, off this thread; the answer is awaited here.
    const auto runCommand = [&commandOptions](EngineCommand::Kind kind, const QString& path, const QString& argument) {
        return AnalyzerCommand::start({kind, path, argument}, nullptr, {}, commandOptions)->waitForResult();
    };
    // The engine's own reason is preferred; the general text only fills in when it gave none.
    const auto commandFailure = [](const EngineCommand::Result& result, const QString& otherwise) {
        return result.failureReason.isEmpty() ? otherwise : result.failureReason;
    };

    // Used twice, in the settings and in setThreadMode() on the cacher, so that both carry the
    // same mode.
    const std::optional<int> mtMode = threadMode(parser.value(threads));
    if (!mtMode)
        return usageError(CommandLine::tr("unknown thread count '%1' (1, 2, 4, 8 or auto)").arg(parser.value(threads)));

    // The registered defaults, so that the output does not depend on anybody's stored settings;
    // but no picture is decoded for a summary thumbnail, which nothing printed here shows.
    Settings settings(Settings::Source::DefaultsOnly);
    // The option is the opposite of the setting: sizes are in SI units unless --base2 is given.
    // The same holds for --no-xattrs and useSystemMetadata below.
    settings.setValue(QStringLiteral("useSIUnits"), !parser.isSet(base2));
    settings.setValue(QStringLiteral("useSlowThumbProcessing"), false);
    settings.setValue(QStringLiteral("computeFileHashes"), parser.isSet(hashes));
    settings.setValue(QStringLiteral("useSystemMetadata"), !parser.isSet(noXattrs));
    settings.setValue(QStringLiteral("videoUtility"), engineName);
    settings.setValue(QStringLiteral("MTMode"), *mtMode);
    settings.setValue(QStringLiteral("analyzeInProcess"), parser.isSet(inProcess));
    settings.setValue(QStringLiteral("analyzerTimeLimit"), limitSeconds);
    settings.setValue(QStringLiteral("legacyTextEncoding"), *encodingName);
    // The first helper loads its engine libraries while this process loads its own and lists the files.
    const bool timelineRun = parser.isSet(timeline) || parser.isSet(timelineSummary);
    // Comes after all the settings are in place, because the helper is prepared from them. Dumps
    // and timelines do not go through DataCacher but start their own commands, so they skip it.
    if (!parser.isSet(dump) && !timelineRun)
        HelperAnalysisSeam::warmUp(settings);

    // The helpers come set up; this process needs the engines only to analyse files itself.
    if (parser.isSet(inProcess))
        prepareEnginesOnce();

    // The list as the window would show it: folders expanded, sorted like a file manager.
    Progress progress(!parser.isSet(quiet), 0);
    FilelistFiller filler =
        FilelistFiller::fillerWithSourceArray(paths, [&progress](qsizetype found) { progress.found(found); });
    progress.clear();
    filler.sortFilelistNaturally();
    // The list itself stays fixed from here on, so its size and positions can be relied on during
    // the analysis. Its items are shared pointers and do change: results are filled in, and
    // dropped again when streaming.
    const QList<FilelistItemPtr> list = filler.takeFilelist();
    progress.setTotal(list.size());
    int status = AllAnalysed;
    // Holds status by reference and only moves it to SomeFailed. The step that calls it decides
    // whether to go on with the file; a failure here does not stop the run.
    const auto fail = [&status](const FilelistItem& item, const QString& why) {
        printErr(QStringLiteral("%1: %2").arg(item.filename(), why));
        status = SomeFailed;
    };

    if (parser.isSet(dump)) {
        QStringList blocks;
        for (const FilelistItemPtr& item : list) {
            const EngineCommand::Result report = runCommand(EngineCommand::Kind::Dump, item->filename(), dumpKind);
            if (report.ok)
                blocks.append(block(item->prefixedPath(), report.text));
            else
                fail(*item, commandFailure(report, CommandLine::tr("the engine cannot read this file")));
        }
        // All reports are written in one piece after the last file, two blank lines apart. If
        // every file failed, nothing is written and the status alone tells.
        if (!blocks.isEmpty())
            if (!writeOut(Utilities::escapedControlCharacters(blocks.join(QStringLiteral("\n\n\n")) + QLatin1Char('\n'))
                              .toUtf8()))
                return SomeFailed;
        return status;
    }

    if (timelineRun) {
        if (!writeTimelines(list, parser.isSet(timelineSummary), commandOptions, progress, fail))
            return SomeFailed;
        return status;
    }

    // Done before the analysis, so that the results printed afterwards describe the rewritten
    // images. A file whose removal failed is reported and still analysed.
    if (removal) {
        // In helpers like every engine call: an image that crashes the writer fails alone, unchanged.
        const QString groups = EngineCommand::groupsName(*removal);
        for (const FilelistItemPtr& item : list) {
            const EngineCommand::Result result =
                runCommand(EngineCommand::Kind::RemoveMetadata, item->filename(), groups);
            if (!result.ok)
                fail(*item, CommandLine::tr("its metadata could not be removed (%1); the file is unchanged")
                                .arg(commandFailure(result, CommandLine::tr("not an image the engine can rewrite"))));
        }
    }

    // The content search needs a file's parameters, so both writing paths below ask the filter
    // only once the analysis of that file is over.
    FilelistItemFilter filter;
    filter.hideUnknownFiles = parser.isSet(hideUnknown);
    filter.filenameSearch = parser.value(name);
    filter.globalSearch = parser.value(search);

    // Text, summaries, CSV and JSON to standard output go out in list order while the later files
    // are still analysed, and each result is let go once written, so that memory stays flat over
    // any number of files. Everything else (a file written whole, a sheet, a comparison, the
    // extractions' lines) is written at the end.
    const bool summaryFormat = fmt == QLatin1String("summary");
    // For example "-f json" alone streams, while "-f json -o out.json" or "-f json
    // --extract-covers covers" collects everything first. Dumps and timelines have already
    // returned by now.
    const bool streaming = (summaryFormat || StreamedExport::supports(fmt)) && !parser.isSet(output) &&
                           !parser.isSet(outputDir) && !sheetColumns && !parser.isSet(compare) &&
                           !parser.isSet(extractCovers) && !parser.isSet(extractPreviews) &&
                           !parser.isSet(extractAttachments);
    bool outputFailed = false; // named on standard error by writeOut
    StreamedExport streamed(fmt, parser.isSet(noPrivate), [&progress, &outputFailed](const QByteArray& bytes) {
        progress.clear();
        // After the first failure nothing more is written, since the test stops before writeOut.
        // The false returned tells the exporter that its output is no longer taken.
        outputFailed = outputFailed || !writeOut(bytes);
        return !outputFailed;
    });
    qsizetype nextToWrite = 0; // the first file of the list not handled yet, while streaming
    qsizetype blocksWritten = 0;
    bool writeFailed = false;
    // Writes the results of the files done at the front of the list.
    const auto writeReadyResults = [&](bool all) {
        // Stops at the first unfinished file to keep list order. If the second of three files is
        // done first, nothing is written; when the first is done, both go out in the same call.
        // With all set, files that never finished are taken as well and are reported as failed.
        while (!writeFailed && nextToWrite < list.size() && (all || list[nextToWrite]->isDone())) {
            // The position moves on before any of the checks below, so a file that is filtered out
            // or failed is passed once and is not met again.
            FilelistItem& item = *list[nextToWrite++];
            // Comes before the look at the result, so a file left out by the filter is neither
            // reported nor counted as a failure.
            if (filter.isActive() && !filter.accepts(item))
                continue;
            const VeltrixDataPtr data = item.veltrixData();
            if (!data) {
                const QString reason = item.failureReason();
                fail(item, reason.isEmpty() ? CommandLine::tr("no engine can read this file") : reason);
                continue;
            }
            const ExportEntry entry{item.filename(), item.prefixedPath(), data};
            if (summaryFormat) {
                QString text = block(entry.pathPrefix, data->stringForExportGeneral());
                // The separator goes in front of each block but the first one written. Counting
                // written blocks instead of list positions keeps a skipped or failed file from
                // leaving a stray separator.
                if (blocksWritten++ > 0)
                    text.prepend(QLatin1String(TextExportWriter::kSeparator));
                progress.clear();
                writeFailed = !writeOut(Utilities::escapedControlCharacters(text).toUtf8());
            } else {
                writeFailed = !streamed.add(entry);
            }
            // The item gives up its share of the result, and the entry's share goes at the end of
            // this turn. Nothing reads the item's result again, because the position has already
            // moved past it.
            item.setVeltrixData(nullptr);
        }
    };
    // Summaries are written directly by the function above and make no use of the streamed export,
    // so it is only begun and finished for the other formats.
    if (streaming && !summaryFormat && !streamed.begin())
        return SomeFailed;

    qsizetype analysed = 0;
    // Declared after everything its callback refers to. Locals are destroyed in reverse order, so
    // the cacher goes first and its signals cannot reach variables that no longer exist.
    DataCacher cacher(settings);
    cacher.setThreadMode(*mtMode);
    QObject::connect(&cacher, &DataCacher::dataCacherNewObjectReady, [&](const DataCacherNotice& notice) {
        // Counts finished analyses, not positions in the list: with several threads "[3/10]" is
        // the third file to finish. Notices of another kind, or without a file, do not advance it.
        if (notice.status == DataCacherNotice::Analysed && notice.file)
            progress.step(++analysed, notice.file->prefixedPath());
        if (streaming) {
            writeReadyResults(false);
            // Once output has failed, further analysis serves nothing, so the event loop is left
            // without waiting for the other files.
            if (writeFailed)
                QCoreApplication::quit();
        }
    });
    // Queued on purpose: quit() has no effect before exec() runs. Should the workers end while
    // processFiles() is still being called, the queued call waits for the loop and ends it; a
    // direct one would be lost and exec() would not return.
    QObject::connect(&cacher, &DataCacher::workersDidEnd, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    // With an empty list there are no workers to wait for, so the loop is not entered. The output
    // is still completed below.
    if (!list.isEmpty()) {
        cacher.processFiles(list);
        QCoreApplication::exec();
    }
    progress.clear();
    if (streaming) {
        // Takes what is left in the list, done or not. After a failed write the loop condition
        // stops it at once, so it does nothing.
        writeReadyResults(true);
        // Summaries and text end with a newline, as they do on the path that collects everything.
        // CSV and JSON end as finish() leaves them. The newline after text is only tried if
        // finish() succeeded.
        if (!writeFailed)
            writeFailed = summaryFormat ? !writeOut("\n")
                                        : !streamed.finish() || (fmt == QLatin1String("txt") && !writeOut("\n"));
        if (writeFailed) {
            // A failed write was already named by writeOut. For the streamed formats outputFailed
            // records that, so this message is left for an export that could not be produced.
            // Summaries bypass that flag, and with them a failure can only come from writeOut,
            // hence the second test.
            if (!outputFailed && !summaryFormat)
                printErr(CommandLine::tr("the %1 export could not be produced").arg(fmt));
            return SomeFailed;
        }
        return status;
    }

    ExportEntryList entries;
    for (const FilelistItemPtr& item : list) {
        // A file the name or content search leaves out is no concern of this run, failed or not.
        if (filter.isActive() && !filter.accepts(*item))
            continue;
        const VeltrixDataPtr data = item->veltrixData();
        if (!data) {
            const QString reason = item->failureReason();
            fail(*item, reason.isEmpty() ? CommandLine::tr("no engine can read this file") : reason);
            continue;
        }
        entries.append({item->filename(), item->prefixedPath(), data});
        const QString& path = item->filename();
        // Pairs each extraction option with the test whether the file has anything to extract, the
        // engine command and the message for a failure. The messages are only marked for
        // translation here and are translated when needed.
        const struct {
            const QCommandLineOption& option;
            bool applies;
            EngineCommand::Kind kind;
            const char* failure;
        } extractions[] = {
            {extractCovers, data->hasCover(), EngineCommand::Kind::ExtractCovers,
             QT_TRANSLATE_NOOP("CommandLine", "its covers could not be written")},
            {extractPreviews, data->hasPreviews(), EngineCommand::Kind::ExtractPreviews,
             QT_TRANSLATE_NOOP("CommandLine", "its previews could not be written")},
            {extractAttachments, isMatroska(data->format()), EngineCommand::Kind::ExtractAttachments,
             QT_TRANSLATE_NOOP("CommandLine", "its attachments could not be written")},
        };
        for (const auto& extraction : extractions) {
            // A file without covers, previews or a Matroska container is passed over silently;
            // that is not a failure.
            if (!parser.isSet(extraction.option) || !extraction.applies)
                continue;
            const EngineCommand::Result result = runCommand(extraction.kind, path, parser.value(extraction.option));
            // Printed before the result is checked, so files written before a failure are still
            // listed. A line reads "/v/a.mkv -> covers/a.jpg". These lines go to standard output
            // at once, ahead of any export written there.
            for (const QString& written : result.written)
                if (!writeOut(
                        Utilities::escapedControlCharacters(path + QStringLiteral(" -> ") + written + QLatin1Char('\n'))
                            .toUtf8()))
                    return SomeFailed;
            if (!result.ok)
                fail(*item, commandFailure(result, CommandLine::tr(extraction.failure)));
        }
    }

    // No value means that the export could not be produced, which is different from an export of
    // zero bytes. Each branch below fills it, except -d, which writes its own files and returns.
    std::optional<QByteArray> bytes;
    if (sheetColumns) {
        // Standard output feeds other programs: the byte order mark only goes into files.
        const SheetTable table = SheetExport::tableForEntries(entries, *sheetColumns, sheetSort,
                                                              parser.isSet(descending), parser.isSet(noPrivate));
        bytes = parser.isSet(output) ? SheetExport::csvData(table)
                                     : NativePath::escapedBytes(SheetExport::csvText(table)).toUtf8();
    } else if (parser.isSet(compare)) {
        QList<VeltrixDataPtr> results;
        for (const ExportEntry& entry : entries)
            results.append(entry.data);
        // The limit is the registered default: the settings were created without stored values,
        // and no option changes this one.
        const Comparison comparison = ComparisonContentBuilder::comparisonForResults(
            results, settings.intValue(QStringLiteral("compareFilesLimit")), parser.isSet(noPrivate));
        // Anything but html means csv here, including the default "txt"; other formats given
        // explicitly were refused with the options.
        bytes = ComparisonExport::exportDataForFormat(fmt == QLatin1String("html") ? QStringLiteral("html")
                                                                                   : QStringLiteral("csv"),
                                                      comparison.content, comparison.description);
    } else if (fmt == QLatin1String("summary")) {
        // Reached when summaries go to a file with -o or are combined with an extraction;
        // otherwise they have been streamed already.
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
            // The handler sets this through a reference and the value is read right after the
            // call, which works because the destination answers within the call. It stays -1 when
            // there were no entries to export; only a value above 0 counts as failure.
            int code = -1;
            if (!entries.isEmpty())
                exporter.doExportInSeparateFilesWithCompletionHandler([&code](int c) { code = c; });
            for (const VeltrixExporter::Failure& failure : exporter.failures())
                printErr(QStringLiteral("%1: cannot be written (%2)").arg(failure.file, failure.reason));
            if (code > 0) {
                // The general message is only for a failure that no single file accounts for;
                // those with a file were named just above.
                if (exporter.failures().isEmpty())
                    printErr(CommandLine::tr("the export files could not be written"));
                status = SomeFailed;
            }
            return status;
        }
        // Gives the bytes back instead of asking the destination for a file, so that the common
        // code below can send them to standard output or to -o.
        bytes = exporter.prepare(fmt, entries);
        if (bytes && fmt == QLatin1String("txt"))
            bytes->append('\n');
    }
    if (!bytes) {
        printErr(CommandLine::tr("the %1 export could not be produced").arg(fmt));
        return SomeFailed;
    }
    if (!parser.isSet(output)) {
        if (!writeOut(*bytes))
            return SomeFailed;
    } else if (const int error = FileWriting::replaceAtomically(parser.value(output), *bytes); error != 0) {
        // All or nothing: the earlier file of that name, if any, is as it was.
        printErr(CommandLine::tr("%1: cannot be written (%2)").arg(parser.value(output), FileWriting::describe(error)));
        return SomeFailed;
    }
    // Can be SomeFailed although the output was written completely: files that failed are left
    // out, and the others are exported as usual.
    return status;
}
