// The preferences window: every control bound both ways to its setting, the experimental pane,
// the versions computed off the main thread, the single window, and its looks in both palettes.

#include "app/preferences/PreferencesWindowController.h"

#include "../PieceScreenshots.h"

#include "pipeline/Settings.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QLabel>
#include <QMainWindow>
#include <QSettings>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>

#include <gtest/gtest.h>

#include <future>

namespace {

// Gives each test a settings file in a temporary folder and makes sure that no window or version
// source outlives it. Both are shared by the whole process, so a leftover would be handed to the
// next test.
class ThePreferencesWindow : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        settings = std::make_unique<Settings>(dir.filePath(QStringLiteral("Veltrix.ini")));
        // An empty source stands for the real engine versions; tests that need fixed or delayed
        // text set their own.
        PreferencesWindowController::setVersionSource({});
    }
    // The order matters. The window goes first, because it works on this fixture's settings; then
    // the pool finishes what it was computing, and results it posted to this thread are delivered.
    // Only then is the source reset, when no worker can still be using it.
    void TearDown() override
    {
        closeWindow();
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::sendPostedEvents();
        PreferencesWindowController::setVersionSource({});
    }
    void closeWindow()
    {
        if (PreferencesWindowController* open = PreferencesWindowController::existing())
            open->window()->close();
        // Deferred deletions are not carried out by an ordinary sendPostedEvents call outside an
        // event loop, so their type is named here. Afterwards existing() answers null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Controls are found by object name, which is the key of their setting. A miss is recorded as
    // a failure and returned as null.
    template <typename W> W* control(PreferencesWindowController& prefs, const char* key)
    {
        W* widget = prefs.window()->findChild<W*>(QString::fromLatin1(key));
        EXPECT_TRUE(widget) << key;
        return widget;
    }

    // Declared before the settings, so it is destroyed after them: the store is closed while its
    // folder still exists.
    QTemporaryDir dir;
    std::unique_ptr<Settings> settings;
};

