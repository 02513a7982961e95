// Memories and band stacks, with what they reach of the rest of this build: the DDS panel
// and its commands for tuning (with trxpanel/), the EEMEM window's transfers (with config/).
#include "app/subsystems.h"

#include "app/main_window.h"
#include "app/memories_host.h"
#include "memories/memories_cli.h"
#include "memories/memories_feature.h"
#ifdef TARVIK_HAVE_TRXPANEL
#include "trxpanel/dds_tune.h"
#endif

namespace tarvik {

namespace {

#ifdef TARVIK_HAVE_TRXPANEL
// `memories tune`: the DDS panel's two commands onto the active VFO.
MemoryTuneOutcome tuneWithDdsCommands(TUsb& usb, const FmSlot& slot)
{
    const DdsTuneOutcome o = tuneActiveVfo(usb, slot.Freq, static_cast<uint8_t>(slot.Mode));
    return {o.ok, o.text};
}
#endif

}  // namespace

void install_memories(TfrmMain& frame) { installMemories(frame, makeFrameMemoriesHost(frame)); }

void addCliVerbs_memories(std::vector<CliVerbEntry>& verbs)
{
#ifdef TARVIK_HAVE_TRXPANEL
    setMemoryTuner(&tuneWithDdsCommands);
#endif
    appendVerbs(verbs, memoriesCliVerbs());
}

}  // namespace tarvik
