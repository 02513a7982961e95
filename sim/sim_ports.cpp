/*
 * Remembers the port bytes last written by the diagnostic command and answers reads with the pin
 * levels that result. The two differ only on the USB pins, which pins() replaces on the way out,
 * so driven keeps exactly what was sent.
 */
#include "sim/sim_ports.h"

#include <QByteArray>
#include <QJsonObject>
#include <algorithm>

namespace tarvik {

std::array<uint8_t, SimPorts::Count> SimPorts::pins() const
{
    std::array<uint8_t, Count> p = driven;
    // Clears the USB bits of port D, then puts in their fixed levels; the other bits of that port
    // read back as driven.
    p[PortD] = uint8_t((p[PortD] & ~UsbPins) | UsbPinLevels);
    return p;
}

void SimPorts::install(SimBoard& board)
{
    board.setHandler("$$$DIA_W", {[](SimBoard&) { return int(Count); },
                                  [this](SimBoard& b, const Bytes& d) {
                                      std::copy(d.begin(), d.end(), driven.begin());
                                      b.written["$$$DIA_W"] = d;
                                      ++writes;
                                      return 0;
                                  }});
    board.setHandler("$$$DIA_R", {[this](SimBoard& b) {
                                      const auto p = pins();
                                      b.answer(Bytes(p.begin(), p.end()));
                                      return 0;
                                  },
                                  {}});
}

void SimPorts::save(QJsonObject& out) const
{
    // The driven bytes are saved rather than the pins, which can be worked out from them.
    out["driven"] = QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(driven.data()), qsizetype(Count)).toHex());
}

void SimPorts::load(const QJsonObject& in)
{
    const QByteArray b = QByteArray::fromHex(in["driven"].toString().toLatin1());
    // Restores only a full set, so a short or missing entry keeps the present bytes.
    if (size_t(b.size()) == Count) std::copy(b.begin(), b.end(), driven.begin());
}

}  // namespace tarvik
