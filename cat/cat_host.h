#pragma once
// What the CAT server needs of the program it runs in: the link that serves its request
// slot, whether the controller answers, the telemetry route, the transceiver's
// exchanges and the state the DDS panel shares. The frame provides it in the program;
// `tarvik-cli serve` has a small host of its own (cat_usb_host.h).
#include <cstdint>

#include "core/dds_command.h"
#include "core/dds_shared.h"
#include "core/dds_status.h"
#include "core/eemem_ini.h"
#include "core/meter_scale.h"
#include "link/exchange.h"
#include "link/usb_link.h"

namespace tarvik {

// The transceiver's exchanges the CAT server runs from its slot, on the link's thread;
// each is one exchange frame (or, for a command, the panel's command with the status
// read after it).
class RadioIo {
public:
    virtual ~RadioIo() = default;
    virtual bool readStatus(DdsStatus& out) = 0;                  // "$$$DDS_S"
    virtual bool writeFrequency(Vfo v, int32_t hz) = 0;           // "$$$DDS_F"
    // "$$$DDS_B" and, when it was written, the status read that follows it.
    virtual bool command(const DdsCommand& c, DdsStatus& after, bool& statusRead) = 0;
    virtual MoxSetResult ptt(char route, bool transmit) = 0;      // the MOX exchange
    virtual bool readPower(PowerReading& out) = 0;                // "$$$SWR_S"
    virtual bool readFullScale(uint16_t& forward) = 0;            // "$$$SWR_F"
};

class CatHost {
public:
    virtual ~CatHost() = default;
    virtual UsbLink& link() = 0;
    virtual bool controllerPresent() const = 0;
    virtual char telemetrySource() const = 0;
    virtual RadioIo& radio() = 0;
    virtual DdsShared& shared() = 0;
    // The EEMEM image whose channel memories `E`, `e` and `h` serve; null when there is
    // none (then they answer "not available").
    virtual const EememIniData_type* memories() const { return nullptr; }
};

}  // namespace tarvik
