#pragma once
// Each subsystem of this build comes into the program through a small adapter of its own,
// app/subsystems/<name>.cpp: it installs the subsystem's windows into the frame and hands
// tarvik-cli its verbs. Which adapters are built is the build's list of subsystems
// (TARVIK_SUBSYSTEMS), which CMake writes into tarvik_subsystems.inc as one
// TARVIK_SUBSYSTEM(name) line each, in the order the frame installs them.
#include <initializer_list>
#include <vector>

#include "core/cli_verbs.h"

namespace tarvik {

class TfrmMain;

#define TARVIK_SUBSYSTEM(name)                  \
    void install_##name(TfrmMain& frame);       \
    void addCliVerbs_##name(std::vector<CliVerbEntry>& verbs);
#include "tarvik_subsystems.inc"
#undef TARVIK_SUBSYSTEM

inline void appendVerbs(std::vector<CliVerbEntry>& to, const std::vector<CliVerbEntry>& from)
{
    to.insert(to.end(), from.begin(), from.end());
}

}  // namespace tarvik

// The adapter of a subsystem that needs nothing but the frame: its install call and its
// verb tables, e.g. TARVIK_PLAIN_ADAPTER(debug, installDebug, debugCliVerbs()).
#define TARVIK_PLAIN_ADAPTER(name, install, ...)                                       \
    namespace tarvik {                                                                 \
    void install_##name(TfrmMain& frame) { install(frame); }                           \
    void addCliVerbs_##name(std::vector<CliVerbEntry>& verbs)                          \
    {                                                                                  \
        for (const std::vector<CliVerbEntry>& table : {__VA_ARGS__}) appendVerbs(verbs, table); \
    }                                                                                  \
    }
