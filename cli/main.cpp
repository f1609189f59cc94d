// veltrix-cli: the analyses and exports of Veltrix from a terminal.

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

namespace {

enum ExitStatus { AllAnalysed = 0, SomeFailed = 1, BadUsage = 2 };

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
    parser.addPositionalArgument(QStringLiteral("PATH"), QStringLiteral("Files and folders to analyse."),
                                 QStringLiteral("PATH..."));

    if (!parser.parse(QCoreApplication::arguments())) {
        std::fprintf(stderr, "veltrix-cli: %s\n", qUtf8Printable(parser.errorText()));
        std::fprintf(stderr, "Try 'veltrix-cli --help' for more information.\n");
        return BadUsage;
    }
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp(AllAnalysed);
    if (parser.isSet(QStringLiteral("version")))
        parser.showVersion();

    if (parser.positionalArguments().isEmpty()) {
        std::fprintf(stderr, "veltrix-cli: no PATH given\nTry 'veltrix-cli --help' for more information.\n");
        return BadUsage;
    }
    std::fprintf(stderr, "veltrix-cli: this build has no analysis engine yet\n");
    return SomeFailed;
}
