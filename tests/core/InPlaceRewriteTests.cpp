// A file rewritten in place keeps its inode and everything attached to it, and holds its old
// content or its new one whatever happens on the way: a failure, a full disk, a kill.

#include "core/InPlaceRewrite.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Step = InPlaceRewrite::Step;

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// More than one chunk of the rewrite, so that a kill while overwriting leaves a mix on disk.
QByteArray oldContent()
{
    QByteArray bytes;
    for (int i = 0; bytes.size() < 3 * 1024 * 1024 + 17; ++i)
        bytes.append(QByteArray::number(i)).append(' ');
    return bytes;
}

QByteArray newContent()
{
    return oldContent().toUpper().replace(' ', '_').left(2 * 1024 * 1024 + 5);
}

// The caller's step: the work copy gets the new content.
InPlaceRewrite::Transform toNewContent()
{
    return [](const QString& work) {
        return write(work, newContent()) ? QString() : QStringLiteral("cannot write the work copy");
    };
}

class AnInPlaceRewrite : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_savedDataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("data"))));
        m_path = m_dir.filePath(QStringLiteral("files/file.bin"));
        ASSERT_TRUE(QDir().mkpath(m_dir.filePath(QStringLiteral("files"))));
        ASSERT_TRUE(write(m_path, oldContent()));
    }
    void TearDown() override { qputenv("XDG_DATA_HOME", m_savedDataHome); }
    ino_t inode() const
    {
        struct stat info {};
        ::stat(QFile::encodeName(m_path).constData(), &info);
        return info.st_ino;
    }
    QStringList journalFiles() const
    {
        return QDir(InPlaceRewrite::journalFolder()).entryList(QDir::Files | QDir::Hidden);
    }

    QTemporaryDir m_dir;
    QByteArray m_savedDataHome;
    QString m_path;
};

} // namespace

TEST_F(AnInPlaceRewrite, putsTheNewContentIntoTheSameFileAndLeavesNothingBehind)
{
    const QString link = m_dir.filePath(QStringLiteral("files/other name.bin"));
    ASSERT_EQ(::link(QFile::encodeName(m_path).constData(), QFile::encodeName(link).constData()), 0);
    const ino_t before = inode();
    EXPECT_EQ(InPlaceRewrite::rewrite(m_path, toNewContent()), QString());
    EXPECT_EQ(inode(), before);
    EXPECT_EQ(contentOf(link), newContent()) << "the other name sees the new content";
    EXPECT_EQ(QDir(m_dir.filePath(QStringLiteral("files"))).entryList(QDir::Files | QDir::Hidden).size(), 2);
    EXPECT_TRUE(journalFiles().isEmpty());
}

TEST_F(AnInPlaceRewrite, keepsTheOldContentWhenTheTransformationFails)
{
    EXPECT_EQ(InPlaceRewrite::rewrite(m_path, [](const QString&) { return QStringLiteral("no"); }),
              QStringLiteral("no"));
    EXPECT_EQ(contentOf(m_path), oldContent());
    EXPECT_TRUE(journalFiles().isEmpty());
}

TEST_F(AnInPlaceRewrite, putsTheOldContentBackWhenTheDiskFillsUpWhileOverwriting)
{
    // A file-size limit that lets the backup and the work copy through, but not the new content
    // over the file, which is made to grow here.
    const QByteArray larger = oldContent() + oldContent();
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const QString problem = InPlaceRewrite::rewrite(m_path, [&](const QString& work) {
        if (!write(work, larger))
            return QStringLiteral("cannot write the work copy");
        rlimit small = saved;
        small.rlim_cur = rlim_t(oldContent().size() + 4096);
        ::setrlimit(RLIMIT_FSIZE, &small);
        return QString();
    });
    ::setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_FALSE(problem.isEmpty());
    EXPECT_EQ(contentOf(m_path), oldContent());
    EXPECT_TRUE(journalFiles().isEmpty());
}

TEST_F(AnInPlaceRewrite, leavesTheOldOrTheNewContentWhenKilledAtAnyStep)
{
    const struct {
        Step step;
        bool isNewAfterRecovery;
    } cases[] = {
        {Step::BackupWritten, false}, {Step::WorkCopyWritten, false}, {Step::JournalWritten, false},
        {Step::Overwriting, false},   {Step::Overwritten, false},     {Step::Committed, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.step));
        ASSERT_TRUE(write(m_path, oldContent()));
        const ino_t before = inode();
        const pid_t child = ::fork();
        if (child == 0) {
            InPlaceRewrite::rewrite(m_path, toNewContent(), [&c](Step step) {
                if (step == c.step)
                    ::raise(SIGKILL);
            });
            ::_exit(0);
        }
        ASSERT_GT(child, 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "killed at that step";
        if (c.step == Step::Overwriting) {
            EXPECT_NE(contentOf(m_path), oldContent()) << "a mix, until the recovery";
        }
        // What the process that saw its helper die does.
        const std::optional<bool> recovered = InPlaceRewrite::recover(m_path);
        ASSERT_TRUE(recovered.has_value());
        EXPECT_EQ(contentOf(m_path), c.isNewAfterRecovery ? newContent() : oldContent());
        EXPECT_EQ(inode(), before);
        EXPECT_EQ(*recovered, c.step >= Step::JournalWritten && c.step < Step::Committed);
        // A rewrite after any of them works and leaves no journal behind.
        EXPECT_EQ(InPlaceRewrite::rewrite(m_path, toNewContent()), QString());
        EXPECT_EQ(contentOf(m_path), newContent());
        for (const QString& name : journalFiles())
            EXPECT_FALSE(name.endsWith(QLatin1String(".journal"))) << name.toStdString();
    }
}
