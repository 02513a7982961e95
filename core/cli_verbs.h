#pragma once
// The verbs of tarvik-cli: each subsystem offers a table of them, on the same code as
// its windows; app/cli.cpp gathers the tables and runs one command line.
#include <memory>
#include <string>
#include <vector>

namespace tarvik {

class LinkContext;
class SettingsStore;

struct CliContext {
    LinkContext& link;
    // The words after the verb.
    std::vector<std::string> args;
    std::string& out;
    std::string& err;
    bool simulate = false;
    // "--name value" from args, or def.
    std::string option(const std::string& name, const std::string& def = "") const;
    bool flag(const std::string& name) const;
};

// The settings profile of both programs: a simulated run keeps its own.
const char* settingsProfile(bool simulate);
// The settings a verb works on: the file of "--settings FILE", else the profile's store.
std::unique_ptr<SettingsStore> cliSettings(const CliContext& c);
// One line from standard input, without echo when it is a terminal (the prompt goes to
// standard error then); a trailing carriage return is dropped.
std::string readCliSecret(const char* prompt);

// What every verb says when no controller answers.
inline constexpr const char* NoControllerFound = "No Quelta controller found.\n";

// One verb: returns the exit code (0 success, 1 failure, 2 usage).
using CliVerb = int (*)(CliContext&);
struct CliVerbEntry {
    const char* name;
    CliVerb run;
    const char* help;  // one usage line
};

}  // namespace tarvik
