#pragma once

#include "engines/media/oMediaInfo.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

// The engine tests run with the process-wide set-up the application does at start.
class MediaLibraryEnvironment : public ::testing::Environment {
public:
    void SetUp() override { oMediaInfo::setupLibrary(); }
};

inline QString mediaFixture(const QString& name)
{
    return QDir(QStringLiteral(VELTRIX_FIXTURES_DIR "/media")).filePath(name);
}
