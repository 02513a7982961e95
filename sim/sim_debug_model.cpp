/*
 * Builds the text replies to the two debug commands from rows of name, value, type and show-as
 * letter. The handlers set by install() collect rows from variables() or ports() at the board's
 * current time and pass them to listing(), which joins them, adds the END line with the row count
 * and applies the selected fault. Values depend only on time, firmware text and port state, so the
 * same inputs give the same listing. save() and load() keep the fault and the port registers.
 */
#include "sim/sim_debug_model.h"

#include <QJsonObject>
#include <QStringList>
#include <iterator>

#include "common/clock.h"
#include "sim/sim_ports.h"

namespace tarvik {

namespace {

// In the order of the Fault enum: save() indexes this table with the enum value and load() casts
// the index back, so both must change together.
const char* const FaultNames[] = {"none", "silent", "short", "count", "noend", "badlineend", "overlong"};

std::string num(int64_t v) { return std::to_string(v); }

}  // namespace

void SimDebugModel::install(SimBoard& board)
{
    board.setHandler("$$$DBG_V", {[this](SimBoard& b) {
                                      const Bytes r = listing(variables(b.clock().nowMs(), b.firmware), fault);
                                      // An empty listing stands for silence, so no answer is
                                      // queued at all.
                                      if (!r.empty()) b.answer(r);
                                      return 0;
                                  },
                                  {}});
    board.setHandler("$$$DBG_P", {[this](SimBoard& b) {
                                      const Bytes r = listing(ports(b.clock().nowMs(), b.model<SimPorts>()), fault);
                                      if (!r.empty()) b.answer(r);
                                      return 0;
                                  },
                                  {}});
}

std::vector<SimDebugModel::Row> SimDebugModel::variables(int64_t nowMs, const std::string& firmware) const
{
    // A slow triangle for the forward power ADC, between 412 and 612.
    const int64_t phase = (nowMs / 100) % 400;
    // One cycle takes 40 s: phase 0 gives 412, phase 200 gives 612 and phase 300 is back at 512.
    const int64_t adc = 412 + (phase < 200 ? phase : 400 - phase);
    // MainLoops wraps at 32 bits and EncoderPos at 16, to fit their types. TrxMode has an empty
    // show-as field, so its line ends in a comma.
    return {
        {"FwVersion", firmware, "S", "S"},
        {"TrxMode", "USB", "S", ""},
        {"BandName", "20m", "S", "D"},
        {"Uptime_s", num(nowMs / 1000), "L", "D"},
        {"MainLoops", num(static_cast<uint32_t>(nowMs * 37)), "L", "H"},
        {"AdcFwd", num(adc), "W", "D"},
        {"AdcRef", "37", "W", "H"},
        {"EncoderPos", num((nowMs / 250) & 0xFFFF), "W", "B"},
        {"KeyState", "165", "B", "B"},
        {"I2cErrors", "0", "B", "D"},
        {"Flags", "18", "B", "H"},
        {"CwOffset", "-1", "W", "D"},
        {"DdsWord", "1219789", "L", "H"},
        {"FreeRam", "2871", "L", "D"},
        {"Timer2Ovf", "4711", "L", "B"},
        {"MenuLevel", "3", "X", "H"},
        {"EepromAddr", "49152", "W", "T"},
    };
}

std::vector<SimDebugModel::Row> SimDebugModel::ports(int64_t nowMs, const SimPorts* hw) const
{
    std::vector<Row> rows;
    if (hw) {
        const auto pins = hw->pins();
        for (size_t i = 0; i < SimPorts::Count; ++i) {
            const std::string letter(1, PortLetters[i]);
            rows.push_back({"PORT" + letter, num(hw->driven[i]), "B", "B"});
            rows.push_back({"PIN" + letter, num(pins[i]), "B", "B"});
        }
        return rows;
    }
    for (size_t i = 0; i < portOut.size(); ++i) {
        const std::string letter(1, PortLetters[i]);
        // Inputs are ORed onto the output register. With the default registers, port B reads 0x25
        // instead of 0x20 for the first 500 ms of every 2 s, and port E reads 0x13 instead of 0x03
        // in odd seconds.
        uint8_t pin = portOut[i];
        // The front panel's keys on port B come and go; PE4 follows the encoder.
        if (letter == "B") pin = static_cast<uint8_t>(pin | (((nowMs / 500) % 4 == 0) ? 0x05 : 0x00));
        if (letter == "E" && (nowMs / 1000) % 2 == 1) pin = static_cast<uint8_t>(pin | 0x10);
        rows.push_back({"PORT" + letter, num(portOut[i]), "B", "B"});
        rows.push_back({"PIN" + letter, num(pin), "B", "B"});
    }
    return rows;
}

Bytes SimDebugModel::listing(const std::vector<Row>& rows, Fault fault)
{
    if (fault == Fault::Silent) return {};
    if (fault == Fault::Short) return {'E', 'N', 'D', ',', '0', '\r'};
    std::string t;
    size_t n = 0;
    for (const Row& r : rows) {
        t += r.name + "," + r.value + "," + r.type + "," + r.showAs;
        // n is still the index of the current row here, so 1 is the second line; a listing with
        // fewer rows shows no fault.
        t += (fault == Fault::BadLineEnd && n == 1) ? "\r\r\n" : "\r\n";
        ++n;
    }
    if (fault == Fault::OverLong)
        while (t.size() <= 5100) {
            // Fillers are numbered on from the real rows and counted in n, so the END count stays
            // right. After 17 rows the first is "Fill17,51,W,D".
            t += "Fill" + num(int64_t(n)) + "," + num(int64_t(n) * 3) + ",W,D\r\n";
            ++n;
        }
    if (fault != Fault::NoEnd)
        t += "END," + num(int64_t(n) + (fault == Fault::CountMismatch ? 1 : 0)) + "\r\n";
    return Bytes(t.begin(), t.end());
}

void SimDebugModel::save(QJsonObject& out) const
{
    out["fault"] = QString::fromLatin1(FaultNames[static_cast<int>(fault)]);
    QString ports;
    // Decimal values separated by spaces, such as "0 32 0 128".
    for (uint8_t p : portOut) ports += QString::number(p) + " ";
    out["portOut"] = ports.trimmed();
}

void SimDebugModel::load(const QJsonObject& in)
{
    const QString f = in["fault"].toString();
    // An unknown name matches nothing and leaves the current fault in place.
    for (int i = 0; i < int(std::size(FaultNames)); ++i)
        if (f == QString::fromLatin1(FaultNames[i])) fault = static_cast<Fault>(i);
    const QStringList ports = in["portOut"].toString().split(' ', Qt::SkipEmptyParts);
    // A list of any other length is ignored as a whole, so the registers are never half loaded.
    if (ports.size() == int(portOut.size()))
        for (size_t i = 0; i < portOut.size(); ++i) portOut[i] = static_cast<uint8_t>(ports[int(i)].toUInt());
}

}  // namespace tarvik
