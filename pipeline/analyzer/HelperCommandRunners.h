#pragma once

#include "analysis/EngineCommand.h"
#include "analysis/EngineDumps.h"
#include "pipeline/MetadataRemoval.h"
#include "pipeline/analyzer/AnalyzerCommand.h"

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class Settings;

// The window's engine commands (extractions, debug reports, metadata removal) run through
// AnalyzerCommand, so an engine that crashes or hangs on the file costs the command, never the
// window. Every runner blocks its calling thread (a pool or worker thread of the window's pieces,
// never the main thread) until the helper answers or the progress limit ends it.
namespace HelperCommandRunners {

// "analyzeInProcess" and "analyzerTimeLimit" as the commands' options.
AnalyzerCommand::Options optionsFromSettings(const Settings& settings);

// Any command of the table, in a helper of its own.
EngineCommand::Runner commandRunner(AnalyzerCommand::Options options);

// The same, ending the helper within a polling slice once stop is set (the answer is then a failure).
EngineCommand::Runner stoppableCommandRunner(AnalyzerCommand::Options options, std::shared_ptr<std::atomic<bool>> stop);

// A failed helper answers absent, like an engine that cannot read the file.
std::function<std::optional<QString>(EngineDumps::Kind, const QString&)> dumpRunner(AnalyzerCommand::Options options);

// A helper that dies or hangs fails the file with the reason; the file is then unchanged.
MetadataRemovalRun::Remover removalRunner(AnalyzerCommand::Options options);

} // namespace HelperCommandRunners
