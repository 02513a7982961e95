#pragma once
// Typing a frequency into a VFO display: eight digits, MHz.kHz as "14.250.000" reads,
// echoed as they come ("1_", "14_", "14.2_"). Beyond the eight digits: Enter ends an
// entry early (the digits not typed are zeros), and a "." within the first two digits
// marks the MHz point, so "7.074" Enter is 7.074.000 Hz. The window maps its keys to
// these inputs and does the write when the entry completes.
#include <string>

#include "core/dds_status.h"

namespace tarvik {

class ManualEntry {
public:
    static constexpr int Digits = 8;

    enum class Key { Digit, Backspace, Escape, Point, Enter, Other };
    enum class Result {
        Ignored,    // not active, or a key entry has no use for
        Changed,    // show text()
        Cancelled,  // show the VFO's frequency again
        Complete,   // value() is the frequency to write; entry has ended
    };

    void start(Vfo v);
    Result key(Key k, int digit = 0);

    bool EntryActive = false;
    Vfo EntryVfo = Vfo::A;
    int EntryCount = 0;
    char EntryDigits[Digits] = {};
    // A "." has fixed the megahertz (a single megahertz digit was given a leading 0).
    bool PointTyped = false;

    // The echo: digits with "." after the second and fifth, "_" while incomplete.
    std::string text() const;
    // The digits typed as Hz, those not typed counting as zeros.
    int32_t value() const;
};

}  // namespace tarvik
