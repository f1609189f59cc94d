// Resident memory over hours of use: a list of files analysed through the helpers as the window
// does (results kept on their list items), the list cleared, and the files analysed again, several
// times over. Prints one line per pass and per clearing, then the last pass against the first.
//   bench_memory [--files N] [--passes P] [--threads T] [--fresh-names] [FOLDER...]
// The files are the media and image files under the folders (default: the test fixtures), linked
// N times in all (default 10,000) into a temporary folder. With --fresh-names every pass links
// them under new names, as a user opening other files would; otherwise each pass sees the same
// names. "pooled texts" counts the shared text pool's entries. After each clearing the allocator
// is asked to hand its free pages back, so the next pass starts from what is really in use.

#include "core/TextPool.h"
#include "pipeline/DataCacher.h"
#include "pipeline/Settings.h"
#include "pipeline/analyzer/AnalyzerLauncher.h"
#include "pipeline/analyzer/AnalyzerService.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <fstream>
#include <malloc.h>
#include <string>

namespace {

double residentMb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

QStringList filesUnder(const QStringList& folders)
{
    static const QStringList kinds = {"*.mp3",  "*.m4a", "*.mp4",  "*.mov",  "*.mkv", "*.wav", "*.avi", "*.ogg",
                                      "*.flac", "*.jpg", "*.heic", "*.avif", "*.png", "*.tif", "*.cr2", "*.nef"};
    QStringList files;
    for (const QString& folder : folders) {
        QDirIterator it(folder, kinds, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files.append(it.next());
    }
    files.sort();
    return files;
}

QStringList linkCopies(const QStringList& files, int count, const QString& folder)
{
    QDir().mkpath(folder);
    QStringList links;
    for (int i = 0; i < count; ++i) {
        const QString& source = files[i % files.size()];
        const QString link = QDir(folder).filePath(
            QStringLiteral("%1-%2").arg(i, 5, 10, QLatin1Char('0')).arg(QFileInfo(source).fileName()));
        if (QFile::exists(link) || QFile::link(source, link))
            links.append(link);
    }
    return links;
}

// Analyses the files as the window does and keeps the items with their results.
QList<FilelistItemPtr> analyse(const Settings& settings, const QStringList& paths, int threads)
{
    QList<FilelistItemPtr> items;
    for (const QString& path : paths)
        items.append(FilelistItem::itemWithFilenameAndPrefixedPath(path, QFileInfo(path).fileName()));
    DataCacher cacher(settings);
    cacher.setThreadMode(threads);
    qsizetype answered = 0;
    QEventLoop loop;
    QObject::connect(&cacher, &DataCacher::dataCacherNewObjectReady, &loop, [&](const DataCacherNotice&) {
        if (++answered == items.size())
            loop.quit();
    });
    cacher.processFiles(items);
    loop.exec();
    return items;
}

} // namespace

int main(int argc, char** argv)
{
    AnalyzerLauncher::startEarly(&AnalyzerService::run);
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication app(argc, argv);
    int count = 10000;
    int passes = 2;
    int threads = 1;
    bool freshNames = false;
    QStringList folders;
    const QStringList args = app.arguments().mid(1);
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--files") && i + 1 < args.size())
            count = args[++i].toInt();
        else if (args[i] == QLatin1String("--passes") && i + 1 < args.size())
            passes = args[++i].toInt();
        else if (args[i] == QLatin1String("--threads") && i + 1 < args.size())
            threads = args[++i].toInt();
        else if (args[i] == QLatin1String("--fresh-names"))
            freshNames = true;
        else
            folders.append(args[i]);
    }
    if (folders.isEmpty())
        folders = {QStringLiteral(VELTRIX_FIXTURES_DIR "/media"), QStringLiteral(VELTRIX_FIXTURES_DIR "/image")};
    const QStringList files = filesUnder(folders);
    QTemporaryDir links;
    if (files.isEmpty() || !links.isValid() || count < 1 || passes < 1) {
        std::fprintf(stderr, "nothing to analyse\n");
        return 2;
    }

    Settings settings(Settings::Source::DefaultsOnly);
    double first = 0;
    double last = 0;
    for (int pass = 1; pass <= passes; ++pass) {
        const QString folder =
            links.filePath(freshNames ? QStringLiteral("pass%1").arg(pass) : QStringLiteral("files"));
        const QStringList paths = linkCopies(files, count, folder);
        QList<FilelistItemPtr> items = analyse(settings, paths, threads);
        qsizetype results = 0;
        for (const FilelistItemPtr& item : items)
            results += item->veltrixData() ? 1 : 0;
        last = residentMb();
        if (pass == 1)
            first = last;
        std::printf("pass %d: %lld files, %lld results, resident %.1f MB, pooled texts %zu\n", pass,
                    static_cast<long long>(items.size()), static_cast<long long>(results), last, internedTextCount());
        items.clear();
        const double cleared = residentMb();
        // The allocator keeps freed pages for reuse; handing them back shows what was really freed.
        ::malloc_trim(0);
        std::printf("cleared: resident %.1f MB (%.1f MB once free pages are handed back), pooled texts %zu\n", cleared,
                    residentMb(), internedTextCount());
        std::fflush(stdout);
    }
    std::printf("last pass / first pass: %.3f (goal <= 1.10)\n", last / first);
    return 0;
}
