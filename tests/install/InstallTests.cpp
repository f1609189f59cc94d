// What `cmake --install` lays out, and that the programs run from that prefix alone.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

namespace {

// Installs the build once into a temporary prefix and checks the result: which files are there,
// that the desktop metadata validates, and that the programs link, run, translate and complete
// from that place. SetUpTestSuite keeps the outcome of the install in static members, SetUp fails
// each test at once if it went wrong, and at() turns a relative path into one under the prefix.
// Outside programs, cmake and ldd included, go through run(), which waits for them and gives back
// a ProgramRun. Checks that depend on build options or on tools of the machine are left out when
// those are missing.
struct ProgramRun {
    // Stays -1 when the program could not start, ran out of time or crashed; the tests compare
    // with 0 or 2, so none of these passes.
    int status = -1;
    QString out;
    QString err;
};

ProgramRun run(const QString& program, const QStringList& arguments,
               const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    // Ends the child's standard input, so a program that reads it meets the end of the input
    // instead of waiting for the timeout.
    process.closeWriteChannel();
    // waitForFinished is also false when the program never started. In all of these cases what was
    // printed is dropped, and a child still running is killed as process is destroyed.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return {};
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

QString fixture(const char* name)
{
    return QStringLiteral(VELTRIX_FIXTURES_DIR "/media/") + QString::fromUtf8(name);
}

// One install for the whole suite: it is the slow part.
class TheInstalledLayout : public testing::Test {
protected:
    // Runs before the first test of the suite. The outcome is stored and not checked here, so that
    // SetUp can fail each test with the install's error text.
    static void SetUpTestSuite()
    {
        s_prefix = new QTemporaryDir;
        s_install = run(QStringLiteral(VELTRIX_CMAKE), {QStringLiteral("--install"), QStringLiteral(VELTRIX_BUILD_DIR),
                                                        QStringLiteral("--prefix"), s_prefix->path()});
    }
    static void TearDownTestSuite()
    {
        delete s_prefix;
        s_prefix = nullptr;
    }
    // A fatal failure here keeps the test body from running on a half-made prefix.
    void SetUp() override { ASSERT_EQ(s_install.status, 0) << s_install.err.toStdString(); }

    static QString at(const char* relative) { return QDir(s_prefix->path()).filePath(QString::fromUtf8(relative)); }

    // Every library the program loads resolves, and libtagrelay comes from the prefix.
    static void expectLinkedFromPrefix(const QString& program)
    {
        const ProgramRun ldd = run(QStringLiteral("ldd"), {program});
        ASSERT_EQ(ldd.status, 0) << ldd.err.toStdString();
        EXPECT_FALSE(ldd.out.contains(QStringLiteral("not found"))) << ldd.out.toStdString();
        // ldd prints a line such as "libtagrelay.so.0 => /prefix/libtagrelay.so.0 (address)". The
        // marker is 20 characters long, so the path starts 20 after its position and ends before
        // the next space; the prefix itself must therefore contain none.
        const QString marker = QStringLiteral("libtagrelay.so.0 => ");
        const qsizetype from = ldd.out.indexOf(marker);
        ASSERT_GE(from, 0) << ldd.out.toStdString();
        const qsizetype start = from + marker.size();
        const QString loaded = ldd.out.mid(start, ldd.out.indexOf(QLatin1Char(' '), start) - start);
        EXPECT_EQ(QFileInfo(loaded).canonicalFilePath(),
                  QFileInfo(at(VELTRIX_PRIVATE_LIBDIR "/libtagrelay.so.0")).canonicalFilePath());
    }

    static QTemporaryDir* s_prefix;
    static ProgramRun s_install;
};

QTemporaryDir* TheInstalledLayout::s_prefix = nullptr;
ProgramRun TheInstalledLayout::s_install;

} // namespace

TEST_F(TheInstalledLayout, holdsTheProgramsTheLibraryItsBundleAndTheDesktopFiles)
{
    struct Expected {
        std::string path;
        bool executable;
    };
    // These are expected from every build, the entries added below from some. The conditions are
    // plain if statements, so their macros need a value even when the part is left out.
    std::vector<Expected> expected = {
        {"bin/veltrix-cli", true},
        {VELTRIX_PRIVATE_LIBDIR "/libtagrelay.so.0", false},
        {"libexec/tagrelay/wardlet", true},
        {"share/bash-completion/completions/veltrix-cli", false},
        {"share/zsh/vendor-completions/_veltrix-cli", false},
        {"share/doc/veltrix/copyright", false},
        {"share/doc/veltrix/changelog.gz", false},
    };
    if (VELTRIX_HAS_MAN_PAGES)
        expected.push_back({"share/man/man1/veltrix-cli.1.gz", false});
    if (VELTRIX_HAS_MAN_PAGES && VELTRIX_HAS_WINDOW)
        expected.push_back({"share/man/man1/veltrix.1.gz", false});
    if (VELTRIX_HAS_TRANSLATIONS)
        expected.push_back({"share/veltrix/translations/veltrix_fr.qm", false});
    if (VELTRIX_HAS_DESKTOP_FILES) {
        expected.push_back({"share/applications/veltrix.desktop", false});
        expected.push_back({"share/icons/hicolor/scalable/apps/veltrix.svg", false});
        for (const char* size : {"16x16", "22x22", "24x24", "32x32", "48x48", "64x64", "128x128", "256x256", "512x512"})
            expected.push_back({"share/icons/hicolor/" + std::string(size) + "/apps/veltrix.svg", false});
        expected.push_back({"share/metainfo/veltrix.metainfo.xml", false});
    }
    if (VELTRIX_HAS_WINDOW)
        expected.push_back({"bin/veltrix", true});
    if (VELTRIX_HAS_ANALYZER)
        expected.push_back({"libexec/veltrix/veltrix-analyzer", true});
    for (const Expected& e : expected) {
        const QFileInfo info(at(e.path.c_str()));
        EXPECT_TRUE(info.isFile()) << e.path;
        // Compared both ways: a program without its execute bit fails, and so does a library or
        // data file that has one.
        EXPECT_EQ(info.isExecutable(), e.executable) << e.path;
    }
    // The bundle's exiftool is a link to the system's program, which must resolve.
    const QFileInfo exiftool(at("libexec/tagrelay/exiftool/exiftool"));
    // isSymLink looks at the link itself, isExecutable at the file it leads to, so a dangling link
    // passes the first and fails the second.
    EXPECT_TRUE(exiftool.isSymLink());
    EXPECT_TRUE(exiftool.isExecutable()) << exiftool.symLinkTarget().toStdString();
    // A private library: neither its development link nor its headers are installed.
    EXPECT_FALSE(QFileInfo::exists(at(VELTRIX_PRIVATE_LIBDIR "/libtagrelay.so")));
    EXPECT_FALSE(QFileInfo::exists(at("include/tagrelay")));
}

TEST_F(TheInstalledLayout, hasDesktopMetadataThatValidates)
{
    if (!VELTRIX_HAS_DESKTOP_FILES)
        GTEST_SKIP() << "this build leaves the windowed application out";
    QFile desktop(at("share/applications/veltrix.desktop"));
    ASSERT_TRUE(desktop.open(QIODevice::ReadOnly));
    const QString entry = QString::fromUtf8(desktop.readAll());
    // The line breaks on both sides make this a match of the whole line: a longer Exec line, or a
    // key that merely ends in Exec, doesn't match. %F stands for the list of files the desktop
    // passes.
    EXPECT_TRUE(entry.contains(QStringLiteral("\nExec=veltrix %F\n")));
    EXPECT_TRUE(entry.contains(QStringLiteral("\nIcon=veltrix\n")));
    for (const char* type : {"audio/mpeg;", "audio/flac;", "video/mp4;", "video/x-matroska;", "image/jpeg;",
                             "image/heic;", "image/x-canon-cr2;"})
        EXPECT_TRUE(entry.contains(QString::fromLatin1(type))) << type;

    // A skip ends the test here, after the checks above have counted; without this tool the
    // metainfo check below isn't reached either.
    if (QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate")).isEmpty())
        GTEST_SKIP() << "desktop-file-validate is not installed";
    const ProgramRun desktopCheck = run(QStringLiteral("desktop-file-validate"), {desktop.fileName()});
    EXPECT_EQ(desktopCheck.status, 0) << desktopCheck.out.toStdString();
    EXPECT_FALSE(desktopCheck.out.contains(QStringLiteral("error"))) << desktopCheck.out.toStdString();

    if (QStandardPaths::findExecutable(QStringLiteral("appstreamcli")).isEmpty())
        GTEST_SKIP() << "appstreamcli is not installed";
    const ProgramRun metainfoCheck =
        run(QStringLiteral("appstreamcli"), {QStringLiteral("validate"), QStringLiteral("--no-net"),
                                             QStringLiteral("--pedantic"), at("share/metainfo/veltrix.metainfo.xml")});
    EXPECT_EQ(metainfoCheck.status, 0) << metainfoCheck.out.toStdString();
    EXPECT_FALSE(metainfoCheck.out.contains(QStringLiteral("@"))) << "unfilled placeholder";
}

TEST_F(TheInstalledLayout, runsTheCommandLineProgramFromThePrefix)
{
    const QString cli = at("bin/veltrix-cli");
    expectLinkedFromPrefix(cli);
    const ProgramRun summary =
        run(cli, {QStringLiteral("--quiet"), QStringLiteral("-f"), QStringLiteral("summary"), fixture("mono.wav")});
    EXPECT_EQ(summary.status, 0) << summary.err.toStdString();
    EXPECT_TRUE(summary.out.contains(QStringLiteral("mono.wav"))) << summary.out.toStdString();
    // ExifTool through the installed bundle, found from the installed library's own place.
    const ProgramRun exiftool = run(cli, {QStringLiteral("--dump"), QStringLiteral("exiftool"), fixture("mono.wav")});
    EXPECT_EQ(exiftool.status, 0) << exiftool.err.toStdString();
    EXPECT_TRUE(exiftool.out.contains(QStringLiteral("ExifTool Version Number"))) << exiftool.out.toStdString();
}

TEST_F(TheInstalledLayout, linksTheWindowProgramFromThePrefix)
{
    if (!VELTRIX_HAS_WINDOW)
        GTEST_SKIP() << "this build has no window program";
    expectLinkedFromPrefix(at("bin/veltrix"));
}

// The messages follow LANGUAGE, from the prefix and from the build tree alike; English, the
// language of the sources, ends the search for a translation.
TEST_F(TheInstalledLayout, speaksTheUsersLanguageFromThePrefixAndTheBuildTree)
{
    if (!VELTRIX_HAS_TRANSLATIONS)
        GTEST_SKIP() << "this build has no translations";
    struct Case {
        const char* language;
        const char* expected;
    };
    // LANGUAGE is a list in order of preference. fr_CA falls back to fr, and de is passed over for
    // the fr after it. In en:fr the search stops at English, although French follows.
    const Case cases[] = {
        {"fr", "aucun CHEMIN indiqu\u00e9"},
        {"fr_CA:de", "aucun CHEMIN indiqu\u00e9"},
        {"de:fr", "aucun CHEMIN indiqu\u00e9"},
        {"en:fr", "no PATH given"},
        {"C", "no PATH given"},
    };
    for (const QString& cli : {at("bin/veltrix-cli"), QStringLiteral(VELTRIX_BUILD_DIR "/bin/veltrix-cli")}) {
        for (const Case& c : cases) {
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("LANGUAGE"), QString::fromUtf8(c.language));
            // Overrides the locale of the machine, so LANGUAGE decides alone, and the UTF-8 output
            // lets the accented letter be compared.
            environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
            const ProgramRun noPath = run(cli, {QStringLiteral("--in-process")}, environment);
            EXPECT_EQ(noPath.status, 2) << cli.toStdString();
            EXPECT_TRUE(noPath.err.contains(QString::fromUtf8(c.expected)))
                << cli.toStdString() << " LANGUAGE=" << c.language << ": " << noPath.err.toStdString();
        }
    }
}

// The manual page comes from the program's own help, so it names every option the help does.
TEST_F(TheInstalledLayout, hasAManualPageListingEveryOptionOfTheHelp)
{
    if (!VELTRIX_HAS_MAN_PAGES)
        GTEST_SKIP() << "this build has no manual pages";
    const ProgramRun page = run(QStringLiteral("gzip"), {QStringLiteral("-dc"), at("share/man/man1/veltrix-cli.1.gz")});
    ASSERT_EQ(page.status, 0) << page.err.toStdString();
    EXPECT_TRUE(page.out.contains(QStringLiteral(".SH \"EXIT STATUS\""))) << page.out.toStdString();
    QProcessEnvironment english = QProcessEnvironment::systemEnvironment();
    english.insert(QStringLiteral("LANGUAGE"), QStringLiteral("C"));
    const ProgramRun help =
        run(at("bin/veltrix-cli"), {QStringLiteral("--in-process"), QStringLiteral("--help")}, english);
    ASSERT_EQ(help.status, 0);
    const QRegularExpression option(QStringLiteral("--[a-z0-9-]+"));
    qsizetype count = 0;
    for (const QRegularExpressionMatch& match : option.globalMatch(help.out)) {
        QString inManPage = match.captured();
        // The page's source writes each hyphen as \-, so --dump has to be looked up as \-\-dump.
        inManPage.replace(QLatin1Char('-'), QStringLiteral("\\-"));
        EXPECT_TRUE(page.out.contains(inManPage)) << match.captured().toStdString();
        ++count;
    }
    // Without a lower bound, a help text with no options would pass, as the loop would check
    // nothing. Repeated mentions of an option count again.
    EXPECT_GT(count, 15);
}

// Bash completes the options read from the installed program's help, and the values of the
// options that take a fixed set of words.
TEST_F(TheInstalledLayout, completesOptionsAndTheirValuesInBash)
{
    const QString bashCompletion = QStringLiteral("/usr/share/bash-completion/bash_completion");
    if (!QFileInfo::exists(bashCompletion))
        GTEST_SKIP() << "bash-completion is not installed";
    struct Case {
        QString line;
        QStringList expected;
    };
    // The replies differ in how much they repeat: after --format=js the value json comes alone,
    // without the option, but in a comma-separated list the finished part is included, so exif,g
    // gives exif,gps. The line ending in a space asks for all values of the option before it.
    const QList<Case> cases = {
        {QStringLiteral("veltrix-cli --for"), {QStringLiteral("--format")}},
        {QStringLiteral("veltrix-cli --extract-p"), {QStringLiteral("--extract-previews")}},
        {QStringLiteral("veltrix-cli --timel"), {QStringLiteral("--timeline"), QStringLiteral("--timeline-summary")}},
        {QStringLiteral("veltrix-cli -f "),
         {QStringLiteral("txt"), QStringLiteral("html"), QStringLiteral("csv"), QStringLiteral("xml"),
          QStringLiteral("json"), QStringLiteral("plist"), QStringLiteral("summary")}},
        {QStringLiteral("veltrix-cli --format=js"), {QStringLiteral("json")}},
        {QStringLiteral("veltrix-cli --engine e"), {QStringLiteral("exiftool")}},
        {QStringLiteral("veltrix-cli --dump exiv2-s"), {QStringLiteral("exiv2-structure")}},
        {QStringLiteral("veltrix-cli --threads a"), {QStringLiteral("auto")}},
        {QStringLiteral("veltrix-cli --remove-metadata exif,g"), {QStringLiteral("exif,gps")}},
    };
    // The script sets by hand the variables bash would fill, then calls the completion function
    // and prints one reply per line. read drops a trailing space, so an empty last word is added
    // for it: "veltrix-cli -f " becomes the three words veltrix-cli, -f and an empty one, and
    // COMP_CWORD is 2. For "veltrix-cli --for" there are two words and COMP_CWORD is 1.
    for (const Case& c : cases) {
        // The line's last word is completed, with the program found on PATH as a user's shell would.
        const QString script =
            QStringLiteral(
                "source %1; source %2; COMP_LINE='%3'; COMP_POINT=${#COMP_LINE}; "
                "read -ra COMP_WORDS <<<\"$COMP_LINE\"; [[ $COMP_LINE == *' ' ]] && COMP_WORDS+=(''); "
                "COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _veltrix_cli veltrix-cli; printf '%s\\n' \"${COMPREPLY[@]}\"")
                .arg(bashCompletion, at("share/bash-completion/completions/veltrix-cli"), c.line);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The prefix comes first, so the installed program is found before one of the same name
        // elsewhere on PATH.
        environment.insert(QStringLiteral("PATH"),
                           at("bin") + QLatin1Char(':') + environment.value(QStringLiteral("PATH")));
        const ProgramRun completion = run(QStringLiteral("bash"), {QStringLiteral("-c"), script}, environment);
        ASSERT_EQ(completion.status, 0) << completion.err.toStdString();
        // With no replies printf still prints one empty line; skipping empty parts turns that into
        // an empty list, and also drops the piece after the last line break.
        QStringList words = completion.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        words.sort();
        QStringList expected = c.expected;
        expected.sort();
        EXPECT_EQ(words, expected) << c.line.toStdString();
    }
}
