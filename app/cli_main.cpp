#include <QCoreApplication>
#include <cstdio>

#include "app/cli.h"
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
    std::fputs(out.c_str(), stdout);
    std::fputs(err.c_str(), stderr);
    tarvik::installRuntime(nullptr, nullptr);
    return rc;
}
