// The Open With menu built from a fake application list: order, names, separators, disabled
// entries and what is launched.

#include "app/openwith/GioApplicationCatalog.h"
#include "app/openwith/OpenWithMenuHelper.h"

#include "app/openwith/ApplicationChooserDialog.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// An in-memory catalog that answers from its maps and records each launch and choice. It can be
// copied, so a test can fill one and hand copies of it to further helpers.
struct FakeCatalog : ApplicationCatalog {
    QHash<QString, QList<OpenWithApplication>> byType;
    QHash<QString, OpenWithApplication> defaults;
    // Counts calls of applicationsForType alone; asking for a default does not raise it.
    int queries = 0;
    // Application id and paths of each launch, in call order.
    QList<std::pair<QString, QStringList>> launches;
    QList<QStringList> choices;
    QList<std::pair<QString, QStringList>> commands;
    // The result of both launch and launchCommand. The call is recorded either way, so a test can
    // check a failed attempt too.
    bool launchWorks = true;
    // Decides where "Other…" leads: to chooseApplication when true, to the
    // ApplicationChooserDialog when false.
    bool portal = true;

    QList<OpenWithApplication> applicationsForType(const QString& mimeType) override
    {
        ++queries;
        return byType.value(mimeType);
    }
    std::optional<OpenWithApplication> defaultApplicationForType(const QString& mimeType) override
    {
        // A type without a default must give nullopt, not the empty application that value() would
        // return for a missing key.
        if (!defaults.contains(mimeType))
            return std::nullopt;
        return defaults.value(mimeType);
    }
    bool launch(const QString& applicationId, const QStringList& paths) override
    {
        launches.append({applicationId, paths});
        return launchWorks;
    }
    bool launchCommand(const QString& commandLine, const QStringList& paths) override
    {
        commands.append({commandLine, paths});
        return launchWorks;
    }
    bool hasDesktopChooser() override { return portal; }
    bool chooseApplication(const QStringList& paths) override
    {
        choices.append(paths);
        return true;
    }
};

OpenWithApplication app(const char* id, const char* name, const char* path = "/usr/bin/x")
{
    return {QString::fromLatin1(id), QString::fromUtf8(name), QString::fromLatin1(path), QString()};
}

// The menu as lines: "-" for a separator, "(off)" after a disabled entry.
QStringList lines(const QMenu& menu)
{
    QStringList out;
    for (const QAction* action : menu.actions())
        out.append(action->isSeparator()
                       ? QStringLiteral("-")
                       : action->text() + (action->isEnabled() ? QString() : QStringLiteral(" (off)")));
    return out;
}

// Compares the whole text, so the default entry is found only with its suffix, as in "VLC
// (default)". Gives null when no entry matches.
QAction* actionTitled(const QMenu& menu, const QString& title)
{
    for (QAction* action : menu.actions())
        if (action->text() == title)
            return action;
    return nullptr;
}

// Gives each test three files, a menu and a helper built on a FakeCatalog. The helper is declared
// last and so destroyed first, while the menu it works on still exists.
class TheOpenWithMenu : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        song = touch("song.mp3");
        clip = touch("clip.mp4");
        photo = touch("photo.jpg");
        auto owned = std::make_unique<FakeCatalog>();
        // The helper takes ownership in the next step. This plain pointer lets tests fill and
        // inspect the catalog, and it is valid only as long as the helper keeps it.
        catalog = owned.get();
        helper = std::make_unique<OpenWithMenuHelper>(&menu, std::move(owned));
    }
    QString touch(const char* name)
    {
        const QString path = QDir(dir.path()).filePath(QString::fromLatin1(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // The helper resolves links, so the expected paths must be canonical as well, or a
        // temporary directory behind a link would break the comparisons. The file has to exist for
        // this call to return a path. It stays empty, so its type can only come from the suffix.
        return QFileInfo(path).canonicalFilePath();
    }
    // Emits the signal that fills the menu, without putting the menu on screen.
    void open() { emit menu.aboutToShow(); }

    QTemporaryDir dir;
    QString song, clip, photo;
    QMenu menu;
    FakeCatalog* catalog = nullptr;
    std::unique_ptr<OpenWithMenuHelper> helper;
};

} // namespace

