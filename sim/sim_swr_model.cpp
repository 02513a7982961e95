/*
 * Turns a carrier power and a load mismatch into the meter's readings: raw detector counts, power
 * with SWR, and full scales. A channel's power goes straight to the answer or, once a calibration
 * packet is stored, through the detector and back through that packet's curve. Packets enter by
 * the two-step send in install or from a saved state, and both ways pass channelOf, which checks
 * the length that the curve and full-scale reads depend on.
 */
#include "sim/sim_swr_model.h"

#include <QByteArray>
#include <QJsonObject>
#include <algorithm>
#include <cmath>

#include "sim/sim_dsp_model.h"

namespace tarvik {

namespace {

// Low byte first: 1500 becomes DC 05. Bits above 16 are lost, so callers limit their values
// beforehand.
Bytes le16(std::initializer_list<int> values)
{
    Bytes b;
    for (int v : values) {
        b.push_back(static_cast<uint8_t>(v & 0xFF));
        b.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
    }
    return b;
}

int channelOf(const Bytes& packet)
{
    if (packet.size() != SimSwrModel::PacketSize) return -1;
    if (packet[70] == 'F') return 0;
    if (packet[70] == 'R') return 1;
    return -1;
}

QString hexOf(const Bytes& b)
{
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(b.data()), qsizetype(b.size())).toHex());
}

}  // namespace

SimSwrModel::SimSwrModel(bool deterministic) : deterministic_(deterministic) {}

uint16_t SimSwrModel::detectorAdc(int channel, double watts)
{
    if (watts <= 0) return 0;
    const double slope = channel == 0 ? ForwardSlope : ReflectedSlope;
    // 100 W forward gives 84 * 10 - 12 = 828. Under about 0.02 W forward the result goes negative
    // and is held at 0; from about 152 W it stays at 1023.
    const double adc = slope * std::sqrt(watts) - DetectorOffset;
    return static_cast<uint16_t>(std::clamp(std::lround(adc), 0L, 1023L));
}

// The packet opens with 32 words, low byte first, giving hundredths of a watt at readings 0, 32
// and so on up to 992. Between two of them the value is interpolated: reading 828 is 28 past point
// 25, so with 9000 and 9800 around it the result is 9000 + 800 * 28 / 32 = 9700, or 970 tenths.
// From 992 on there is no next point and the last word holds.
int SimSwrModel::curveTenths(const Bytes& packet, int adc)
{
    auto at = [&packet](int i) { return packet[size_t(2 * i)] | (packet[size_t(2 * i + 1)] << 8); };
    const int k = std::clamp(adc, 0, 1023) / 32;
    int hundredths = at(31);
    if (k < 31) hundredths = at(k) + (at(k + 1) - at(k)) * (adc - 32 * k) / 32;
    return (hundredths + 5) / 10;
}

// While transmitting, each call draws a new wobble of up to 4 W unless deterministic, so forward
// and reflected power must come from one call to fit each other.
void SimSwrModel::truePower(bool transmitting, double& fwd, double& ref)
{
    fwd = ref = 0;
    if (!transmitting) return;
    int tenths = carrierTenths;
    if (!deterministic_) {
        std::uniform_int_distribution<int> wobble(-40, 40);
        tenths = std::max(0, tenths + wobble(rng_));
    }
    fwd = tenths / 10.0;
    const double s = std::max(100, loadSwr100) / 100.0;
    const double rho = (s - 1) / (s + 1);
    ref = fwd * rho * rho;
}

Bytes SimSwrModel::adcBlock(bool transmitting)
{
    double fwd, ref;
    truePower(transmitting, fwd, ref);
    return le16({detectorAdc(0, fwd), detectorAdc(1, ref)});
}

