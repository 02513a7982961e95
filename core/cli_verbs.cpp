#include "core/cli_verbs.h"

namespace tarvik {

std::string CliContext::option(const std::string& name, const std::string& def) const
{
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

}  // namespace tarvik
