#pragma once
// What a status block can hold, and the receiver's range. A block read one exchange
// late, or another command's answer read in its place, decodes to frequencies and
// indexes no controller reports; the panel keeps its last good block instead.
#include <cstdint>
#include <string>

#include "core/dds_status.h"

namespace tarvik {

// The receiver's range: from the bottom of the 160 m band to the top of the 6 m band,
// the lowest and the highest band whose band stacks the controller keeps. Every channel
// memory of the controller's default image lies inside it.
constexpr int32_t ReceiverLowHz = 1'800'000;
constexpr int32_t ReceiverHighHz = 54'000'000;
inline bool inReceiverRange(int64_t hz) { return hz >= ReceiverLowHz && hz <= ReceiverHighHz; }
// "1.8 to 54 MHz", for notes and errors.
std::string receiverRangeText();

// Why the block cannot be right (a frequency outside the receiver's range, a mode,
// band index or colour set beyond its table); empty when it can.
std::string statusProblem(const DdsStatus& s);

}  // namespace tarvik
