#include "app/AppController.h"

#include "app/InstanceChannel.h"
#include "app/MainView.h"
#include "app/MainWindowController.h"
#include "app/panes/StreamsTable.h"
#include "core/Log.h"
#include "export/TextExportWriter.h"
#include "pipeline/AnalysisSeam.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QIcon>
#include <QMessageBox>

namespace {

AppController* g_shared = nullptr;

} // namespace

void AppController::initialize()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // Without a desktop session Qt knows no icon theme; the one Debian always ships stands in.
    if (QIcon::fallbackThemeName().isEmpty() || QIcon::fallbackThemeName() == QStringLiteral("hicolor"))
        QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
    setUpEnginesOnce();
}

AppController* AppController::sharedAppController()
{
    return g_shared;
}

AppController::AppController(const std::optional<QString>& settingsFile, QObject* parent)
    : QObject(parent),
      m_settings(settingsFile ? std::make_unique<Settings>(*settingsFile) : std::make_unique<Settings>())
{
    g_shared = this;
    m_exportTypes = {
        {QStringLiteral("Text"), QStringLiteral("txt"), QStringLiteral("txt")},
        {QStringLiteral("HTML"), QStringLiteral("html"), QStringLiteral("html")},
        {QStringLiteral("CSV"), QStringLiteral("csv"), QStringLiteral("csv")},
        {QStringLiteral("XML"), QStringLiteral("xml"), QStringLiteral("xml")},
        {QStringLiteral("JSON"), QStringLiteral("json"), QStringLiteral("json")},
        {QStringLiteral("plist"), QStringLiteral("plist"), QStringLiteral("plist")},
    };
    auto applyQuitRule = [this] {
        qApp->setQuitOnLastWindowClosed(m_settings->boolValue(QStringLiteral("terminateAppWhenAllWindowsClosed")));
    };
    applyQuitRule();
    connect(m_settings.get(), &Settings::changed, this, [applyQuitRule](const QString& key) {
        if (key == QStringLiteral("terminateAppWhenAllWindowsClosed"))
            applyQuitRule();
    });
    connect(qApp, &QCoreApplication::aboutToQuit, this, &AppController::applicationWillTerminate);
}

AppController::~AppController()
{
    // Windows still open close with their controller (tests drop theirs this way).
    const QList<MainWindowController*> open = m_windows;
    for (MainWindowController* window : open)
        delete window;
    m_settings->sync();
    if (g_shared == this)
        g_shared = nullptr;
}

bool AppController::startInstanceChannel()
{
    m_channel = std::make_unique<InstanceChannel>();
    connect(m_channel.get(), &InstanceChannel::filesReceived, this, [this](const QStringList& paths) {
        VLOG("Files handed over by another invocation: %lld", static_cast<long long>(paths.size()));
        applicationOpenFiles(paths);
    });
    return m_channel->listen();
}

std::optional<QString> AppController::extensionForExportType(const QString& id) const
{
    for (const ExportType& type : m_exportTypes)
        if (type.id == id)
            return type.extension;
    return std::nullopt;
}

MainWindowController* AppController::openEmptyWindow()
{
    return _showNewWindowForFiles();
}

MainWindowController* AppController::_showNewWindowForFiles()
{
    auto* window = new MainWindowController(*this, *m_settings);
    window->myView()->setAnalysisSeamFactory(m_seamFactory);
    m_windows.append(window);
    const int openTab = m_settings->intValue(QStringLiteral("openTab"));
    window->setCurrentTab(openTab != 0 ? openTab - 1 : m_settings->intValue(QStringLiteral("lastTab")));
    window->myView()->setWrapLongLines();
    // The summary's stream lines sit on the window's own background.
    StreamsTable* streams = window->myView()->generalStreamsTable();
    streams->setFrameShape(QFrame::NoFrame);
    streams->viewport()->setAutoFillBackground(false);
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

MainWindowController* AppController::doWorkInNewWindow(const QList<QUrl>& urls)
{
    MainWindowController* window = _showNewWindowForFiles();
    window->processUrls(urls);
    return window;
}

MainWindowController* AppController::doWorkInFirstWindow(const QList<QUrl>& urls)
{
    MainWindowController* window = m_windows.isEmpty() ? _showNewWindowForFiles() : m_windows.first();
    window->processUrls(urls);
    return window;
}

void AppController::processTemporaryFilesInNewWindow(const QStringList& paths, const QString& folder)
{
    m_tempFiles.append(folder);
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls.append(QUrl::fromLocalFile(path));
    doWorkInNewWindow(urls);
}

MainWindowController* AppController::keyMainWindow() const
{
    auto* active = qobject_cast<MainWindowController*>(QApplication::activeWindow());
    if (active && m_windows.contains(active))
        return active;
    // Offscreen and freshly started sessions may have no active window: the front one stands in.
    return m_windows.isEmpty() ? nullptr : m_windows.last();
}

void AppController::applicationOpenFiles(const QStringList& paths)
{
    if (paths.isEmpty()) {
        MainWindowController* window = keyMainWindow();
        if (!window)
            openEmptyWindow();
        else {
            window->raise();
            window->activateWindow();
        }
        return;
    }
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls.append(QUrl::fromLocalFile(path));
    MainWindowController* key = keyMainWindow();
    if (key && key->worker().countToProcess() == 0 && key->worker().countProcessed() == 0 &&
        key->myView()->filelist().isEmpty()) {
        key->processUrls(urls);
        key->raise();
        key->activateWindow();
        return;
    }
    doWorkInNewWindow(urls);
}

void AppController::windowClosed(MainWindowController* window)
{
    m_settings->setValue(QStringLiteral("lastTab"), window->currentTab());
    m_windows.removeAll(window);
    if (m_draggingSourceWindow == window)
        m_draggingSourceWindow = nullptr;
}

void AppController::applicationWillTerminate()
{
    for (const QString& folder : std::as_const(m_tempFiles)) {
        QDir dir(folder);
        if (dir.exists() && !dir.removeRecursively())
            VLOG("Warning: failed to remove temp folder, error %s",
                 qPrintable(QStringLiteral("could not remove %1").arg(folder)));
    }
    m_tempFiles.clear();
    QDir previews(QDir::temp().filePath(QStringLiteral("_Previews")));
    if (previews.exists() && !previews.removeRecursively())
        VLOG("Warning: failed to remove covers temp folder, error %s",
             qPrintable(QStringLiteral("could not remove %1").arg(previews.path())));
    m_settings->sync();
}

void AppController::openFile()
{
    const QList<QUrl> urls = QFileDialog::getOpenFileUrls(nullptr, tr("Open"));
    if (!urls.isEmpty())
        doWorkInNewWindow(urls);
}
