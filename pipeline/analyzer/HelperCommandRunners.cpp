#include "pipeline/analyzer/HelperCommandRunners.h"

#include "core/Log.h"
#include "pipeline/Settings.h"

#include <QDir>
#include <QSet>

namespace HelperCommandRunners {

AnalyzerCommand::Options optionsFromSettings(const Settings& settings)
{
    AnalyzerCommand::Options options;
    options.inProcess = settings.boolValue(QStringLiteral("analyzeInProcess"));
    const double limit = settings.value(QStringLiteral("analyzerTimeLimit")).toDouble();
    if (limit > 0)
        options.timeLimit = std::chrono::milliseconds(static_cast<qint64>(limit * 1000));
    return options;
}

FileExtraction::Runner extractionRunner(AnalyzerCommand::Options options)
{
    return [options](FileExtraction::Kind kind, const QString& file, const QString& folder) {
        using RequestKind = AnalyzerCommandRequest::Kind;
        const RequestKind requestKind = kind == FileExtraction::Kind::Previews ? RequestKind::ExtractPreviews
                                        : kind == FileExtraction::Kind::Covers ? RequestKind::ExtractCovers
                                                                               : RequestKind::ExtractAttachments;
        const QDir dir(folder);
        const QStringList before = dir.entryList(QDir::Files | QDir::Hidden, QDir::Time | QDir::Reversed);
        const AnalyzerCommandResult result =
            AnalyzerCommand::start({requestKind, file, folder}, nullptr, {}, options)->waitForResult();
        if (!result.failureReason.isEmpty())
            VLOG("Extraction from %s failed: %s", qUtf8Printable(file), qUtf8Printable(result.failureReason));

        FileExtraction::Outcome outcome;
        const QSet<QString> existing(before.cbegin(), before.cend());
        for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden, QDir::Time | QDir::Reversed))
            if (!existing.contains(name))
                outcome.written.append(dir.filePath(name));
        // As in process: a failure half way still reports what was written before it.
        outcome.readable = result.ok || !outcome.written.isEmpty();
        return outcome;
    };
}

std::function<std::optional<QString>(EngineDumps::Kind, const QString&)> dumpRunner(AnalyzerCommand::Options options)
{
    return [options](EngineDumps::Kind kind, const QString& path) -> std::optional<QString> {
        const AnalyzerCommandResult result =
            AnalyzerCommand::start({AnalyzerCommandRequest::Kind::Dump, path, EngineDumps::name(kind)}, nullptr, {},
                                   options)
                ->waitForResult();
        if (result.ok)
            return result.text;
        if (!result.failureReason.isEmpty())
            VLOG("Report on %s failed: %s", qUtf8Printable(path), qUtf8Printable(result.failureReason));
        return std::nullopt;
    };
}

} // namespace HelperCommandRunners
