/*
 * Wraps AnalyzerCommand in plain callables, so that callers can run an engine command in a helper
 * without handling the helper themselves. The dump and removal runners build on commandRunner and
 * translate its result into the form their callers expect. The runners hold copies of their
 * options, so they can outlive the code that made them and do not follow later changes to the
 * settings.
 */
#include "pipeline/analyzer/HelperCommandRunners.h"

#include "core/Log.h"
#include "pipeline/Settings.h"

#include <thread>

namespace HelperCommandRunners {

AnalyzerCommand::Options optionsFromSettings(const Settings& settings)
{
    // The limit is in seconds, so 1.5 becomes 1500 ms; a missing, non-numeric, zero or negative
    // value keeps the default.
    AnalyzerCommand::Options options;
    options.inProcess = settings.boolValue(QStringLiteral("analyzeInProcess"));
    const double limit = settings.value(QStringLiteral("analyzerTimeLimit")).toDouble();
    if (limit > 0)
        options.timeLimit = std::chrono::milliseconds(static_cast<qint64>(limit * 1000));
    return options;
}

EngineCommand::Runner commandRunner(AnalyzerCommand::Options options)
{
    return [options](const EngineCommand::Request& request) {
        EngineCommand::Result result = AnalyzerCommand::start(request, nullptr, {}, options)->waitForResult();
        if (!result.failureReason.isEmpty())
            VLOG("Command on %s failed: %s", qUtf8Printable(request.path), qUtf8Printable(result.failureReason));
        return result;
    };
}

EngineCommand::Runner stoppableCommandRunner(AnalyzerCommand::Options options, std::shared_ptr<std::atomic<bool>> stop)
{
    return [options, stop](const EngineCommand::Request& request) {
        const std::unique_ptr<AnalyzerCommand> command = AnalyzerCommand::start(request, nullptr, {}, options);
        // Polls instead of blocking in waitForResult, which could not notice the flag. A null stop
        // simply never ends the command early, and a command that has already finished returns its
        // result even if stop is set.
        while (!command->isFinished()) {
            if (stop && stop->load())
                return EngineCommand::Result{}; // destroying the command kills its helper
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        EngineCommand::Result result = command->waitForResult();
        if (!result.failureReason.isEmpty())
            VLOG("Command on %s failed: %s", qUtf8Printable(request.path), qUtf8Printable(result.failureReason));
        return result;
    };
}

std::function<std::optional<QString>(EngineDumps::Kind, const QString&)> dumpRunner(AnalyzerCommand::Options options)
{
    return [run = commandRunner(options)](EngineDumps::Kind kind, const QString& path) -> std::optional<QString> {
        const EngineCommand::Result result = run({EngineCommand::Kind::Dump, path, EngineDumps::name(kind)});
        // Success with an empty text is still a value; only a failure gives nullopt, its reason
        // having been logged by commandRunner.
        if (result.ok)
            return result.text;
        return std::nullopt;
    };
}

MetadataRemovalRun::Remover removalRunner(AnalyzerCommand::Options options)
{
    return [run = commandRunner(options)](const oEXIV2::_oEXIV2Metadata& groups, const QString& path, QString* reason) {
        const EngineCommand::Result result =
            run({EngineCommand::Kind::RemoveMetadata, path, EngineCommand::groupsName(groups)});
        // The caller may pass null when it needs only the outcome.
        if (reason)
            *reason = result.failureReason;
        return result.ok;
    };
}

} // namespace HelperCommandRunners
