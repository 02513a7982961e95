#pragma once
// The controller's real-time clock, of the kind set in the hardware block (byte 80,
// bits 0 to 3: 0 none, 1 ISL1220, 2 PCF8563, 3 DS3231). It runs on the board's clock,
// so it moves with virtual time in tests and with the wall clock in a simulated run,
// and it keeps its frequency output, ATR and aging registers and the controller's
// local time offset. Without a clock fitted the board answers zeros and drops sends.
//
// Between runs (--sim-state) it is saved as the time it showed and the host's time
// then, and goes on from there as a battery-backed chip would.
#include <cstdint>
#include <functional>

#include "sim/sim_board.h"

namespace tarvik {

class SimRtc final : public SimModel {
public:
    // Milliseconds since 1970-01-01 UTC of a fresh chip that was never set:
    // 2000-01-01 00:00:00.
    static constexpr int64_t FreshTimeMs = 946684800000;

    const char* name() const override { return "rtc"; }
    void install(SimBoard& board) override;
    void save(QJsonObject& out) const override;
    void load(const QJsonObject& in) override;

    // 0 none, 1 ISL1220, 2 PCF8563, 3 DS3231, from the hardware block when the board
    // has one (DS3231 otherwise); any other code is no clock.
    int chip() const;
    // The clock's time now, ms since 1970-01-01 UTC.
    int64_t nowMs() const;
    void setTimeMs(int64_t utcMs);

    // The last date-and-time block the chip was sent, as it came.
    Bytes lastTimeBlock;
    uint8_t fout = 0;
    uint8_t atr = 0;
    uint8_t aging = 0;
    uint8_t offset = 0;
    // The host's wall clock in seconds, for the time that passes between runs.
    std::function<int64_t()> hostSeconds;

private:
    SimBoard* board_ = nullptr;
    int64_t timeMs_ = FreshTimeMs;  // what the clock showed ...
    int64_t anchorMs_ = 0;          // ... at this board-clock time
};

}  // namespace tarvik
