/*
 * Copies the AD603 table into SendBuffer while the dialog is being built, then hands a copy to the
 * link when the user presses the send button. The exchange runs as a job in slot SlotAd603, and
 * its result comes back through ShowSent. Because the table is read once, a later change to the
 * file reaches the controller only after the dialog is opened anew.
 */
#include "dsppanel/cal_curve_window.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/runtime.h"
#include "core/frame.h"
#include "core/model.h"
#include "core/params.h"
#include "dsppanel/dsp_panel_logic.h"
#include "link/usb_link.h"

namespace tarvik {

TfrmCalCurve::TfrmCalCurve(Frame& frame, QWidget* parent) : QDialog(parent), frame_(frame)
{
    setObjectName("TfrmCalCurve");
    setWindowTitle("Load AD603 calibration the Quelta");
    setModal(true);
    auto* l = new QVBoxLayout(this);
    l->addWidget(new QLabel(
        "This facility sends your AD603 callibration curve to Quelta internal EEMEM.", this));
    l->addWidget(new QLabel("Quelta uses the calibration curve for its DSP monitor display.", this));
    auto* row = new QHBoxLayout;
    RzBitBtn_Load = new QPushButton("Send to Quelta", this);
    RzBitBtn_Load->setObjectName("RzBitBtn_Load");
    RzBitBtn_Exit = new QPushButton("&Exit", this);
    RzBitBtn_Exit->setObjectName("RzBitBtn_Exit");
    RzBitBtn_Help = new QPushButton("Help", this);
    RzBitBtn_Help->setObjectName("RzBitBtn_Help");
    // Without this, Enter could press the send button by default; the write to the controller
    // should take a deliberate click.
    RzBitBtn_Load->setAutoDefault(false);
    row->addWidget(RzBitBtn_Load);
    row->addWidget(RzBitBtn_Exit);
    row->addWidget(RzBitBtn_Help);
    l->addLayout(row);
    connect(RzBitBtn_Load, &QPushButton::clicked, this, &TfrmCalCurve::RzBitBtn_LoadClick);
    connect(RzBitBtn_Exit, &QPushButton::clicked, this, &QDialog::reject);
    connect(RzBitBtn_Help, &QPushButton::clicked, this,
            [this] { frame_.ShowWebPage("qrc:/help/ad603_curve.html"); });

    // A missing table file is logged by the parameter set; whatever it holds is sent.
    frame_.model().params().LoadAd603Table();
    SendBuffer = frame_.model().params().Ad603Table;
}

// A send still waiting goes with the window (its owner).
TfrmCalCurve::~TfrmCalCurve() = default;

// The job captures the table by value and works on its own copy, never on the dialog's SendBuffer.
// The dialog is passed as the request's owner because the reply lambda uses this.
void TfrmCalCurve::RzBitBtn_LoadClick()
{
    // The second before the table is the link's: the window stays free meanwhile.
    frame_.link().request<bool>(
        SlotAd603, this, [table = SendBuffer](TUsb& usb) { return SendAd603Table(usb, table); },
        [this](const bool& sent) { ShowSent(sent); });
}

void TfrmCalCurve::ShowSent(bool sent)
{
    if (sent)
        appMessages().show(MsgIcon::Information, "", "AD603 calibration sent", BtnOk);
    else
        appMessages().show(MsgIcon::Warning, "", "Failed to send AD603 calibration", BtnOk);
}

}  // namespace tarvik
