#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace tagrelay_test {

// Sends everything written to standard error (by this process and by children started while
// it lives) to a file, and gives it back as text.
class StderrCapture {
public:
    StderrCapture();
    ~StderrCapture();
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;
    std::string text() const;

private:
    int _saved = -1;
    int _file = -1;
};

// A fresh folder, removed with its content.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return _path; }
    std::string file(const std::string& name) const { return _path + "/" + name; }

private:
    std::string _path;
};

struct ProcessEntry {
    pid_t pid;
    char state; // 'Z' for a zombie
    std::string commandLine;
};

// The processes whose parent is `parent`, zombies included.
std::vector<ProcessEntry> childrenOf(pid_t parent);
std::vector<ProcessEntry> childrenOfThisProcess();

bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit);

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& content);

std::string text(const std::vector<uint8_t>& bytes);

} // namespace tagrelay_test

namespace tagrelay_test {

// Starts the tagrelay-holder program with `arguments`, kills it once its bridge runs, and
// expects its exiftool child to be interrupted by wardlet and both to end within a second.
void expectChildrenToEndWhenTheHolderIsKilled(const std::vector<std::string>& arguments);

} // namespace tagrelay_test
