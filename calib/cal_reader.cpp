#include "calib/cal_reader.h"

#include <QDir>
#include <QPointer>
#include <QTime>
#include <QTimer>

#include "calib/cal_summary.h"
#include "core/frame.h"

namespace tarvik {

TfrmCalibrationReader::TfrmCalibrationReader(Frame& frame, QObject* parent)
    : QObject(parent), frame_(frame)
{
    setObjectName("TfrmCalibrationReader");
    Timer_ADC = new QTimer(this);
    Timer_ADC->setObjectName("Timer_ADC");
    Timer_ADC->setInterval(200);
    connect(Timer_ADC, &QTimer::timeout, this, &TfrmCalibrationReader::Timer_ADCTimer);
    QPointer<TfrmCalibrationReader> self(this);
    frame_.exchanges().set(SlotAdc, [self] {
        if (self) self->ReadLiveAdc();
    });
    Timer_ADC->start();
}

TfrmCalibrationReader::~TfrmCalibrationReader() { frame_.exchanges().clear(SlotAdc); }

void TfrmCalibrationReader::SetUpReader()
{
    HasReading = false;
    TempFolder = frame_.tempFolder();
    QDir().mkpath(QString::fromStdString(TempFolder));
    SummaryFile = calSummaryFileName(TempFolder, QTime::currentTime().msecsSinceStartOfDay());
}

void TfrmCalibrationReader::Timer_ADCTimer()
{
    // The reader asks whether or not a controller is present; without one the
    // exchange fails and the readings stay as they were.
    frame_.queue().request(SlotAdc);
}

void TfrmCalibrationReader::ReadLiveAdc()
{
    // The exchange lets messages run, and the window may close and free the reader
    // meanwhile: the readings are kept only when it is still there.
    QPointer<TfrmCalibrationReader> self(this);
    SwrAdc adc = Live;
    const bool ok = tarvik::ReadLiveAdc(frame_.usb(), adc);
    if (!self) return;
    if (ok) Live = adc;
    HasReading = true;
}

void TfrmCalibrationReader::LoadCalibrationFiles()
{
    tarvik::LoadCalibrationFiles(frame_.regIniData().FwdCalFile, frame_.regIniData().RefCalFile,
                                 ForwardRecord, ReflectedRecord);
}

}  // namespace tarvik
