// veltrix-cli: the analyses and exports of Veltrix from a terminal.

#include "core/VeltrixData.h"
#include "engines/image/oEXIV2.h"
#include "engines/media/oMediaInfo.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <unistd.h>

namespace {

enum ExitStatus { AllAnalysed = 0, SomeFailed = 1, BadUsage = 2 };

void printErr(const QString& text)
{
    std::fprintf(stderr, "veltrix-cli: %s\n", qUtf8Printable(text));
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
                     qUtf8Printable(name));
        std::fflush(stderr);
    }
    void clear()
    {
        if (m_enabled)
            std::fprintf(stderr, "\r\033[K");
    }

private:
    bool m_enabled;
    qsizetype m_total;
};

}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("veltrix-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VELTRIX_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Inspects media files: technical parameters and metadata tags."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption format({QStringLiteral("f"), QStringLiteral("format")},
                                    QStringLiteral("Output format: txt (default) or summary."), QStringLiteral("FMT"),
                                    QStringLiteral("txt"));
    const QCommandLineOption noPrivate(QStringLiteral("no-private"),
                                       QStringLiteral("Leave out the private file information."));
    const QCommandLineOption hashes(QStringLiteral("hashes"), QStringLiteral("Compute MD5 and SHA-1 digests."));
    const QCommandLineOption base2(QStringLiteral("base2"), QStringLiteral("Sizes in KiB, MiB, GiB."));
    const QCommandLineOption noXattrs(QStringLiteral("no-xattrs"), QStringLiteral("Skip extended attributes."));
    const QCommandLineOption extractCovers(QStringLiteral("extract-covers"),
                                           QStringLiteral("Write the covers of each file into DIR."),
                                           QStringLiteral("DIR"));
    const QCommandLineOption dump(QStringLiteral("dump"),
                                  QStringLiteral("Print an engine's own report instead: mediainfo, "
                                                 "mediainfo-complete, mediainfo-trace."),
                                  QStringLiteral("KIND"));
    const QCommandLineOption quiet(QStringLiteral("quiet"), QStringLiteral("No progress on standard error."));
    parser.addOptions({format, noPrivate, hashes, base2, noXattrs, extractCovers, dump, quiet});
    parser.addPositionalArgument(QStringLiteral("PATH"), QStringLiteral("Files to analyse."),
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
    if (fmt != QLatin1String("txt") && fmt != QLatin1String("summary"))
        return usageError(QStringLiteral("unknown format '%1' (txt or summary)").arg(fmt));
    const QString dumpKind = parser.value(dump);
    if (parser.isSet(dump) && dumpKind != QLatin1String("mediainfo") && dumpKind != QLatin1String("mediainfo-complete") &&
        dumpKind != QLatin1String("mediainfo-trace"))
        return usageError(QStringLiteral("unknown dump '%1'").arg(dumpKind));
    const QString coversDir = parser.value(extractCovers);
    if (parser.isSet(extractCovers) && !QDir().mkpath(coversDir))
        return usageError(QStringLiteral("cannot create the folder '%1'").arg(coversDir));

    oEXIV2::setupLibrary();
    oMediaInfo::setupLibrary();

    // The registered defaults, so that the output does not depend on anybody's stored settings.
    const QVariantMap options{
        {QStringLiteral("useSIUnits"), !parser.isSet(base2)},
        {QStringLiteral("useSlowThumbProcessing"), true},
        {QStringLiteral("displayOtherTracksInGeneral"), false},
        {QStringLiteral("computeFileHashes"), parser.isSet(hashes)},
        {QStringLiteral("skipExtAttributes"), parser.isSet(noXattrs)},
        {QStringLiteral("videoUtility"), QStringLiteral("mediainfo")},
    };

    int status = AllAnalysed;
    QStringList blocks;
    Progress progress(!parser.isSet(quiet), paths.size());
    for (qsizetype i = 0; i < paths.size(); ++i) {
        const QString& path = paths[i];
        const QString shown = QFileInfo(path).fileName().isEmpty() ? path : QFileInfo(path).fileName();
        progress.step(i + 1, shown);
        if (QFileInfo(path).isDir()) {
            printErr(QStringLiteral("%1: is a folder; give the files inside it").arg(path));
            status = SomeFailed;
            continue;
        }
        if (parser.isSet(dump)) {
            const std::optional<QString> report = dumpKind == QLatin1String("mediainfo")
                                                      ? oMediaInfo::InformOnFile(path)
                                                  : dumpKind == QLatin1String("mediainfo-complete")
                                                      ? oMediaInfo::InformCompleteOnFile(path)
                                                      : oMediaInfo::InformTraceOnFile(path);
            if (!report) {
                printErr(QStringLiteral("%1: the media engine cannot read this file").arg(path));
                status = SomeFailed;
                continue;
            }
            blocks.append(QStringLiteral("%1\n%2\n%3").arg(shown, QString(shown.size(), QLatin1Char('-')), *report));
            continue;
        }

        VeltrixData data(path);
        data.setInitOptions(options);
        if (!data.doProcessWithImages()) {
            printErr(QStringLiteral("%1: no engine can read this file").arg(path));
            status = SomeFailed;
            continue;
        }
        const QString text = fmt == QLatin1String("summary") ? data.stringForExportGeneral()
                             : parser.isSet(noPrivate)       ? data.stringForExportTextWithoutFilePrivate()
                                                             : data.stringForExportText();
        blocks.append(QStringLiteral("%1\n%2\n%3").arg(shown, QString(shown.size(), QLatin1Char('-')), text));
        if (parser.isSet(extractCovers) && data.hasCover()) {
            QStringList written;
            if (!oMediaInfo::saveCoversOfFile(path, coversDir, &written) || written.isEmpty())
                printErr(QStringLiteral("%1: could not write its covers").arg(path));
        }
    }
    progress.clear();
    if (!blocks.isEmpty())
        writeOut(blocks.join(QStringLiteral("\n\n\n")) + QLatin1Char('\n'));
    return status;
}
