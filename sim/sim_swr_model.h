#pragma once
// The controller's SWR and power meter on the simulated board. Two directional
// couplers feed diode detectors into the ATmega's 10-bit ADC: a reading rises with the
// square root of the power (adc = slope * sqrt(W) - offset, 0 below the diode's knee),
// zero while receiving. "$$$SWR_A" answers both live readings. "$$$SWR_C" stores a
// calibration packet per channel and answers its checksum; from then on "$$$SWR_S"
// turns that channel's reading into watts through the stored curve and "$$$SWR_F"
// reports the stored full scale. Until a channel is calibrated, it reports the true
// power and the factory full scales the DSP model stands for.
#include <array>
#include <cstdint>
#include <random>

#include "sim/sim_board.h"

namespace tarvik {

class SimSwrModel final : public SimModel {
public:
    static constexpr double ForwardSlope = 84.0;    // ADC counts per sqrt(watt)
    static constexpr double ReflectedSlope = 190.0;
    static constexpr double DetectorOffset = 12.0;  // the diode's knee, in ADC counts
    static constexpr size_t PacketSize = 72;

    explicit SimSwrModel(bool deterministic = false);

    const char* name() const override { return "swr"; }
    void install(SimBoard& board) override;
    void save(QJsonObject& out) const override;
    void load(const QJsonObject& in) override;

    // The detector's reading for a power (channel 0 forward, 1 reflected).
    static uint16_t detectorAdc(int channel, double watts);
    // The watts a stored 72-byte packet's curve gives for a reading (tenths of a watt).
    static int curveTenths(const Bytes& packet, int adc);

    Bytes adcBlock(bool transmitting);
    Bytes powerBlock(bool transmitting);
    Bytes fullScaleBlock() const;

    // The transmitter and its load: 100 W into 1.3:1, as the transceiver model has it.
    int carrierTenths = 1000;
    int loadSwr100 = 130;
    // The last packet stored per channel (0 'F', 1 'R'); empty until one arrives.
    std::array<Bytes, 2> stored;
    int packetsReceived = 0;

private:
    // True forward and reflected power of this moment, in watts.
    void truePower(bool transmitting, double& fwd, double& ref);

    bool deterministic_;
    std::minstd_rand rng_{27};
    int expectBody_ = -1;  // "$$$SWR_C": the packet length once the header is in
};

// Puts the meter on a board once (returns the one already there).
SimSwrModel& ensureSimSwrModel(SimBoard& board, bool deterministic = false);

}  // namespace tarvik
