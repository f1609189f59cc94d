// veltrix: the windowed application. A second invocation hands its files to the running one and
// exits; the first opens one window for its files, or one empty window without any.

#include "app/AppController.h"
#include "app/InstanceChannel.h"
#include "core/NativePath.h"
#include "core/Translations.h"
#include "pipeline/analyzer/AnalyzerLauncher.h"
#include "pipeline/analyzer/AnalyzerService.h"

#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <QUrl>

namespace {

// Paths from the command line or from a file manager's "Open With" (which may pass file URLs),
// made absolute so that the running instance reads them from its own folder.
// Read from the bytes: Qt's own list replaces those of a name that are not UTF-8.
QStringList absolutePathsFromArguments(int argc, char** argv)
{
    QStringList paths;
    for (int i = 1; i < argc; ++i) {
        const QString argument = pathFromNative(argv[i]);
        if (argument.isEmpty())
            continue;
        const QUrl url(argument);
        const QString path = url.isLocalFile() ? NativePath::fromUrl(url) : argument;
        paths.append(NativePath::absolute(path));
    }
    return paths;
}

} // namespace

int main(int argc, char** argv)
{
    // Before QApplication starts any thread.
    AnalyzerLauncher::startEarly(&AnalyzerService::run);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Veltrix"));
    QApplication::setApplicationDisplayName(QStringLiteral("Veltrix"));
    QApplication::setDesktopFileName(QStringLiteral("veltrix"));
    Translations::install();
    QApplication::setWindowIcon(
        QIcon::fromTheme(QStringLiteral("veltrix"), QIcon::fromTheme(QStringLiteral("applications-multimedia"))));

    const QStringList paths = absolutePathsFromArguments(argc, argv);
    if (InstanceChannel::handOver(paths))
        return 0;

    AppController::initialize();
    AppController controller;
    if (!controller.startInstanceChannel() && InstanceChannel::handOver(paths))
        return 0;
    if (paths.isEmpty())
        controller.openEmptyWindow();
    else
        controller.applicationOpenFiles(paths);
    return QApplication::exec();
}
