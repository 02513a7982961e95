#pragma once
// The simulated transceiver behind the controller's front panel: two VFO records, the
// shared switches, a band per VFO, a signal level and, while transmitting, forward
// and reflected power. It answers the status and power reads and applies frequency
// writes and panel commands as the real front panel does.
#include <array>
#include <cstdint>
#include <random>

#include "sim/sim_board.h"

namespace tarvik {

class SimTrxModel final : public SimModel {
public:
    // The power meter full scales the simulated controller is calibrated for, in
    // tenths of a watt ("$$$SWR_F"; the DSP model answers that read).
    static constexpr uint16_t FullScaleFwd = 1500;
    static constexpr uint16_t FullScaleRef = 300;
    // The level the deterministic mode starts at and keeps (S9) unless a test sets
    // signalLevel itself.
    static constexpr uint8_t FixedSignalLevel = 54;
    // Band index to the frequency a band step lands on, and the band edges.
    struct Band {
        int32_t low, high, home;
    };
    static const std::array<Band, 10>& bands();
    // The band containing f, or -1.
    static int bandOf(int32_t f);

    struct Vfo {
        int32_t frequency = 14200000;
        uint8_t mode = 1;
        uint8_t filter = 0;
        uint8_t frontEnd = 0;
        uint8_t colour = 1;
        uint8_t band = 5;
    };

    explicit SimTrxModel(bool deterministic = false);

    const char* name() const override { return "transceiver"; }
    void install(SimBoard& board) override;
    void save(QJsonObject& out) const override;
    void load(const QJsonObject& in) override;

    // The 28-byte status block and the 6-byte power block as the board answers them.
    Bytes statusBlock(bool transmitting);
    Bytes powerBlock(bool transmitting);
    void applyCommand(char letter, uint8_t vfo, uint8_t value);
    void applyFrequency(int32_t hz, uint8_t vfo);

    std::array<Vfo, 2> vfo{};
    int active = 0;
    bool rit = false, xit = false, split = false, atten = false, nr = false;
    bool deterministic;
    int signalLevel = 40;  // dB above S0; moves on every status read unless deterministic

private:
    void stepBand(Vfo& v, bool up);
    std::minstd_rand rng_{417};
};

}  // namespace tarvik