TEST_F(TheOpenWithMenu, listsTheDefaultFirstThenTheOthersByNameWhateverTheirCase)
{
    const QString audio = QStringLiteral("audio/mpeg");
    // The first case below copies this list, so it is unaffected when the loop overwrites the
    // entry.
    catalog->byType[audio] = {app("vlc.desktop", "VLC"), app("aud.desktop", "audacity"), app("rb.desktop", "Rhythmbox"),
                              app("mpv.desktop", "mpv")};
    catalog->defaults[audio] = app("rb.desktop", "Rhythmbox");

    // Sorting ignores case: audacity, mpv, VLC, where a plain character comparison would put VLC
    // first. Applications with equal names are told apart by their id without ".desktop", so
    // org.b.desktop becomes "Player (org.b)", while the unique "Viewer" stays as it is. A listed
    // application without a name shows the file name of its path, here "xplayer".
    const struct {
        const char* name;
        QList<OpenWithApplication> apps;
        std::optional<OpenWithApplication> defaultApp;
        QStringList expected;
    } cases[] = {
        {"default and others",
         catalog->byType[audio],
         app("rb.desktop", "Rhythmbox"),
         {"Rhythmbox (default)", "-", "audacity", "mpv", "VLC", "-", "Other…"}},
        {"only the default",
         {app("rb.desktop", "Rhythmbox")},
         app("rb.desktop", "Rhythmbox"),
         {"Rhythmbox (default)", "-", "Other…"}},
        {"no default",
         {app("vlc.desktop", "VLC"), app("mpv.desktop", "mpv")},
         std::nullopt,
         {"mpv", "VLC", "-", "Other…"}},
        {"a default that does not open the type",
         {app("vlc.desktop", "VLC")},
         app("rb.desktop", "Rhythmbox"),
         {"VLC", "-", "Other…"}},
        {"nothing opens it", {}, std::nullopt, {"<None> (off)", "-", "Other…"}},
        {"equal names, the default among them",
         {app("a.desktop", "Player"), app("org.b.desktop", "Player"), app("c.desktop", "Viewer")},
         app("org.b.desktop", "Player"),
         {"Player (org.b) (default)", "-", "Player (a)", "Viewer", "-", "Other…"}},
        {"no display names",
         {app("x.desktop", "", "/opt/x/bin/xplayer"), app("y.desktop", "", "/usr/bin/ydec")},
         app("y.desktop", ""),
         {" (default)", "-", "xplayer", "-", "Other…"}},
    };
    for (const auto& c : cases) {
        catalog->byType[audio] = c.apps;
        // Clears the default of the previous case, which a case with nullopt would otherwise
        // inherit.
        catalog->defaults.remove(audio);
        if (c.defaultApp)
            catalog->defaults[audio] = *c.defaultApp;
        // The menu is rebuilt only when the file changes. Setting an empty name first forces that
        // change; otherwise each later case would see the menu of the first one.
        helper->setFilename(QString());
        helper->setFilename(song);
        open();
        EXPECT_EQ(lines(menu), c.expected) << c.name;
    }
    // The menu of the last case is still in place. Its entry shows the short name, and the tooltip
    // tells the full path.
    EXPECT_TRUE(actionTitled(menu, QStringLiteral("xplayer"))->toolTip() == QStringLiteral("/opt/x/bin/xplayer"));
}

TEST_F(TheOpenWithMenu, offersForSeveralFilesOnlyWhatOpensThemAll)
{
    catalog->byType[QStringLiteral("audio/mpeg")] = {app("vlc.desktop", "VLC"), app("rb.desktop", "Rhythmbox"),
                                                     app("mpv.desktop", "mpv")};
    catalog->byType[QStringLiteral("video/mp4")] = {app("mpv.desktop", "mpv"), app("vlc.desktop", "VLC"),
                                                    app("totem.desktop", "Videos")};
    catalog->byType[QStringLiteral("image/jpeg")] = {app("eog.desktop", "Image Viewer")};
    catalog->defaults[QStringLiteral("audio/mpeg")] = app("rb.desktop", "Rhythmbox");
    catalog->defaults[QStringLiteral("video/mp4")] = app("mpv.desktop", "mpv");

    // The two types share only mpv and VLC. Rhythmbox, the default for the first file's type, is
    // not among them, so no entry is marked as default.
    helper->setFilenames({song, clip});
    open();
    EXPECT_EQ(lines(menu), (QStringList{"mpv", "VLC", "-", "Other…"})) << "the first file's default opens no video";

    // The same files in the other order: the default now comes from video/mp4, and mpv opens both
    // types, so it leads the menu.
    helper->setFilenames({clip, song});
    open();
    EXPECT_EQ(lines(menu), (QStringList{"mpv (default)", "-", "VLC", "-", "Other…"}));

    // The photo's only application opens neither of the other types, so nothing is left and the
    // disabled placeholder appears.
    helper->setFilenames({clip, song, photo});
    open();
    EXPECT_EQ(lines(menu), (QStringList{"<None> (off)", "-", "Other…"}));
}

