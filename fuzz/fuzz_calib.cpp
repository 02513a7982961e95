// Arbitrary 848-byte records through the calibration arithmetic: the normalisation,
// both threshold tables (also over a record that never came from the normalisation),
// the controller packet and the summary's numbers. The sanitizers catch overflow and
// division by zero; a record that does not come back byte for byte is a finding too.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "calib/cal_normalise.h"
#include "calib/cal_record.h"
#include "calib/cal_summary.h"
#include "fuzz/fuzz_support.h"

using namespace tarvik;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::quietRuntime();
    CalRecord::Bytes b{};
    std::memcpy(b.data(), data, std::min(size, b.size()));
    const CalRecord file = CalRecord::decode(b.data());
    if (file.encode() != b) std::abort();

    CalRecord entered = file;
    // The normalised copy starts from whatever the rest of the input holds.
    CalRecord::Bytes other{};
    if (size > b.size()) std::memcpy(other.data(), data + b.size(), std::min(size - b.size(), other.size()));
    CalRecord normalised = CalRecord::decode(other.data());
    const bool ok = !Normalise(entered, normalised);
    if (ok && entered.Normalised[0] != 0) std::abort();  // the curve always starts at 0 W
    ThresholdTable(file, 1);
    ThresholdTable(file, 10);
    const CalPacket p = BuildCalPacket(normalised, (b[0] & 1) ? CalChannel::Forward : CalChannel::Reflected);
    calPacketChecksum(p);

    std::string error;
    CalSummaryLayout layout;
    layout.date = "01/01/2000";
    WriteCalSummary(entered, file, (b[1] & 1) != 0, "/dev/null", error, layout);
    return 0;
}
