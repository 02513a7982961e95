#pragma once
// TfrmCalibrationReader: the hidden helper of the calibration window. While it exists
// its Timer_ADC asks the link for slot 27 every 200 ms, and what the read brings back
// keeps the two live ADC readings. It also fixes the temporary summary file and can load the two
// calibration files named in the settings for the summary.
#include <QObject>
#include <string>

#include "calib/cal_link.h"
#include "calib/cal_record.h"
#include "link/request_slots.h"

class QTimer;

namespace tarvik {

class Frame;

class TfrmCalibrationReader final : public QObject {
    Q_OBJECT
public:
    static constexpr int SlotAdc = Slots::CalAdc;

    // Starts Timer_ADC.
    explicit TfrmCalibrationReader(Frame& frame, QObject* parent = nullptr);
    ~TfrmCalibrationReader() override;

    // No reading yet; the temporary folder (created when missing) and summary file.
    void SetUpReader();
    // Slot 27's answer: on a good read the two readings change; either way the reader
    // then counts as having a reading.
    void TakeLiveAdc(bool ok, const SwrAdc& adc);
    void Timer_ADCTimer();
    // The files of the settings "fwdcalfile" and "refcalfile" into the two records.
    void LoadCalibrationFiles();

    QTimer* Timer_ADC;
    SwrAdc Live;
    bool HasReading = false;
    CalRecord ForwardRecord, ReflectedRecord;
    std::string TempFolder, SummaryFile;

private:
    Frame& frame_;
};

}  // namespace tarvik