TEST_F(TheOpenWithMenu, launchesTheChosenApplicationWithTheResolvedFiles)
{
    catalog->byType[QStringLiteral("audio/mpeg")] = {app("vlc.desktop", "VLC"), app("mpv.desktop", "mpv")};
    catalog->byType[QStringLiteral("video/mp4")] = {app("vlc.desktop", "VLC")};
    catalog->defaults[QStringLiteral("audio/mpeg")] = app("vlc.desktop", "VLC");
    const QString link = QDir(dir.path()).filePath(QStringLiteral("link.mp3"));
    ASSERT_TRUE(QFile::link(song, link));

    // The link is resolved when the name is set, so the launch below receives the path of the song
    // and not of the link.
    helper->setFilename(link);
    EXPECT_EQ(helper->filenames(), QStringList{song});
    open();
    actionTitled(menu, QStringLiteral("mpv"))->trigger();
    helper->setFilenames({song, clip});
    open();
    actionTitled(menu, QStringLiteral("VLC (default)"))->trigger();
    // The fake has a desktop chooser by default, so this call ends up in choices and adds nothing
    // to launches.
    actionTitled(menu, QStringLiteral("Other…"))->trigger();
    using Launch = std::pair<QString, QStringList>;
    EXPECT_EQ(catalog->launches,
              (QList<Launch>{{QStringLiteral("mpv.desktop"), {song}}, {QStringLiteral("vlc.desktop"), {song, clip}}}));
    EXPECT_EQ(catalog->choices, (QList<QStringList>{{song, clip}}));

    // The files are unchanged, so the existing entries can be triggered again. The signal must
    // carry the plain name "VLC", without the " (default)" of the entry's text.
    catalog->launchWorks = false;
    QStringList failed;
    QObject::connect(helper.get(), &OpenWithMenuHelper::launchFailed,
                     [&failed](const QString& name) { failed.append(name); });
    actionTitled(menu, QStringLiteral("VLC (default)"))->trigger();
    EXPECT_EQ(failed, QStringList{QStringLiteral("VLC")});
}

TEST_F(TheOpenWithMenu, offersTheTypesApplicationsAndACommandWhenTheDesktopHasNoChooser)
{
    catalog->byType[QStringLiteral("audio/mpeg")] = {app("vlc.desktop", "VLC"), app("mpv.desktop", "mpv")};
    catalog->portal = false;
    QMainWindow window;
    auto* windowMenu = new QMenu(&window);
    auto* submenu = windowMenu->addMenu(QStringLiteral("Open With"));
    // A second helper needs a catalog of its own. The copy takes over the applications and the
    // missing portal from the fixture's catalog, which belongs to the fixture's helper.
    auto owned = std::make_unique<FakeCatalog>(*catalog);
    FakeCatalog* fake = owned.get();
    // The helper is a child of the submenu, and the submenu goes with windowMenu, so deleting
    // windowMenu later removes all three.
    auto* windowHelper = new OpenWithMenuHelper(submenu, std::move(owned), submenu);
    windowHelper->setFilename(song);
    emit submenu->aboutToShow();

    // Captures submenu by reference, so the same lambda works on the second submenu assigned
    // further down. The dialog is looked up right after trigger(), which therefore has to return
    // while the dialog is still open.
    auto chooseOther = [&] {
        actionTitled(*submenu, QStringLiteral("Other…"))->trigger();
        auto* dialog = window.findChild<ApplicationChooserDialog*>();
        EXPECT_NE(dialog, nullptr) << "the dialog belongs to the window, not to the menu";
        return dialog;
    };
    ApplicationChooserDialog* dialog = chooseOther();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(fake->choices.isEmpty()) << "no portal to ask";
    QStringList names;
    for (int row = 0; row < dialog->applicationList()->count(); ++row)
        names.append(dialog->applicationList()->item(row)->text());
    // VLC stands before mpv here, whereas the menu's sorting without regard to case would put mpv
    // first.
    EXPECT_EQ(names, (QStringList{"VLC", "mpv"}));

    // The menu may go (a context menu does) while the dialog stays usable.
    delete windowMenu;
    // Row 1 is mpv, according to the names read above, so mpv.desktop is the id expected in
    // launches.
    dialog->applicationList()->setCurrentRow(1);
    dialog->accept();
    // Carries out pending deferred deletions now. A dialog still waiting for its deletion could
    // otherwise be returned by the next findChild.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(fake->launches, (QList<std::pair<QString, QStringList>>{{QStringLiteral("mpv.desktop"), {song}}}));

    // A typed command wins over the selection; a failure is told and the dialog stays.
    submenu = window.menuBar()->addMenu(QStringLiteral("Open With"));
    auto again = std::make_unique<FakeCatalog>(*catalog);
    fake = again.get();
    (new OpenWithMenuHelper(submenu, std::move(again), submenu))->setFilename(song);
    emit submenu->aboutToShow();
    dialog = chooseOther();
    ASSERT_NE(dialog, nullptr);
    // The outer spaces must be trimmed, while "%f" has to reach the catalog unexpanded, with the
    // paths passed separately.
    dialog->commandField()->setText(QStringLiteral("  mpv --fs %f "));
    fake->launchWorks = false;
    dialog->accept();
    EXPECT_EQ(fake->commands, (QList<std::pair<QString, QStringList>>{{QStringLiteral("mpv --fs %f"), {song}}}));
    EXPECT_TRUE(fake->launches.isEmpty());
    // The message box is a child of the dialog, and the result must not be Accepted, so the user
    // can correct the command and try again.
    EXPECT_NE(dialog->findChild<QMessageBox*>(QStringLiteral("openWithFailed")), nullptr);
    EXPECT_FALSE(dialog->result() == QDialog::Accepted);

    // With a portal, its chooser is asked instead.
    fake->portal = true;
    fake->launchWorks = true;
    dialog->close();
    // The menu was built while portal was false and is not rebuilt here, so the catalog has to be
    // asked at each trigger for this to reach the chooser.
    actionTitled(*submenu, QStringLiteral("Other…"))->trigger();
    EXPECT_EQ(fake->choices, (QList<QStringList>{{song}}));
}

