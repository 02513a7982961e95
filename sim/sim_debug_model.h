#pragma once
// The firmware's debug listing on the simulated board: the variables and registers it
// publishes for "$$$DBG_V" (every type letter and show-as letter the monitor draws,
// a few of them moving with time) and the ATmega2560's port registers for
// "$$$DBG_P" (those of the board's SimPorts when it has one, so the port diagnostic's
// writes show here), with fault switches for the replies.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "sim/sim_board.h"

namespace tarvik {

class SimPorts;

class SimDebugModel final : public SimModel {
public:
    enum class Fault {
        None,
        Silent,         // no byte at all (the monitor gives up after 4 s)
        Short,          // "END,0" and a CR: six bytes
        CountMismatch,  // the END line counts one row more than were sent
        NoEnd,          // the listing stops after its last data line
        BadLineEnd,     // the second data line ends in CR CR LF
        OverLong,       // filler rows until the reply passes the 5,004-byte buffer
    };
    struct Row {
        std::string name, value, type, showAs;
    };
    // The eleven ports of the ATmega2560, A to L without I.
    static constexpr const char* PortLetters = "ABCDEFGHJKL";

    const char* name() const override { return "debug"; }
    void install(SimBoard& board) override;
    void save(QJsonObject& out) const override;
    void load(const QJsonObject& in) override;

    // The rows the firmware publishes at board time nowMs.
    std::vector<Row> variables(int64_t nowMs, const std::string& firmware) const;
    // ports: the board's port model, or null for the model's own registers.
    std::vector<Row> ports(int64_t nowMs, const SimPorts* ports = nullptr) const;
    // The reply text for rows, with the fault applied (empty for Silent).
    static Bytes listing(const std::vector<Row>& rows, Fault fault);

    Fault fault = Fault::None;
    // The output registers PORTA..PORTL on a board without a port model.
    std::array<uint8_t, 11> portOut{0x00, 0x20, 0x00, 0x80, 0x03, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00};
};

}  // namespace tarvik