// Runs the event loop until the signal arrives; the timer only keeps a broken build from hanging.
template <typename Sender, typename Signal> void waitFor(Sender* sender, Signal signal)
{
    // Start waiting before the signal can arrive, since one sent earlier is missed. After 60
    // seconds the loop ends without a failure of its own, and the caller's next expectation has to
    // notice.
    QEventLoop loop;
    QObject::connect(sender, signal, &loop, &QEventLoop::quit);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

TEST_F(ThePreferencesWindow, hasOneControlPerSettingThatChangesBehaviour)
{
    PreferencesWindowController& prefs = *PreferencesWindowController::controller(*settings);
    QStringList keys;
    // The search covers both panes, also the one not shown. A control without an object name adds
    // an empty key and so fails the comparison.
    for (const QWidget* w : prefs.window()->findChildren<QWidget*>())
        if (qobject_cast<const QCheckBox*>(w) || qobject_cast<const QSpinBox*>(w) || qobject_cast<const QComboBox*>(w))
            keys.append(w->objectName());
    // Children come in the order they were built, so both lists are sorted. Comparing whole lists
    // also catches a control that is new or there twice.
    keys.sort();
    QStringList expected = {"terminateAppWhenAllWindowsClosed",
                            "sidebarPos",
                            "extFontSize",
                            "openTab",
                            "hideUnknownFiles",
                            "enableDebug",
                            "enableExperimentalPreferences",
                            "compareFilesLimit",
                            "extComparisonHighlightValue",
                            "wrapLongLines",
                            "extParameterRightAlign",
                            "useSIUnits",
                            "useSlowThumbProcessing",
                            "displayOtherTracksInGeneral",
                            "videoUtility",
                            "computeFileHashes",
                            "useSystemMetadata",
                            "MTMode",
                            "debugDataCacher",
                            "analyzeInProcess",
                            "analyzerTimeLimit",
                            "analyzerEndGrace",
                            "legacyTextEncoding",
                            "writeSharedThumbnails"};
    expected.sort();
    EXPECT_EQ(keys, expected);
}

TEST_F(ThePreferencesWindow, writesOnlyWhatTheUserChanges)
{
    const QString file = dir.filePath(QStringLiteral("Veltrix.ini"));
    // One value is stored beforehand, so the window has something other than a default to show and
    // the file has exactly one key to begin with.
    settings->setValue(QStringLiteral("MTMode"), 4);
    settings->sync();
    PreferencesWindowController& prefs = *PreferencesWindowController::controller(*settings);
    prefs.clickAdvanced();
    // Lets work queued by opening the pane run, in case a control writes its value only then.
    QCoreApplication::processEvents();
    settings->sync();
    EXPECT_EQ(QSettings(file, QSettings::IniFormat).allKeys(), QStringList{"MTMode"})
        << "showing the values stored none of the defaults";

    control<QCheckBox>(prefs, "wrapLongLines")->click();
    // A spin box signals a change only when the value differs from the one it shows, so 90 must
    // not be the default.
    control<QSpinBox>(prefs, "compareFilesLimit")->setValue(90);
    settings->sync();
    QStringList stored = QSettings(file, QSettings::IniFormat).allKeys();
    stored.sort();
    EXPECT_EQ(stored, (QStringList{"MTMode", "compareFilesLimit", "wrapLongLines"}));
}

TEST_F(ThePreferencesWindow, storesEachCheckBoxAndShowsEachStoredValue)
{
    PreferencesWindowController& prefs = *PreferencesWindowController::controller(*settings);
    // Each box is tested in both directions: a click has to reach the settings, and a value set
    // there has to reach the box.
    for (QCheckBox* box : prefs.window()->findChildren<QCheckBox*>()) {
        const QString key = box->objectName();
        const bool before = settings->boolValue(key);
        EXPECT_EQ(box->isChecked(), before) << key.toStdString();
        box->click();
        EXPECT_EQ(settings->boolValue(key), !before) << key.toStdString();
        // A second store over the same file has to give the new value too, not only the one the
        // window works on.
        EXPECT_EQ(Settings(dir.filePath(QStringLiteral("Veltrix.ini"))).boolValue(key), !before)
            << key.toStdString() << ": stored in the file";
        // Puts the old value back, which also keeps one box from influencing the next, such as the
        // one that shows or hides the experimental pane.
        settings->setValue(key, before);
        EXPECT_EQ(box->isChecked(), before) << key.toStdString();
    }
}

TEST_F(ThePreferencesWindow, storesSpinAndChoiceValuesAndShowsStoredOnes)
{
    PreferencesWindowController& prefs = *PreferencesWindowController::controller(*settings);
    // Each row goes through the control first and through the settings second. For a choice the
    // control's number is an index, not the value: in "MTMode" index 4 stores 256, while a stored
    // 8 shows index 3. In "legacyTextEncoding" index 2 stores "macintosh" and a stored "KOI8-R"
    // shows index 6.
    const struct {
        const char* key;
        QVariant fromControl; // what the control is set to (spin value, or combo index)
        QVariant stored;      // what the setting then holds
        QVariant storedElsewhere;
        QVariant shown; // the control's value or index for it
    } cases[] = {
        {"extFontSize", 15, 15, 9, 9},
        {"compareFilesLimit", 120, 120, 5, 5},
        {"extComparisonHighlightValue", 3, 3, 10, 10},
        {"openTab", 3, 3, 4, 4},
        {"sidebarPos", 1, 1, 0, 0},
        {"videoUtility", 1, QStringLiteral("exiftool"), QStringLiteral("mediainfo"), 0},
        {"MTMode", 4, 256, 8, 3},
        {"MTMode", 1, 2, 1, 0}, // 1 and 0 both mean one file at a time
        {"legacyTextEncoding", 2, QStringLiteral("macintosh"), QStringLiteral("KOI8-R"), 6},
    };
    for (const auto& c : cases) {
        const QString key = QString::fromLatin1(c.key);
        // The lookup itself decides the kind: no spin box of that name means that it has to be a
        // combo box.
        if (auto* spin = prefs.window()->findChild<QSpinBox*>(key)) {
            spin->setValue(c.fromControl.toInt());
            EXPECT_EQ(settings->value(key), c.stored) << c.key;
            settings->setValue(key, c.storedElsewhere);
            EXPECT_EQ(spin->value(), c.shown.toInt()) << c.key;
        } else {
            auto* combo = control<QComboBox>(prefs, c.key);
            ASSERT_TRUE(combo);
            combo->setCurrentIndex(c.fromControl.toInt());
            EXPECT_EQ(settings->value(key), c.stored) << c.key;
            settings->setValue(key, c.storedElsewhere);
            EXPECT_EQ(combo->currentIndex(), c.shown.toInt()) << c.key;
        }
    }
    // The last "MTMode" row stored 1, which shares index 0 with the value 0. Had the combo box
    // written back on being moved to that index, the 1 could have been replaced.
    EXPECT_EQ(settings->value(QStringLiteral("MTMode")), 1) << "showing a value does not store another";
}

TEST_F(ThePreferencesWindow, offersTheExperimentalPaneOnlyWhileItIsEnabled)
{
    PreferencesWindowController& prefs = *PreferencesWindowController::controller(*settings);
    auto* experimental = prefs.window()->findChild<QAction*>(QStringLiteral("tbExperimental"));
    auto* tabs = prefs.window()->findChild<QStackedWidget*>(QStringLiteral("tabs"));
    ASSERT_TRUE(experimental && tabs);
    EXPECT_FALSE(experimental->isVisible());
    EXPECT_EQ(tabs->currentIndex(), 0);

    control<QCheckBox>(prefs, "enableExperimentalPreferences")->click();
    EXPECT_TRUE(experimental->isVisible());
    experimental->trigger();
    EXPECT_EQ(tabs->currentIndex(), 1);

    // Switched off in the settings while its pane is open, not by the check box: the window has to
    // follow and go back to the first pane.
    settings->setValue(QStringLiteral("enableExperimentalPreferences"), false);
    EXPECT_FALSE(experimental->isVisible());
    EXPECT_EQ(tabs->currentIndex(), 0) << "no pane is shown whose item is gone";
}

TEST_F(ThePreferencesWindow, showsTheEngineVersionsOnceTheyAreComputed)
{
    settings->setValue(QStringLiteral("enableExperimentalPreferences"), true);
    PreferencesWindowController& prefs = *PreferencesWindowController::controller(*settings);
    // Nothing is computed until the advanced pane is asked for, so the text is still empty here.
    EXPECT_TRUE(prefs.versionText().isEmpty());
    prefs.clickAdvanced();
    prefs.clickAdvanced(); // a second click while computing asks nothing more
    waitFor(&prefs, &PreferencesWindowController::versionTextShown);
    const QString text = prefs.versionText();
    // Only the leading part of each version is compared, so a smaller engine update does not break
    // the test. FFmpeg has to start a new line.
    EXPECT_TRUE(text.startsWith(QStringLiteral("MediaInfoLib - v"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral(", exiftool - v12."))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Exiv2 - v0.27"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("libheif - v1."))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\nFFmpeg - Lavf "))) << text.toStdString();
}

