#pragma once
// tarvik-cli verbs of the DSP panel: "dsp status", "dsp telemetry", "dsp set INDEX VALUE".
namespace tarvik {

struct CliContext;
int verbDsp(CliContext& c);

}  // namespace tarvik
