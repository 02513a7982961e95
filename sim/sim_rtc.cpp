/*
 * Keeps time as a pair: the time shown and the board-clock instant at which it was shown. The time
 * now is worked out from the two on each read, so nothing has to tick. Setting, saving and loading
 * go through the same pair, and the time stands still until install gives the model its board. The
 * fitted chip is looked up anew for each command, so a change to the hardware block takes effect
 * at once.
 */
#include "sim/sim_rtc.h"

#include <QDateTime>
#include <QJsonObject>
#include <QTimeZone>

#include "common/clock.h"
#include "sim/sim_hardware.h"

namespace tarvik {

namespace {
constexpr int NoChip = 0;

QDateTime utc(int64_t ms) { return QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc()); }

// The 7-byte block: second, minute, hour, day, month, year - 2000, day of week (0 Sunday).
Bytes timeBlock(int64_t ms)
{
    const QDateTime t = utc(ms);
    const QDate d = t.date();
    const QTime h = t.time();
    // 2048 is a multiple of 256, so adding 48 and masking leaves the year less 2000: 2026 gives
    // 2074 & 0xFF = 26. Qt counts Monday 1 to Sunday 7, and the modulo turns Sunday into 0.
    return {uint8_t(h.second()), uint8_t(h.minute()),          uint8_t(h.hour()),
            uint8_t(d.day()),    uint8_t(d.month()),           uint8_t((d.year() + 48) & 0xFF),
            uint8_t(d.dayOfWeek() % 7)};
}
}  // namespace

int SimRtc::chip() const
{
    const SimHardware* hw = board_ ? board_->model<SimHardware>() : nullptr;
    // The high half of the byte is masked off: 0x13 gives 3, while 0x07 ends up as no clock.
    const int code = hw ? (hw->block[SimHardware::RtcByte] & 0x0F) : 3;
    return code <= 3 ? code : NoChip;
}

int64_t SimRtc::nowMs() const
{
    return board_ ? timeMs_ + (board_->clock().nowMs() - anchorMs_) : timeMs_;
}

void SimRtc::setTimeMs(int64_t utcMs)
{
    // Both move together; with the old anchor left in place, the time since then would be added to
    // the new time.
    timeMs_ = utcMs;
    anchorMs_ = board_ ? board_->clock().nowMs() : 0;
}

void SimRtc::install(SimBoard& board)
{
    board_ = &board;
    anchorMs_ = board.clock().nowMs();
    board.setHandler("$$$RTC_S", {[](SimBoard&) { return 7; },
                                  [this](SimBoard&, const Bytes& d) {
                                      if (chip() == NoChip) return 0;
                                      // Recorded before the date is checked, so a refused block is
                                      // kept too.
                                      lastTimeBlock = d;
                                      // The chip takes only a date that exists.
                                      const QDate date(2000 + d[5], d[4], d[3]);
                                      const QTime time(d[2], d[1], d[0]);
                                      if (date.isValid() && time.isValid())
                                          setTimeMs(QDateTime(date, time, QTimeZone::utc())
                                                        .toMSecsSinceEpoch());
                                      return 0;
                                  }});
    board.setHandler("$$$RTC_R", {[this](SimBoard& b) {
                                      b.answer(chip() == NoChip ? Bytes(7, 0) : timeBlock(nowMs()));
                                      return 0;
                                  },
                                  {}});
    // The one-byte registers: set, and read back.
    struct Reg {
        const char* send;
        const char* read;
        uint8_t SimRtc::*value;
        bool needsChip;
    };
    static const Reg regs[] = {
        {"$$$RTC_X", "$$$RTC_Y", &SimRtc::fout, true},
        {"$$$RTC_C", "$$$RTC_D", &SimRtc::atr, true},
        {"$$$RTC_E", "$$$RTC_F", &SimRtc::aging, true},
        // The offset lives in the controller's EEMEM, clock or no clock.
        {"$$$RTC_A", "$$$RTC_B", &SimRtc::offset, false},
    };
    for (const Reg& r : regs) {
        board.setHandler(r.send, {[](SimBoard&) { return 1; },
                                  [this, r](SimBoard&, const Bytes& d) {
                                      if (!r.needsChip || chip() != NoChip) this->*r.value = d[0];
                                      return 0;
                                  }});
        board.setHandler(r.read, {[this, r](SimBoard& b) {
                                      const bool there = !r.needsChip || chip() != NoChip;
                                      // The cast keeps both branches uint8_t; a plain 0 would make
                                      // the result an int, which the braces refuse to narrow.
                                      b.answer({there ? this->*r.value : uint8_t(0)});
                                      return 0;
                                  },
                                  {}});
    }
}

void SimRtc::save(QJsonObject& out) const
{
    out["time"] = utc(nowMs()).toString(Qt::ISODateWithMs);
    out["savedAt"] = double(hostSeconds ? hostSeconds() : QDateTime::currentSecsSinceEpoch());
    out["fout"] = fout;
    out["atr"] = atr;
    out["aging"] = aging;
    out["offset"] = offset;
}

void SimRtc::load(const QJsonObject& in)
{
    QDateTime t = QDateTime::fromString(in["time"].toString(), Qt::ISODateWithMs);
    if (t.isValid()) {
        // A text without a zone mark parses as local time; setting the zone keeps its digits and
        // reads them as UTC.
        t.setTimeZone(QTimeZone::utc());
        int64_t ms = t.toMSecsSinceEpoch();
        if (in.contains("savedAt")) {
            const int64_t now = hostSeconds ? hostSeconds() : QDateTime::currentSecsSinceEpoch();
            const int64_t away = now - int64_t(in["savedAt"].toDouble());
            // Saved at 1000 s and loaded at 1060 s, the clock gains 60000 ms. A host clock that
            // went back adds nothing.
            if (away > 0) ms += away * 1000;
        }
        setTimeMs(ms);
    }
    // An absent key keeps the value already held.
    fout = uint8_t(in["fout"].toInt(fout));
    atr = uint8_t(in["atr"].toInt(atr));
    aging = uint8_t(in["aging"].toInt(aging));
    offset = uint8_t(in["offset"].toInt(offset));
}

}  // namespace tarvik
