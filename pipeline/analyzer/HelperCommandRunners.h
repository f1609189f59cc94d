#pragma once

#include "analysis/EngineDumps.h"
#include "pipeline/FileExtraction.h"
#include "pipeline/analyzer/AnalyzerCommand.h"

#include <functional>
#include <optional>

class Settings;

// The window's extraction and debug commands run through AnalyzerCommand, so an engine that
// crashes or hangs on the file costs the command, never the window. Both runners block their
// calling thread (a pool thread of the window's pieces, never the main thread) until the helper
// answers or the progress limit ends it.
namespace HelperCommandRunners {

// "analyzeInProcess" and "analyzerTimeLimit" as the commands' options.
AnalyzerCommand::Options optionsFromSettings(const Settings& settings);

// The files written are the ones that appeared in the folder: extraction never overwrites.
FileExtraction::Runner extractionRunner(AnalyzerCommand::Options options);

// A failed helper answers absent, like an engine that cannot read the file.
std::function<std::optional<QString>(EngineDumps::Kind, const QString&)> dumpRunner(AnalyzerCommand::Options options);

} // namespace HelperCommandRunners
