#pragma once
// The simulated DSP behind the controller: parameter values per colour set and mode
// with their backup copies, the switches, mode, filter, QRO/QRP, active colour set
// and encoder assignment; the status and set-values blocks, the telemetry block
// (slowly varying levels while receiving, power and SWR while transmitting), the
// power meter full scales and the AD603 table the controller stores. SimDspSerial
// puts the same DSP on its serial line: 24-byte telemetry frames and control frames.
#include <array>
#include <cstdint>
#include <memory>

#include "sim/sim_board.h"
#include "sim/sim_signal.h"

class QTimer;

namespace tarvik {

class SimDspPty;

class SimDspModel final : public SimModel {
public:
    // The power meter full scales the simulated controller is calibrated for, in
    // tenths of a watt ("$$$SWR_F").
    static constexpr uint16_t FullScaleFwd = 1500;
    static constexpr uint16_t FullScaleRef = 300;

    // deterministic: fixed telemetry levels whatever the time (tests).
    explicit SimDspModel(bool deterministic = false);

    const char* name() const override { return "dsp"; }
    void install(SimBoard& board) override;
    void save(QJsonObject& out) const override;
    void load(const QJsonObject& in) override;

    // Stored value of parameter n for a colour set (1..3) and mode class (0 SSB, 1 CW).
    uint8_t stored(int colour, int cwClass, int n) const;
    void setStored(int colour, int cwClass, int n, uint8_t v);
    // The value the DSP runs with: 254 in yellow or red means the green value.
    uint8_t effective(int n) const;
    int cwClass() const { return Switches[2] > 1 ? 1 : 0; }

    Bytes statusBlock() const;
    Bytes setValuesBlock() const;
    Bytes telemetryBlock(bool transmitting, int64_t nowMs) const;
    // A "$$$DSP_Q" write or a control frame: index 1..9 a switch, 11..100 a parameter.
    void applyWrite(uint8_t index, uint8_t value);
    void restoreFromBackup(uint8_t n, uint8_t colour, uint8_t mode);
    void copyToBackup();

    // Bytes 1..10 of the status block ([2] mode, [10] active colour set).
    std::array<uint8_t, 11> Switches{};
    std::array<uint8_t, 10> Encoders{};
    std::array<uint8_t, 42> Ad603Received{};
    bool Ad603Stored = false;
    bool Deterministic;
    // Counts of the writes, for tests.
    int Writes = 0;
    // The received signal (the board's, once installed); its level drives the S-meter.
    SimSignal& signal() const { return *signal_; }

private:
    using Image = std::array<std::array<std::array<uint8_t, 101>, 2>, 4>;  // [colour][cw][n]
    void seedDefaults();
    Image values_{};
    Image backup_{};
    SimBoard* board_ = nullptr;
    std::shared_ptr<SimSignal> ownSignal_;
    SimSignal* signal_;
};

class SimDspSerial {
public:
    SimDspSerial(SimDspModel& model, SimDspPty& pty, SimBoard& board);
    ~SimDspSerial();
    // Sends a telemetry frame whenever periodMs has passed since the last (call often).
    void tick(int64_t nowMs);
    // Streams frames on a timer of its own (the program's simulated bench).
    void startStreaming(int periodMs = 180);
    void stopStreaming();
    int framesSent() const { return frames_; }
    static constexpr int PeriodMs = 180;

private:
    void onBytes(const uint8_t* data, size_t n);
    void sendFrame(int64_t nowMs);
    SimDspModel& model_;
    SimDspPty& pty_;
    SimBoard& board_;
    Bytes partial_;
    int64_t last_ = -1000000;
    int frames_ = 0;
    std::unique_ptr<QTimer> timer_;
};

// Puts the DSP model on a board once (returns the one already there).
SimDspModel& ensureSimDspModel(SimBoard& board, bool deterministic = false);

}  // namespace tarvik
