/*
 * Keeps the application's windows, shared settings and temporary folders together from start to
 * exit. Paths from another invocation arrive through the channel and go to applicationOpenFiles,
 * which notes them as recent and picks an untouched window or makes a new one. New windows are
 * built in _showNewWindowForFiles, which registers and configures them before any file is
 * processed. Closing windows report back through windowClosed, and the quit signal triggers the
 * clean-up of temporary folders. initialize needs a live QApplication, since it installs a
 * translator on it.
 */
#include "app/AppController.h"

#include "app/InstanceChannel.h"
#include "app/MainView.h"
#include "app/MainWindowController.h"
#include "app/panes/StreamsTable.h"
#include "core/Log.h"
#include "core/NativePath.h"
#include "core/Translations.h"
#include "export/TextExportWriter.h"
#include "pipeline/AnalysisSeam.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QIcon>
#include <QLocale>
#include <QMessageBox>
#include <QTranslator>

namespace {

// Points to the controller constructed last; its destructor clears it.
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
    // Without a translation of the user's language, the English file gives the plural forms of
    // the counted texts ("1 file", "2 files"); installed after a translation, it would hide it.
    if (Translations::loadedLanguage().isEmpty()) {
        // Parented to the application because installTranslator does not take ownership.
        auto* translator = new QTranslator(qApp);
        if (translator->load(QStringLiteral(":/i18n/veltrix_en.qm")))
            QCoreApplication::installTranslator(translator);
        else
            delete translator;
    }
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
    auto applyQuitRule = [this] {
        qApp->setQuitOnLastWindowClosed(m_settings->get(SettingKeys::terminateAppWhenAllWindowsClosed));
    };
    // Applies the stored value once; the connection below repeats it when that one setting
    // changes.
    applyQuitRule();
    connect(m_settings.get(), &Settings::changed, this, [applyQuitRule](const QString& key) {
        if (key == SettingKeys::terminateAppWhenAllWindowsClosed)
            applyQuitRule();
    });
    connect(qApp, &QCoreApplication::aboutToQuit, this, &AppController::applicationWillTerminate);
}

AppController::~AppController()
{
    // Windows still open close with their controller (tests drop theirs this way).
    const QList<MainWindowController*> open = m_windows;
    // Walks a copy because windowClosed removes entries from m_windows, which would disturb a loop
    // over the list itself.
    for (MainWindowController* window : open)
        delete window;
    // Comes after the windows are gone, so that a last tab stored through windowClosed is written
    // too.
    m_settings->sync();
    // A newer controller may have taken the pointer over; it must not be cleared then.
    if (g_shared == this)
        g_shared = nullptr;
}

bool AppController::startInstanceChannel()
{
    m_channel = std::make_unique<InstanceChannel>();
    // Connected before listening starts, so that no handed-over files arrive without a receiver.
    connect(m_channel.get(), &InstanceChannel::filesReceived, this, [this](const QStringList& paths) {
        VLOG("Files handed over by another invocation: %lld", static_cast<long long>(paths.size()));
        applicationOpenFiles(paths);
    });
    return m_channel->listen();
}

MainWindowController* AppController::openEmptyWindow()
{
    return _showNewWindowForFiles();
}

