#pragma once
// What the memories window needs of the rest of the program beyond the frame: the
// transceiver (for "Tune" and "Store current") and the EEMEM transfers (for "Send to
// controller" and "Read from controller"). The window does not know the subsystems
// that do these; the program hands it an adapter over them (app/), tests a fake.
//
// Each call only asks: the work runs later from the frame's request slots, and done
// is called once it has run (never when the request was dropped, e.g. by a failed
// status poll, or the window went away).
#include <functional>
#include <optional>
#include <string>

#include "core/eemem_ini.h"

namespace tarvik {

struct TuneResult {
    bool ok = false;
    std::string text;  // for the window's note: what was sent, or why not
};

class MemoriesHost {
public:
    virtual ~MemoriesHost() = default;

    // Whether the transceiver's commands are part of this program.
    virtual bool hasRadio() const = 0;
    // "Tune": the slot's frequency and mode to the active VFO, with the DDS panel's
    // own commands.
    virtual void tune(const FmSlot& slot, std::function<void(const TuneResult&)> done) = 0;
    // "Store current": VFO A as the controller reports it now (nullopt when the read
    // failed): frequency, mode, filter, front end and colour set.
    virtual void readVfoA(std::function<void(const std::optional<FmSlot>&)> done) = 0;

    // Whether the EEMEM transfers are part of this program.
    virtual bool hasTransfers() const = 0;
    // The EEMEM window's "Load to EEMEM" (QueltaEemem.ini to the controller) and "Save
    // from EEMEM" (the controller into the image and the file), each with its hourglass
    // and its result box. done says whether it succeeded.
    virtual void sendToController(std::function<void(bool ok)> done) = 0;
    virtual void readFromController(std::function<void(bool ok)> done) = 0;
};

}  // namespace tarvik
