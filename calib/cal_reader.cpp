#include "calib/cal_reader.h"

#include <QDir>
#include <QTime>
#include <QTimer>

#include "calib/cal_summary_parts.h"
#include "core/frame.h"
#include "core/model.h"
#include "link/usb_link.h"

namespace tarvik {

TfrmCalibrationReader::TfrmCalibrationReader(Frame& frame, QObject* parent)
    : QObject(parent), frame_(frame)
{
    setObjectName("TfrmCalibrationReader");
    Timer_ADC = new QTimer(this);
    Timer_ADC->setObjectName("Timer_ADC");
    Timer_ADC->setInterval(200);
    connect(Timer_ADC, &QTimer::timeout, this, &TfrmCalibrationReader::Timer_ADCTimer);
    Timer_ADC->start();
}

// A read still asked for goes with the reader (its owner); one on the wire ends there
// and its answer is dropped.
TfrmCalibrationReader::~TfrmCalibrationReader() = default;

void TfrmCalibrationReader::SetUpReader()
{
    HasReading = false;
    TempFolder = frame_.model().tempFolder();
    QDir().mkpath(QString::fromStdString(TempFolder));
    SummaryFile = calSummaryFileName(TempFolder, QTime::currentTime().msecsSinceStartOfDay());
}

void TfrmCalibrationReader::Timer_ADCTimer()
{
    // The reader asks whether or not a controller is present; without one the
    // exchange fails and the readings stay as they were.
    struct Read {
        bool ok = false;
        SwrAdc adc;
    };
    frame_.link().request<Read>(
        SlotAdc, this,
        [](TUsb& usb) {
            Read r;
            r.ok = tarvik::ReadLiveAdc(usb, r.adc);
            return r;
        },
        [this](const Read& r) { TakeLiveAdc(r.ok, r.adc); });
}

void TfrmCalibrationReader::TakeLiveAdc(bool ok, const SwrAdc& adc)
{
    if (ok) Live = adc;
    HasReading = true;
}

void TfrmCalibrationReader::LoadCalibrationFiles()
{
    const RegIniData_type& reg = frame_.model().regIniData();
    tarvik::LoadCalibrationFiles(reg.FwdCalFile, reg.RefCalFile, ForwardRecord, ReflectedRecord);
}

}  // namespace tarvik
