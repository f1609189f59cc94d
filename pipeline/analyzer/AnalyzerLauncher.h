#pragma once

#include <posixutil/UniqueFd.h>

#include <QString>

#include <chrono>
#include <optional>

#include <sys/types.h>

// Starting the veltrix-analyzer program costs about 60 ms of loading and relocating Qt and the
// engine libraries, and setting the engines up, all of which the program starting it has just
// done itself. So the programs fork a launcher first thing in main, while they are one thread: a
// copy of themselves with every library in place that forks each helper on request in about a
// millisecond. The first helper starts at once and sets up only the engines it uses (the media
// engine's library is opened on first use); before the second, the launcher sets up every engine,
// so that the helpers of longer runs inherit it. A forked helper runs the same service as the program
// (AnalyzerService) and is handled like it by AnalyzerProcess.
//
// Lifetime: the launcher ends when its program closes the control socket (at exit, through
// atexit) or dies (parent-death signal); it kills the helpers still running as it ends, and each
// helper dies with it. Helpers run in process groups of their own, as the program's do.
// Threads: startEarly before any other thread exists; spawn from any thread (serialised).
// Failures: when the launcher cannot start or has gone, spawn answers nothing and AnalyzerProcess
// starts the veltrix-analyzer program instead.
namespace AnalyzerLauncher {

// What a forked helper runs: AnalyzerService::run.
using Service = int (*)(int channel, void* stagePage, std::chrono::milliseconds heartbeatInterval);

// Forks the launcher, whose helpers run service. Does nothing when the process already runs other
// threads (forking then is unsafe) or a launcher runs.
void startEarly(Service service);

bool isRunning();

struct Spawned {
    pid_t pid = -1;
    // Receives the helper's wait status (an int) once it has ended; the helper stays unreaped, so
    // its process id cannot be reused, until this descriptor is closed.
    posixutil::UniqueFd statusDescriptor;
};

// Forks a helper whose socket end is channel and whose stage page is stageFile; both stay the
// caller's to close. Answers nothing (with a message) when the launcher cannot do it.
std::optional<Spawned> spawn(int channel, int stageFile, std::chrono::milliseconds heartbeat, QString* error);

// Reads what the launcher wrote on a status descriptor: the helper's signal, or 0 and its exit
// status. Answers false when the launcher ended without telling (the descriptor closed).
bool readEndStatus(int descriptor, int& signal, int& exitStatus);

// Ends the launcher and reaps it; called at exit. Idempotent.
void stop();

// The launcher's process id, -1 when none runs (diagnostics and tests).
pid_t processId();

} // namespace AnalyzerLauncher