TEST_F(TheOpenWithMenu, isBuiltOnlyWhenTheFileChanged)
{
    catalog->byType[QStringLiteral("audio/mpeg")] = {app("vlc.desktop", "VLC")};
    catalog->byType[QStringLiteral("video/mp4")] = {app("mpv.desktop", "mpv")};
    // Opening the menu before a file is set must neither add entries nor query the catalog.
    open();
    EXPECT_TRUE(menu.actions().isEmpty()) << "no file, no entries";
    EXPECT_EQ(catalog->queries, 0);

    helper->setFilename(song);
    open();
    // Neither opening the menu again nor setting the same name again counts as a change, so three
    // openings cost one query.
    open();
    helper->setFilename(song);
    open();
    EXPECT_EQ(catalog->queries, 1);
    EXPECT_EQ(lines(menu), (QStringList{"VLC", "-", "Other…"}));

    helper->setFilename(clip);
    EXPECT_EQ(catalog->queries, 1) << "nothing is asked before the menu opens";
    open();
    EXPECT_EQ(catalog->queries, 2);
    EXPECT_EQ(lines(menu), (QStringList{"mpv", "-", "Other…"}));
}

// Whatever this machine has installed: ids are unique and the default is one of the list.
TEST(TheGioApplicationCatalog, answersConsistentlyForTheInstalledApplications)
{
    GioApplicationCatalog gio;
    // The last type is made up. A type without applications is fine: the inner loop then has
    // nothing to check, so the test does not depend on what is installed.
    for (const char* type : {"text/plain", "audio/mpeg", "image/jpeg", "application/x-no-such-type"}) {
        const QList<OpenWithApplication> apps = gio.applicationsForType(QString::fromLatin1(type));
        QStringList ids;
        for (const OpenWithApplication& a : apps) {
            EXPECT_FALSE(a.id.isEmpty()) << type;
            EXPECT_FALSE(ids.contains(a.id)) << type;
            ids.append(a.id);
        }
        const std::optional<OpenWithApplication> byDefault = gio.defaultApplicationForType(QString::fromLatin1(type));
        // A missing default is allowed, but one that is reported has to appear in the list for the
        // same type.
        if (byDefault) {
            EXPECT_TRUE(ids.contains(byDefault->id)) << type;
        }
    }
    // An unknown id has to be reported through the return value.
    EXPECT_FALSE(gio.launch(QStringLiteral("no-such-application.desktop"), {QStringLiteral("/dev/null")}));
}
