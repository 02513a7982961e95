/*
 * Helpers shared by the command-line verbs: they look words up in the argument list, choose the
 * settings store and read one line without showing it on a terminal.
 */
#include "core/cli_verbs.h"

#include <iostream>
#include <termios.h>
#include <unistd.h>

#include "core/settings.h"

namespace tarvik {

std::string CliContext::option(const std::string& name, const std::string& def) const
{
    // The bound stops one word short, so a name in last place has no value and gives def; the
    // first match wins.
    for (size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == name) return args[i + 1];
    return def;
}

bool CliContext::flag(const std::string& name) const
{
    for (const std::string& a : args)
        if (a == name) return true;
    return false;
}

const char* settingsProfile(bool simulate) { return simulate ? "Tarvik-simulated" : "Tarvik"; }

std::unique_ptr<SettingsStore> cliSettings(const CliContext& c)
{
    const std::string file = c.option("--settings");
    if (!file.empty()) return SettingsStore::file(file);
    return SettingsStore::native(settingsProfile(c.simulate));
}

std::string readCliSecret(const char* prompt)
{
    const bool tty = isatty(STDIN_FILENO);
    termios old{};
    if (tty) {
        std::cerr << prompt << std::flush;
        // The modes found here are put back after the line, since the terminal outlives the
        // program.
        tcgetattr(STDIN_FILENO, &old);
        termios quiet = old;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    std::string s;
    std::getline(std::cin, s);
    if (tty) {
        tcsetattr(STDIN_FILENO, TCSANOW, &old);
        std::cerr << "\n";
    }
    if (!s.empty() && s.back() == '\r') s.pop_back();
    return s;
}

}  // namespace tarvik
