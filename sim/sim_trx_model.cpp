/*
 * Holds two VFOs and the shared switches, changes them by frequency and panel commands, and packs
 * them into fixed-layout byte blocks on each read. A VFO carries its own band number, which
 * follows the frequency only while that lies in a band. Band steps start from this number and
 * exchange the frequency with a slot remembered per band. install swaps the model's own signal for
 * the board's shared one; before that, status blocks can still be built, for time 0.
 */
#include "sim/sim_trx_model.h"

#include <QJsonArray>
#include <QJsonObject>
#include <algorithm>

#include "common/clock.h"

namespace tarvik {

// The position in this table is the band number kept in the VFOs, the band stacks and saved
// states, so inserting or reordering rows changes what those mean.
const std::array<SimTrxModel::Band, 10>& SimTrxModel::bands()
{
    static const std::array<Band, 10> b = {{
        {1810000, 2000000, 1840000},
        {3500000, 3800000, 3700000},
        {5351500, 5366500, 5357000},
        {7000000, 7200000, 7100000},
        {10100000, 10150000, 10120000},
        {14000000, 14350000, 14200000},
        {18068000, 18168000, 18120000},
        {21000000, 21450000, 21200000},
        {24890000, 24990000, 24940000},
        {28000000, 29700000, 28500000},
    }};
    return b;
}

int SimTrxModel::bandOf(int32_t f)
{
    for (size_t i = 0; i < bands().size(); ++i)
        if (f >= bands()[i].low && f <= bands()[i].high) return int(i);
    return -1;
}

namespace {
// The usual sideband of a band: lower below 10 MHz, upper above.
uint8_t usualSideband(int32_t f) { return f < 10000000 ? 0 : 1; }
}  // namespace

SimTrxModel::SimTrxModel(bool det)
    : deterministic(det), ownSignal_(std::make_shared<SimSignal>(det)), signal_(ownSignal_.get())
{
    // The last figure must be the row of bands() that holds the frequency: 5 for 14.2 MHz, 3 for
    // 7.1 MHz.
    vfo[0] = {14200000, 1, 0, 0, 1, 5};
    vfo[1] = {7100000, 0, 0, 1, 1, 3};
    for (size_t i = 0; i < bandLast.size(); ++i)
        bandLast[i] = {bands()[i].home, usualSideband(bands()[i].home), false};
}

void SimTrxModel::install(SimBoard& board)
{
    board_ = &board;
    signal_ = shareSimSignal(board, ownSignal_);
    board.setHandler("$$$DDS_S", {[this](SimBoard& b) {
                                      b.answer(statusBlock(b.transmitting));
                                      return 0;
                                  },
                                  {}});
    // SimSwrModel sets a handler for this command too, with its own power source; both start from
    // 100 W and 1.3:1, so a change to these figures has to be made in both to keep them alike.
    board.setHandler("$$$SWR_S", {[this](SimBoard& b) {
                                      b.answer(powerBlock(b.transmitting));
                                      return 0;
                                  },
                                  {}});
    board.setHandler("$$$DDS_F", {[](SimBoard&) { return 5; },
                                  [this](SimBoard& b, const Bytes& d) {
                                      b.written["$$$DDS_F"] = d;
                                      // 14200000 arrives as C0 AC D8 00. The top byte is widened
                                      // to unsigned first, as shifting it as an int could reach
                                      // the sign bit.
                                      const uint32_t u = d[0] | (d[1] << 8) | (d[2] << 16) |
                                                         (uint32_t(d[3]) << 24);
                                      applyFrequency(static_cast<int32_t>(u), d[4]);
                                      return 0;
                                  }});
    board.setHandler("$$$DDS_B", {[](SimBoard&) { return 3; },
                                  [this](SimBoard& b, const Bytes& d) {
                                      b.written["$$$DDS_B"] = d;
                                      applyCommand(static_cast<char>(d[0]), d[1], d[2]);
                                      return 0;
                                  }});
}

// Each VFO fills 8 bytes, at 0 and 8, with its frequency low byte first; the rest follows from
// byte 16. Byte 27 stays 0.
Bytes SimTrxModel::statusBlock(bool transmitting)
{
    const int level = std::clamp(signal_->levelAt(board_ ? board_->clock().nowMs() : 0), 0, 255);
    Bytes b(28, 0);
    for (int i = 0; i < 2; ++i) {
        const Vfo& v = vfo[size_t(i)];
        uint8_t* r = b.data() + 8 * i;
        const uint32_t u = static_cast<uint32_t>(v.frequency);
        for (int k = 0; k < 4; ++k) r[k] = static_cast<uint8_t>(u >> (8 * k));
        r[4] = v.mode;
        r[5] = v.filter;
        r[6] = v.frontEnd;
        r[7] = v.colour;
    }
    b[16] = static_cast<uint8_t>(active);
    b[17] = transmitting ? 1 : 0;
    b[18] = vfo[size_t(active)].mode;
    b[19] = rit;
    b[20] = xit;
    b[21] = split;
    b[22] = vfo[0].band;
    b[23] = vfo[1].band;
    b[24] = transmitting ? 0 : static_cast<uint8_t>(level);
    b[25] = atten;
    b[26] = nr;
    return b;
}

Bytes SimTrxModel::powerBlock(bool transmitting)
{
    uint16_t fwd = 0, ref = 0, swr = 0;
    if (transmitting) {
        fwd = 1000;  // 100 W into a 1.3:1 load
        swr = 130;
        if (!deterministic) {
            std::uniform_int_distribution<int> wobble(-40, 40);
            fwd = static_cast<uint16_t>(1000 + wobble(rng_));
        }
        // Reflected power from the SWR: rho^2 = ((s - 1) / (s + 1))^2.
        const double rho = (swr / 100.0 - 1) / (swr / 100.0 + 1);
        // 1000 at 1.3:1 gives 1000 * 0.017 = 17, that is 1.7 W; adding 0.5 rounds instead of
        // cutting off. The wobble touches the two powers, while the SWR word stays 130.
        ref = static_cast<uint16_t>(fwd * rho * rho + 0.5);
    }
    return {static_cast<uint8_t>(fwd), static_cast<uint8_t>(fwd >> 8), static_cast<uint8_t>(ref),
            static_cast<uint8_t>(ref >> 8), static_cast<uint8_t>(swr), static_cast<uint8_t>(swr >> 8)};
}

void SimTrxModel::stepBand(Vfo& v, bool up)
{
    const int n = int(bands().size());
    const int cur = v.band < n ? v.band : 0;
    // The band being left keeps where the VFO was, as the controller's band stack does
    // (not when the VFO had been tuned off the band).
    if (bandOf(v.frequency) == cur) bandLast[size_t(cur)] = {v.frequency, v.mode, true};
    // Going down adds n - 1 instead of subtracting 1, so the remainder cannot turn negative: down
    // from band 0 is 9 % 10 = 9, and up from band 9 is 10 % 10 = 0.
    v.band = static_cast<uint8_t>((cur + (up ? 1 : n - 1)) % n);
    const BandSlot& slot = bandLast[v.band];
    v.frequency = slot.frequency;
    // Modes 2 and 3 survive a step to a band not used yet; a used slot brings its own mode back.
    if (slot.used || v.mode <= 1) v.mode = slot.mode;
}

void SimTrxModel::applyFrequency(int32_t hz, uint8_t which)
{
    if (hz < 0) return;  // the synthesiser cannot be set below 0 Hz
    Vfo& v = vfo[which == 0 ? 0 : 1];
    v.frequency = hz;
    // Outside the bands the old number stays: at 9 MHz after 7.1 MHz it is still 3, so a step up
    // goes to band 4.
    const int b = bandOf(hz);
    if (b >= 0) v.band = static_cast<uint8_t>(b);
}

// F, I, M, P and Q act on the VFO named by which; the other letters ignore it, and the toggles
// ignore value as well. Modes and colours out of range are dropped.
void SimTrxModel::applyCommand(char letter, uint8_t which, uint8_t value)
{
    Vfo& v = vfo[which == 0 ? 0 : 1];
    switch (letter) {
    case 'A': active = 0; break;
    case 'B': active = 1; break;
    case 'F': v.filter = value != 0 ? 1 : 0; break;
    case 'I': v.frontEnd = v.frontEnd == 1 ? 0 : 1; break;
    case 'M':
        if (value <= 3) v.mode = value;
        break;
    case 'P':
        if (value >= 1 && value <= 3) v.colour = value;
        break;
    case 'Q': stepBand(v, value != 0); break;
    case 'R': rit = !rit; break;
    case 'X': xit = !xit; break;
    case 'S': split = !split; break;
    case 'W': std::swap(vfo[0], vfo[1]); break;
    case '>': vfo[1] = vfo[0]; break;
    case '<': vfo[0] = vfo[1]; break;
    case 'N': nr = !nr; break;
    case 'T': atten = !atten; break;
    default: break;  // a letter the front panel does not know changes nothing
    }
}

void SimTrxModel::save(QJsonObject& out) const
{
    QJsonArray vs;
    for (const Vfo& v : vfo)
        vs.append(QJsonObject{{"frequency", v.frequency}, {"mode", v.mode}, {"filter", v.filter},
                              {"frontEnd", v.frontEnd}, {"colour", v.colour}, {"band", v.band}});
    out["vfo"] = vs;
    QJsonArray stack;
    // An unused slot is written as an empty object, so that the place in the array stays the band
    // number.
    for (const BandSlot& b : bandLast)
        if (b.used) stack.append(QJsonObject{{"frequency", b.frequency}, {"mode", b.mode}});
        else stack.append(QJsonObject{});
    out["bandLast"] = stack;
    out["active"] = active;
    out["rit"] = rit;
    out["xit"] = xit;
    out["split"] = split;
    out["atten"] = atten;
    out["nr"] = nr;
}

void SimTrxModel::load(const QJsonObject& in)
{
    const QJsonArray vs = in["vfo"].toArray();
    for (int i = 0; i < 2 && i < vs.size(); ++i) {
        const QJsonObject o = vs[i].toObject();
        Vfo& v = vfo[size_t(i)];
        v.frequency = o["frequency"].toInt(v.frequency);
        v.mode = static_cast<uint8_t>(o["mode"].toInt(v.mode));
        v.filter = static_cast<uint8_t>(o["filter"].toInt(v.filter));
        v.frontEnd = static_cast<uint8_t>(o["frontEnd"].toInt(v.frontEnd));
        v.colour = static_cast<uint8_t>(o["colour"].toInt(v.colour));
        v.band = static_cast<uint8_t>(o["band"].toInt(v.band));
    }
    const QJsonArray stack = in["bandLast"].toArray();
    for (int i = 0; i < int(bandLast.size()) && i < stack.size(); ++i) {
        const QJsonObject o = stack[i].toObject();
        // An empty object gives -1 here, which lies in no band, so the slot is left as it was.
        const int32_t f = o["frequency"].toInt(-1);
        const int mode = o["mode"].toInt(-1);
        // A slot off its band would send a band step elsewhere: such a slot stays unused.
        if (bandOf(f) == i && mode >= 0 && mode <= 3) bandLast[size_t(i)] = {f, uint8_t(mode), true};
    }
    // Any number but 0 becomes 1, as active indexes the two VFO records.
    active = in["active"].toInt(active) != 0 ? 1 : 0;
    rit = in["rit"].toBool(rit);
    xit = in["xit"].toBool(xit);
    split = in["split"].toBool(split);
    atten = in["atten"].toBool(atten);
    nr = in["nr"].toBool(nr);
}

}  // namespace tarvik
