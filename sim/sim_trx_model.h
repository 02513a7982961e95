#pragma once
// The simulated transceiver behind the controller's front panel: two VFO records, the
// shared switches, a band per VFO with the controller's band stacks (the last
// frequency and mode used on each band), the received signal it shares with the DSP
// and, while transmitting, forward and reflected power. It answers the status and
// power reads and applies frequency writes and panel commands as the real front panel
// does.
#include <array>
#include <cstdint>
#include <memory>
#include <random>

#include "sim/sim_board.h"
#include "sim/sim_signal.h"

namespace tarvik {

class SimTrxModel final : public SimModel {
public:
    // The power meter full scales the simulated controller is calibrated for, in
    // tenths of a watt ("$$$SWR_F"; the DSP model answers that read).
    static constexpr uint16_t FullScaleFwd = 1500;
    static constexpr uint16_t FullScaleRef = 300;
    // The level the deterministic mode keeps (S9) unless a test sets the signal's own.
    static constexpr uint8_t FixedSignalLevel = SimSignal::FixedLevel;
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
    // The received signal (the board's, once installed).
    SimSignal& signal() { return *signal_; }

    std::array<Vfo, 2> vfo{};
    int active = 0;
    bool rit = false, xit = false, split = false, atten = false, nr = false;
    bool deterministic;
    // The band stacks: where a band step lands, per band: the last frequency and mode
    // used there; on a band not used yet its usual frequency and sideband (CW stays CW).
    struct BandSlot {
        int32_t frequency;
        uint8_t mode;
        bool used = false;
    };
    std::array<BandSlot, 10> bandLast{};

private:
    void stepBand(Vfo& v, bool up);
    std::minstd_rand rng_{417};
    std::shared_ptr<SimSignal> ownSignal_;
    SimSignal* signal_;
    SimBoard* board_ = nullptr;
};

}  // namespace tarvik
