// The helper suites again, with the helpers forked from an AnalyzerLauncher as the programs do.

#include "HelperProcesses.h"

#include "pipeline/analyzer/AnalyzerLauncher.h"
#include "pipeline/analyzer/AnalyzerService.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

int main(int argc, char** argv)
{
    // Forked helpers show the environment this program was started with, not one changed since:
    // the mark that tells our helpers from others' must be in it from the start.
    const QByteArray pid = QByteArray::number(static_cast<qint64>(::getpid()));
    const char* mark = std::getenv("VELTRIX_PIPELINE_TEST_RUN");
    if (!mark || pid != mark) {
        ::setenv("VELTRIX_PIPELINE_TEST_RUN", pid.constData(), 1);
        ::execv("/proc/self/exe", argv);
        return 2;
    }
    AnalyzerLauncher::startEarly(&AnalyzerService::run);
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
