#include "calib/cal_normalise.h"

#include "calib/cal_summary_parts.h"

namespace tarvik {

namespace {

// 32-bit arithmetic that wraps like the controller's integers instead of overflowing:
// only a damaged file gets values large enough for it to matter.
int32_t add(int32_t a, int32_t b) { return static_cast<int32_t>(uint32_t(a) + uint32_t(b)); }
int32_t sub(int32_t a, int32_t b) { return static_cast<int32_t>(uint32_t(a) - uint32_t(b)); }
int32_t mul(int32_t a, int32_t b) { return static_cast<int32_t>(uint32_t(a) * uint32_t(b)); }
// Truncating division; callers never divide by 0. The one quotient that does not fit
// (the lowest value divided by -1) wraps as well.
int32_t quot(int32_t a, int32_t b)
{
    if (b == -1) return static_cast<int32_t>(0u - uint32_t(a));
    return a / b;
}

const char* const CannotProcess = "\n\rData cannot be processed.  Press Abort :";

// The packet carries powers as 16-bit hundredths of a watt: 0 to 655.35 W.
bool packetCarries(int32_t power) { return power >= 0 && power <= CalPacketMaxPower; }
const char* const PacketLimit = " W, outside the 0 to 655.35 W the controller's calibration can hold";

}  // namespace

std::optional<CalBox> Normalise(CalRecord& entered, CalRecord& normalised)
{
    // A[k], P[k]: the entered point k, numbered from 1 as in the window.
    auto A = [&entered](int k) { return entered.Point[size_t(k - 1)].Adc; };
    auto P = [&entered](int k) { return entered.Point[size_t(k - 1)].Power; };

    int n = 0;
    for (int k = CalRecord::PointCount; k >= 2 && n == 0; --k)
        if (A(k) != 0) n = k;
    if (n == 0) return CalBox{"No ADC data  - Press OK to continue", BtnOk};
    if (n < 6)
        return CalBox{"You have only " + std::to_string(n) + " calibration points\n\r  - Press Abort :",
                      BtnAbort};
    // Points 1 and 2 are not compared; equal neighbours pass.
    for (int k = 3; k <= n; ++k) {
        const std::string pair = std::to_string(k) + " is less than ";
        if (A(k) < A(k - 1))
            return CalBox{"ADC value " + pair + "ADC value " + std::to_string(k - 1) + CannotProcess,
                          BtnAbort};
        if (P(k) < P(k - 1))
            return CalBox{"Watts value " + pair + "Watts value " + std::to_string(k - 1) + CannotProcess,
                          BtnAbort};
    }

    // A power the packet cannot carry would reach the controller wrapped (704 W as
    // 48.64 W), and the curve with it.
    for (int k = 2; k <= n; ++k)
        if (!packetCarries(P(k)))
            return CalBox{"Watts value " + std::to_string(k) + " is " + fixedText(P(k), 100, 2) +
                              PacketLimit + CannotProcess,
                          BtnAbort};

    CalRecord out = normalised;
    out.Point[0] = {0, 0};
    int32_t e = 0;  // the power one step beyond the last segment used
    int last = 1;   // the last normalised point set
    for (int i = 2; i <= CalRecord::PointCount; ++i) {
        const int32_t target = 32 * (i - 1);
        int j = 0;
        for (int k = 2; k <= CalRecord::PointCount; ++k) {
            if (A(k) == 0) break;
            if (A(k) > target) {
                j = k;
                break;
            }
        }
        last = i;
        if (j == 0) {
            out.Point[size_t(i - 1)] = {target, e};
            break;
        }
        const int32_t dA = sub(A(j), A(j - 1));
        const int32_t dP = sub(P(j), P(j - 1));
        // Only a point 1 with a reading of its own (from a file) can make a segment of
        // no width; it adds nothing to the power below it.
        const int32_t power = dA == 0 ? P(j - 1) : add(P(j - 1), quot(mul(sub(target, A(j - 1)), dP), dA));
        out.Point[size_t(i - 1)] = {target, power};
        e = add(P(j), dP);
    }
    int32_t f = out.Point[size_t(last - 1)].Power;
    if (P(n) > f) f = P(n);
    for (int m = last + 1; m <= CalRecord::PointCount; ++m) out.Point[size_t(m - 1)] = {32 * (m - 1), f};
    // The entered powers fit, but the step beyond the last point may not.
    for (const CalPoint& p : out.Point)
        if (!packetCarries(p.Power))
            return CalBox{"The normalised power at ADC " + std::to_string(p.Adc) + " would be " +
                              fixedText(p.Power, 100, 2) + PacketLimit + CannotProcess,
                          BtnAbort};

    out.Step = entered.Step;
    out.FullScale = entered.FullScale;
    out.MismatchTime = entered.MismatchTime;
    out.MismatchPower = entered.MismatchPower;
    out.Comment = entered.Comment;
    normalised = out;

    for (size_t i = 0; i < out.Point.size(); ++i) entered.Normalised[i] = out.Point[i].Power;
    entered.TableA = ThresholdTable(normalised, 1);
    entered.TableB = ThresholdTable(normalised, 10);
    return std::nullopt;
}

std::array<int32_t, CalRecord::TableSize> ThresholdTable(const CalRecord& normalised, int divisor)
{
    auto adc = [&normalised](int k) { return normalised.Point[size_t(k - 1)].Adc; };
    auto power = [&normalised](int k) { return normalised.Point[size_t(k - 1)].Power; };
    const int32_t s = divisor == 0 ? 0 : quot(mul(normalised.Step, 10), divisor);
    std::array<int32_t, CalRecord::TableSize> table{};
    for (int t = 1; t <= CalRecord::TableSize; ++t) {
        const int32_t w = mul(t, s);
        int32_t entry = 992;  // no point above w: the ADC of point 32
        for (int k = 2; k <= CalRecord::PointCount; ++k) {
            if (power(k) <= w) continue;
            const int32_t dP = sub(power(k), power(k - 1));
            // Equal neighbouring powers above w (a negative step, or a curve the
            // normalisation did not make) have no slope: the threshold sits at the
            // lower point.
            entry = dP == 0 ? adc(k - 1)
                            : add(adc(k - 1), quot(mul(sub(w, power(k - 1)), sub(adc(k), adc(k - 1))), dP));
            entry = static_cast<uint16_t>(entry);
            break;
        }
        table[size_t(t - 1)] = entry;
    }
    return table;
}

CalPacket BuildCalPacket(const CalRecord& normalised, CalChannel channel)
{
    CalPacket p{};
    auto put16 = [&p](size_t at, int32_t v) {
        p[at] = static_cast<uint8_t>(v & 0xFF);
        p[at + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
    };
    for (size_t i = 0; i < normalised.Point.size(); ++i) put16(2 * i, normalised.Point[i].Power);
    put16(64, normalised.FullScale);
    put16(66, normalised.MismatchPower);
    put16(68, normalised.MismatchTime);
    p[70] = channel == CalChannel::Forward ? 'F' : 'R';
    p[71] = 0;
    return p;
}

uint16_t calPacketChecksum(const CalPacket& packet)
{
    uint32_t sum = 0;
    for (uint8_t b : packet) sum += b;
    return static_cast<uint16_t>((sum + packet.size()) & 0xFFFF);
}

}  // namespace tarvik
