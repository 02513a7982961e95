/*
 * Runs one command through runCli, then writes its two texts to stdout and stderr, each escaped
 * only if that stream is a terminal.
 */
#include <QCoreApplication>
#include <cstdio>
#ifdef Q_OS_WIN
#include <io.h>
#define isatty _isatty
#define STDOUT_FILENO 1
#define STDERR_FILENO 2
#else
#include <unistd.h>
#endif

#include "app/cli.h"
#include "app/cli_output.h"
#include "common/runtime.h"

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    tarvik::RealClock clock;
    tarvik::ConsoleMessages messages;
    tarvik::installRuntime(&clock, &messages);
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string out, err;
    const int rc = tarvik::runCli(args, out, err);
    tarvik::writeCliOutput(stdout, out, ::isatty(STDOUT_FILENO) == 1);
    tarvik::writeCliOutput(stderr, err, ::isatty(STDERR_FILENO) == 1);
    // clock and messages live on main's stack, so they are taken out before it returns.
    tarvik::installRuntime(nullptr, nullptr);
    return rc;
}
