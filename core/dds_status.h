#pragma once
// The transceiver's status block as "$$$DDS_S" answers it: two VFO records and the
// shared switches. The controller owns every setting; the panel only mirrors this.
#include <array>
#include <cstddef>
#include <cstdint>

namespace tarvik {

struct VfoRecord {
    int32_t Frequency = 0;  // Hz
    uint8_t Mode = 0;       // 0 LSB, 1 USB, 2 CWL, 3 CWH
    uint8_t Filter = 0;     // 0 wide, any other value narrow
    uint8_t FrontEnd = 0;   // 1 best IP3, any other value best NF
    uint8_t ColourSet = 1;  // 1 green, 2 yellow, 3 red

    static constexpr int Size = 8;
    void decode(const uint8_t* b);
    void encode(uint8_t* b) const;
};

enum class Vfo : uint8_t { A = 0, B = 1 };
inline Vfo otherVfo(Vfo v) { return v == Vfo::A ? Vfo::B : Vfo::A; }

struct DdsStatus {
    static constexpr int Size = 28;

    std::array<VfoRecord, 2> Vfos{};
    Vfo ActiveVfo = Vfo::A;
    bool DdsTransmitting = false;
    uint8_t ModeInForce = 0;
    bool Rit = false;
    bool Xit = false;
    bool Split = false;
    std::array<uint8_t, 2> Band{};
    uint8_t SignalLevel = 0;  // dB above S0
    bool Attenuator = false;
    bool NoiseReduction = false;

    VfoRecord& vfo(Vfo v) { return Vfos[static_cast<size_t>(v)]; }
    const VfoRecord& vfo(Vfo v) const { return Vfos[static_cast<size_t>(v)]; }

    // Every byte is taken as the controller sent it; flags are "equal to 1".
    static DdsStatus decode(const uint8_t* block);
    std::array<uint8_t, Size> encode() const;
};

}  // namespace tarvik