TEST_F(ThePreferencesWindow, dropsVersionsThatArriveAfterItClosed)
{
    // The promise holds the worker inside the source until the window is gone, so the late arrival
    // happens on every run and not by chance.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    int asked = 0;
    PreferencesWindowController::setVersionSource([released, &asked] {
        ++asked;
        released.wait();
        return QStringLiteral("late");
    });
    PreferencesWindowController* prefs = PreferencesWindowController::controller(*settings);
    prefs->clickAdvanced();
    closeWindow();
    EXPECT_EQ(PreferencesWindowController::existing(), nullptr);
    // Has to come before waitForDone, which would otherwise wait forever for the blocked worker.
    release.set_value();
    QThreadPool::globalInstance()->waitForDone();
    // Delivers what the worker posted to this thread; with its window gone, that result has to
    // vanish without harm.
    QCoreApplication::sendPostedEvents();
    // A plain int counted on the worker's thread, so it is read only after the pool is done.
    EXPECT_EQ(asked, 1);

    PreferencesWindowController* fresh = PreferencesWindowController::controller(*settings);
    EXPECT_TRUE(fresh->versionText().isEmpty()) << "a new window computes its own";
}

TEST_F(ThePreferencesWindow, existsOnceAndIsBuiltAgainAfterClosing)
{
    PreferencesWindowController* first = PreferencesWindowController::controller(*settings);
    first->show();
    EXPECT_EQ(PreferencesWindowController::controller(*settings), first);
    EXPECT_TRUE(first->window()->isVisible());
    closeWindow();
    EXPECT_EQ(PreferencesWindowController::existing(), nullptr);
    PreferencesWindowController* second = PreferencesWindowController::controller(*settings);
    EXPECT_NE(second, nullptr);
    // The new window may get the address of the old one, so comparing pointers would prove
    // nothing. The first was shown, so a hidden one has been built afresh.
    EXPECT_FALSE(second->window()->isVisible());
}

TEST_F(ThePreferencesWindow, followsTheLightOrDarkPalette)
{
    // Fixed text keeps the screenshots the same whichever engine versions are built in.
    PreferencesWindowController::setVersionSource(
        [] { return QStringLiteral("MediaInfoLib - v23.04, exiftool - v12.57\nExiv2 - v0.27.6, libheif - v1.15.1"); });
    settings->setValue(QStringLiteral("enableExperimentalPreferences"), true);
    // The palette belongs to the whole application, so it is kept here and put back after the
    // loop.
    const QPalette original = QApplication::palette();
    for (const auto& [name, palette] : lightAndDarkPalettes()) {
        // Set before the window is built, so each round checks a window that started out in that
        // palette.
        QApplication::setPalette(palette);
        PreferencesWindowController& prefs = *PreferencesWindowController::controller(*settings);
        prefs.show();
        EXPECT_TRUE(followsTheApplicationPalette(*prefs.window())) << name;
        auto* label = prefs.window()->findChild<QLabel*>(QStringLiteral("label_extFontSize"));
        ASSERT_TRUE(label);
        EXPECT_EQ(label->palette().color(QPalette::WindowText), palette.color(QPalette::WindowText)) << name;
        // Nothing is cut off: the window is at least as large as its layout asks.
        EXPECT_GE(prefs.window()->width(), prefs.window()->minimumSizeHint().width()) << name;
        saveScreenshot(*prefs.window(), QStringLiteral("preferences-general-%1").arg(QLatin1String(name)));
        prefs.clickAdvanced();
        // The version text arrives later than the pane, and the picture should include it.
        waitFor(&prefs, &PreferencesWindowController::versionTextShown);
        saveScreenshot(*prefs.window(), QStringLiteral("preferences-experimental-%1").arg(QLatin1String(name)));
        // Without closing, the next round would get this same window back instead of a new one.
        closeWindow();
    }
    QApplication::setPalette(original);
}