MainWindowController* AppController::_showNewWindowForFiles()
{
    auto* window = new MainWindowController(*this, *m_settings);
    // Must precede processUrls, so callers hand over files only after this method returns.
    window->myView()->setAnalysisSeamFactory(m_seamFactory);
    m_windows.append(window);
    const int openTab = m_settings->get(SettingKeys::openTab);
    // The setting counts tabs from 1 and keeps 0 for the last used tab: 3 opens index 2, 0 opens
    // lastTab.
    window->setCurrentTab(openTab != 0 ? openTab - 1 : m_settings->get(SettingKeys::lastTab));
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

void AppController::processTemporaryFilesInNewWindow(const QStringList& paths, const QString& folder)
{
    // Recorded before the work starts; applicationWillTerminate deletes the folders in this list.
    m_tempFiles.append(folder);
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls.append(NativePath::toUrl(path));
    doWorkInNewWindow(urls);
}

MainWindowController* AppController::keyMainWindow() const
{
    auto* active = qobject_cast<MainWindowController*>(QApplication::activeWindow());
    // The active window can be a dialog, for which the cast gives null, or a main window already
    // taken off the list.
    if (active && m_windows.contains(active))
        return active;
    // Offscreen and freshly started sessions may have no active window: the front one stands in.
    return m_windows.isEmpty() ? nullptr : m_windows.last();
}

namespace {

// The settings file holds Unicode text: a path that is not UTF-8 is kept as its bytes, in Base64
// after this mark (no stored path is relative, so none starts with it).
const QString kStoredBytes = QStringLiteral("bytes:");

QString storedPath(const QString& path)
{
    // Ordinary paths are stored readable as they are; the marked form is only for bytes that text
    // cannot carry.
    if (!NativePath::hasUndecodableBytes(path))
        return path;
    return kStoredBytes + QString::fromLatin1(nativePath(path).toBase64());
}

QString pathFromStored(const QString& stored)
{
    if (!stored.startsWith(kStoredBytes))
        return stored;
    // Undoes storedPath: drops the six characters of the mark, then decodes the rest back to the
    // native bytes.
    return pathFromNative(QByteArray::fromBase64(QStringView(stored).mid(kStoredBytes.size()).toLatin1()));
}

} // namespace

void AppController::noteRecentDocuments(const QList<QUrl>& urls)
{
    // Walking the new URLs backwards and prepending keeps their order: with A, B stored and C, A
    // given, A is moved to the front, then C, which leaves C, A, B.
    QStringList recent = recentDocuments();
    // The first given ends up first.
    for (auto url = urls.crbegin(); url != urls.crend(); ++url) {
        if (!url->isLocalFile())
            continue;
        // Made absolute first, so that one file given in relative and absolute form is recognised
        // as the same entry by removeAll.
        const QString path = NativePath::absolute(NativePath::fromUrl(*url));
        recent.removeAll(path);
        recent.prepend(path);
    }
    // Trimming from the back drops the oldest entries; of twelve files given at once the first ten
    // stay.
    while (recent.size() > kRecentDocumentsLimit)
        recent.removeLast();
    QStringList stored;
    for (const QString& path : recent)
        stored.append(storedPath(path));
    m_settings->set(SettingKeys::recentDocuments, stored);
}

QStringList AppController::recentDocuments() const
{
    QStringList recent;
    for (const QString& stored : m_settings->get(SettingKeys::recentDocuments))
        recent.append(pathFromStored(stored));
    return recent;
}

void AppController::clearRecentDocuments()
{
    m_settings->reset(SettingKeys::recentDocuments);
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
        urls.append(NativePath::toUrl(path));
    noteRecentDocuments(urls);
    MainWindowController* key = keyMainWindow();
    // A window is reused only if nothing is queued, nothing was processed and its file list is
    // empty, so earlier results are not mixed with the new files.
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
    // Reads the tab from the window, so the call must come while the window is still intact.
    m_settings->set(SettingKeys::lastTab, window->currentTab());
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
    // Forgets the folders whose removal failed as well, so a second call does not try them again.
    m_tempFiles.clear();
    QDir previews(QDir::temp().filePath(QStringLiteral("_Previews")));
    if (previews.exists() && !previews.removeRecursively())
        VLOG("Warning: failed to remove covers temp folder, error %s",
             qPrintable(QStringLiteral("could not remove %1").arg(previews.path())));
    // Settings are written last, after the clean-up, whether or not the folders could be removed.
    m_settings->sync();
}

void AppController::openFile()
{
    const QList<QUrl> urls = QFileDialog::getOpenFileUrls(nullptr, tr("Open"));
    // A cancelled dialog gives an empty list, and no window is opened.
    if (!urls.isEmpty())
        doWorkInNewWindow(urls);
}
