// Holds a stay-open bridge until killed, and prints its child's process id: the process whose
// sudden death the watchdog tests stage.
// Usage: tagrelay-holder [EXIFTOOL WARDLET]   (the bundle's programs without arguments)

#include <tagrelay/TagrelayStayOpenProcess.h>

#include <cstdio>

#include <unistd.h>

int main(int argc, char** argv)
{
    auto bridge =
        argc == 3 ? TagrelayStayOpenProcess::initWithPrograms(argv[1], argv[2]) : TagrelayStayOpenProcess::init();
    if (!bridge)
        return 2;
    std::printf("%d\n", bridge->processId());
    std::fflush(stdout);
    for (;;)
        pause();
}
