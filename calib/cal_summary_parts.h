#pragma once
// The pieces of the calibration summary that need no document: loading the two
// calibration files, the number format of its figures and the data file's name. The
// calibration window, the normalising checks and tarvik-cli use them too.
#include <cstdint>
#include <string>

#include "calib/cal_record.h"

namespace tarvik {

// Reads the first 848-byte record of each file; a file that cannot be read shows the
// warning "Forward calibration file not found" or "Reflected calibration file not
// found" and leaves its record as it was. Returns how many of the two were read.
int LoadCalibrationFiles(const std::string& fwdFile, const std::string& refFile,
                         CalRecord& forward, CalRecord& reflected);

// The temporary summary file: the folder, "DATA_", the time of day as hhmmsszzz, ".RTF".
std::string calSummaryFileName(const std::string& tempFolder, int msOfDay);

// value / divisor in fixed notation with the given decimals, rounded half away from
// zero on the exact decimal value (115 hundredths with one decimal is "1.2").
std::string fixedText(int64_t value, int64_t divisor, int decimals);

}  // namespace tarvik
