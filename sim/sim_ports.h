#pragma once
// The controller's ATmega2560 ports for the port diagnostic: "$$$DIA_W" drives the
// eleven ports A..L (no I) as written, "$$$DIA_R" reads the pins back. A pin reads
// what was last written to it, except port D's bits 2 to 6, which serve the USB
// interface and read the levels it keeps on them.
#include <array>
#include <cstdint>

#include "sim/sim_board.h"

namespace tarvik {

class SimPorts final : public SimModel {
public:
    static constexpr size_t Count = 11;
    static constexpr size_t PortD = 3;
    static constexpr uint8_t UsbPins = 0x7C;       // port D bits 2..6
    static constexpr uint8_t UsbPinLevels = 0x54;  // as the USB interface holds them idle

    const char* name() const override { return "ports"; }
    void install(SimBoard& board) override;
    void save(QJsonObject& out) const override;
    void load(const QJsonObject& in) override;

    // What the pins read now.
    std::array<uint8_t, Count> pins() const;

    std::array<uint8_t, Count> driven{};
    int writes = 0;
};

}  // namespace tarvik
