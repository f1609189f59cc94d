/*
 * Gives the image tests their fixture and corpus paths, whole-file reading and writing, and two
 * base fixtures: ImageEngineTest sets the library up, and CorpusTest adds a skip when the corpus
 * is absent.
 */
#pragma once

#include "engines/image/oEXIV2.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <mutex>

inline QString imageFixture(const char* name)
{
    return QStringLiteral(VELTRIX_FIXTURES_DIR "/image/") + QString::fromUtf8(name);
}

inline QString corpusPath(const QString& relative)
{
    return QStringLiteral(VELTRIX_CORPUS_DIR "/") + relative;
}

// A file that cannot be opened gives the same empty result as an empty file.
inline QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces existing content; a short write counts as failure.
inline bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// The library set-up the application does once at start-up.
class ImageEngineTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // googletest calls this once per suite, so the flag keeps the set-up to once per process.
        static std::once_flag once;
        std::call_once(once, [] { oEXIV2::setupLibrary(); });
    }
};

class CorpusTest : public ImageEngineTest {
protected:
    void SetUp() override
    {
        // A skip in SetUp also keeps the test body from running.
        if (!QDir(QStringLiteral(VELTRIX_CORPUS_DIR)).exists())
            GTEST_SKIP() << "no corpus at " << VELTRIX_CORPUS_DIR;
    }
};