Bytes SimSwrModel::powerBlock(bool transmitting)
{
    if (!transmitting) return Bytes(6, 0);
    double fwdW, refW;
    truePower(transmitting, fwdW, refW);
    const double watts[2] = {fwdW, refW};
    int tenths[2];
    for (int ch = 0; ch < 2; ++ch)
        tenths[ch] = stored[size_t(ch)].empty() ? int(std::lround(watts[ch] * 10))
                                                : curveTenths(stored[size_t(ch)], detectorAdc(ch, watts[ch]));
    // Stands when either power comes out as zero; a forward power of zero could not be divided by.
    int swr = 100;
    if (tenths[0] > 0 && tenths[1] > 0) {
        const double rho = std::sqrt(double(tenths[1]) / tenths[0]);
        // At rho 0.9 the formula has reached 1.9 / 0.1 = 19, so the cap joins it without a jump
        // and keeps a rho of 1 or more away from the division.
        swr = rho >= 0.9 ? 1900 : int(std::lround(100 * (1 + rho) / (1 - rho)));
    }
    return le16({std::min(tenths[0], 65535), std::min(tenths[1], 65535), swr});
}

Bytes SimSwrModel::fullScaleBlock() const
{
    // Whole watts in the packet, tenths on the wire.
    auto fullScale = [this](int ch, int factory) {
        const Bytes& p = stored[size_t(ch)];
        return p.empty() ? factory : std::min(65535, (p[64] | (p[65] << 8)) * 10);
    };
    return le16({fullScale(0, SimDspModel::FullScaleFwd), fullScale(1, SimDspModel::FullScaleRef)});
}

void SimSwrModel::install(SimBoard& board)
{
    board.setHandler("$$$SWR_A", {[this](SimBoard& b) {
                                      b.answer(adcBlock(b.transmitting));
                                      return 0;
                                  },
                                  {}});
    board.setHandler("$$$SWR_S", {[this](SimBoard& b) {
                                      b.answer(powerBlock(b.transmitting));
                                      return 0;
                                  },
                                  {}});
    board.setHandler("$$$SWR_F", {[this](SimBoard& b) {
                                      b.answer(fullScaleBlock());
                                      return 0;
                                  },
                                  {}});
    // The length (high byte first), then the packet, answered by its checksum word.
    board.setHandler("$$$SWR_C", {[this](SimBoard&) {
                                      expectBody_ = -1;
                                      return 2;
                                  },
                                  [this](SimBoard& b, const Bytes& d) {
                                      Bytes body;
                                      // This callable runs once for the header and once for the
                                      // body; a negative expectBody_ marks the header. Bytes 00 48
                                      // ask for 72 more.
                                      if (expectBody_ < 0) {
                                          const int n = std::min((d[0] << 8) | d[1], 4096);
                                          if (n > 0) {
                                              expectBody_ = n;
                                              return n;
                                          }
                                      } else {
                                          body = d;
                                      }
                                      expectBody_ = -1;
                                      b.written["$$$SWR_C"] = body;
                                      const int ch = channelOf(body);
                                      // A packet of another size or letter is still recorded and
                                      // answered, but changes no curve.
                                      if (ch >= 0) {
                                          stored[size_t(ch)] = body;
                                          ++packetsReceived;
                                      }
                                      const uint16_t cs = transferChecksum(body.data(), body.size());
                                      b.answer({uint8_t(cs >> 8), uint8_t(cs & 0xFF)});
                                      return 0;
                                  }});
}

void SimSwrModel::save(QJsonObject& out) const
{
    out["carrierTenths"] = carrierTenths;
    out["loadSwr100"] = loadSwr100;
    out["forward"] = hexOf(stored[0]);
    out["reflected"] = hexOf(stored[1]);
}

void SimSwrModel::load(const QJsonObject& in)
{
    carrierTenths = std::clamp(in["carrierTenths"].toInt(carrierTenths), 0, 20000);
    loadSwr100 = std::clamp(in["loadSwr100"].toInt(loadSwr100), 100, 2000);
    const char* keys[2] = {"forward", "reflected"};
    for (int ch = 0; ch < 2; ++ch) {
        const QByteArray raw = QByteArray::fromHex(in[keys[ch]].toString().toLatin1());
        const Bytes b(raw.begin(), raw.end());
        // An entry that is missing, of the wrong size or for the other channel leaves the packet
        // already held.
        if (channelOf(b) == ch) stored[size_t(ch)] = b;
    }
}

SimSwrModel& ensureSimSwrModel(SimBoard& board, bool deterministic)
{
    if (auto* m = board.model<SimSwrModel>()) return *m;
    auto m = std::make_shared<SimSwrModel>(deterministic);
    // Taken before the move, which leaves m empty.
    SimSwrModel& ref = *m;
    board.addModel(std::move(m));
    return ref;
}

}  // namespace tarvik
