/*
 * Shows the progress of a load to the controller or the DSP, and asks the user before one starts.
 * Showing the loader window starts a half-second timer; when it fires, the transfer goes through
 * the link if one was given, else it runs in place on the user-interface thread. Both ways report
 * through the loader's label callback and finish in ended(), which gives Exit back. SetUp, and
 * UseLink for a load over the link, have to come before the timer fires. The confirmation dialogs
 * start no transfer themselves: they close as accepted or rejected, and the backup button alone
 * does work of its own.
 */
#include "dspload/loader_window.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "common/runtime.h"
#include "core/params.h"
#include "link/usb_link.h"

namespace tarvik {

// The labels start hidden and take no room in the layout until the loader shows them. The checksum
// heading has a text from the start, but an onLabel call for it puts the loader's own text in its
// place.
TfrmLoading::TfrmLoading(TParams& params, TUsb* usb, ValeComPort* port, QWidget* parent)
    : QDialog(parent), loader_(params, usb, port)
{
    setObjectName("TfrmLoading");
    setWindowTitle("Loading data to Quelta EEPROM");
    // setWindowFlags hides a window that is already up, so the flags are set here, before the
    // first show. Combining them with windowFlags() keeps the bits that make this a dialog.
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint);
    auto* lay = new QVBoxLayout(this);
    auto label = [&](const char* name, const QString& text = QString()) {
        auto* l = new QLabel(text, this);
        l->setObjectName(name);
        l->setVisible(false);
        lay->addWidget(l);
        return l;
    };
    RzLabel_bytes1 = label("RzLabel_bytes1");
    RzLabel_checksum = label("RzLabel_checksum", "Checksum verification of DSP code transmission:");
    RzLabel_Checksum_PC = label("RzLabel_Checksum_PC");
    RzLabel_Checksum_AVR = label("RzLabel_Checksum_AVR");
    RzLabel_bytes2 = label("RzLabel_bytes2");
    RzLabel_bytes3 = label("RzLabel_bytes3");
    RzLabel_bytes4 = label("RzLabel_bytes4");
    RzBitBtn_Exit = new QPushButton("Exit", this);
    RzBitBtn_Exit->setObjectName("RzBitBtn_Exit");
    lay->addWidget(RzBitBtn_Exit, 0, Qt::AlignRight);
    connect(RzBitBtn_Exit, &QPushButton::clicked, this, &QDialog::accept);
    setMinimumWidth(480);

    Timer_LoadingStart = new QTimer(this);
    Timer_LoadingStart->setObjectName("Timer_LoadingStart");
    // The delay lets the window be painted first: a transfer run in place holds the event loop
    // until it returns.
    Timer_LoadingStart->setInterval(500);
    Timer_LoadingStart->setSingleShot(true);
    connect(Timer_LoadingStart, &QTimer::timeout, this, &TfrmLoading::Timer_LoadingStartTimer);

    loader_.onLabel = [this](LoaderLabel which, const DspLoader::Label& l) {
        QLabel* w = labelOf(which);
        w->setText(QString::fromStdString(l.text));
        w->setVisible(l.visible);
        // repaint() draws at once. update() would only queue the paint, and during a transfer in
        // place the queue is not served until the end, so the labels would not be seen to change.
        w->repaint();
    };
}

QLabel* TfrmLoading::labelOf(LoaderLabel l) const
{
    switch (l) {
    case LoaderLabel::Bytes1: return RzLabel_bytes1;
    case LoaderLabel::Checksum: return RzLabel_checksum;
    case LoaderLabel::ChecksumPc: return RzLabel_Checksum_PC;
    case LoaderLabel::ChecksumAvr: return RzLabel_Checksum_AVR;
    case LoaderLabel::Bytes2: return RzLabel_bytes2;
    case LoaderLabel::Bytes3: return RzLabel_bytes3;
    case LoaderLabel::Bytes4: return RzLabel_bytes4;
    }
    return RzLabel_bytes4;
}

void TfrmLoading::SetUp(const LoaderSetup& setup)
{
    // Exit goes off before the window is shown, and reject() follows it, so the window cannot be
    // closed in the half second before the transfer starts either.
    RzBitBtn_Exit->setEnabled(false);
    setWindowTitle(QString::fromStdString(loader_.setUp(setup)));
}

void TfrmLoading::UseLink(UsbLink& link, int slot)
{
    // Only the address is kept, so the link has to be alive when the timer fires. A null link_
    // means the transfer runs in place.
    link_ = &link;
    slot_ = slot;
}

namespace {
// A label as the transfer says it on the link's thread.
struct SaidLabel {
    LoaderLabel label;
    // Held by value: the label is handled later on another thread, when the string given to the
    // callback may be gone.
    std::string text;
    bool show;
};
}  // namespace

void TfrmLoading::startOnLink()
{
    UsbLoadPlan plan;
    DspLoader::Result r = DspLoader::Result::Done;
    // Having nothing to send is an end too: without ended() Exit would stay disabled. With Done
    // the window stays up and its labels give the reason; with Abort it closes.
    if (!loader_.prepareUsb(plan, r)) return ended(r);
    // Widgets may be touched only on the user-interface thread, so the transfer does not call
    // loader_.say itself but hands each label over through said.
    auto said = link_->toUi<SaidLabel>(this, [this](const SaidLabel& l) { loader_.say(l.label, l.text, l.show); });
    // The task owns the plan and a copy of said, because the locals here end with this function.
    // It uses neither loader_ nor the window, which belong to the other thread.
    link_->request<UsbLoadOutcome>(
        slot_, this,
        [plan = std::move(plan), said](TUsb& usb) {
            return DspLoader::transferUsb(usb, plan, [&said](LoaderLabel l, const std::string& t, bool show) {
                said({l, t, show});
            });
        },
        [this](const UsbLoadOutcome& o) {
            // The results are stored before Exit comes back, so code that reads the loader after
            // the window closes finds them complete.
            loader_.finishUsb(o);
            ended(DspLoader::Result::Done);
        },
        // A failed status poll dropped the request: nothing went out.
        [this] {
            loader_.say(LoaderLabel::Bytes1, "Nothing was sent to Quelta", true);
            ended(DspLoader::Result::Done);
        });
}

// After Done the user closes the window with Exit, which gives QDialog's accepted result, 1. Abort
// closes it at once with 3, which differs from both accepted and rejected, 0.
void TfrmLoading::ended(DspLoader::Result r)
{
    RzBitBtn_Exit->setEnabled(true);
    if (r == DspLoader::Result::Abort) done(LoaderAbortResult);
}

void TfrmLoading::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // A second show before the start only begins the half second again; after the start it has no
    // effect.
    if (!started_) Timer_LoadingStart->start();
}

void TfrmLoading::reject()
{
    // QDialog's close event also calls reject() and ignores the close when the dialog is still
    // visible afterwards, so this one test is enough for both ways out.
    if (!RzBitBtn_Exit->isEnabled()) return;
    QDialog::reject();
}

void TfrmLoading::Timer_LoadingStartTimer()
{
    Timer_LoadingStart->stop();
    // The slot is public and may be called without the timer. started_ is set before the transfer
    // begins, so a second call, even one made during it, starts nothing.
    if (started_) return;
    started_ = true;
    if (link_) return startOnLink();
    ended(loader_.run());
}

// ---------------------------------------------------------------------------

LoaderConfirmDialog::LoaderConfirmDialog(const QString& objectName, const QString& caption,
                                           const QStringList& texts, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(objectName);
    setWindowTitle(caption);
    auto* lay = new QVBoxLayout(this);
    // The texts have a layout of their own above the buttons, so a derived dialog can add widgets
    // after the fixed texts without landing below the button row.
    texts_ = new QVBoxLayout;
    lay->addLayout(texts_);
    for (const QString& t : texts) {
        auto* l = new QLabel(t, this);
        l->setWordWrap(true);
        texts_->addWidget(l);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    proceedButton = new QPushButton("&Proceed", this);
    proceedButton->setObjectName("proceedButton");
    cancelButton = new QPushButton("&Cancel", this);
    cancelButton->setObjectName("cancelButton");
    buttons->addWidget(proceedButton);
    buttons->addWidget(cancelButton);
    lay->addLayout(buttons);
    // Proceed starts a transfer: it takes a click, Enter only cancels.
    proceedButton->setAutoDefault(false);
    cancelButton->setDefault(true);
    connect(proceedButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    setMinimumWidth(460);
}

namespace {
const char* LoadsCode =
    "This facilty loads Brenvale DSP hex code, filters, AD603 calibration etc to Quelta''s  "
    "24LC512 EEPROM";
const char* ViaUsb = "Loading is via USB port";
}  // namespace

TfrmLoadCodeParams::TfrmLoadCodeParams(QWidget* parent)
    : LoaderConfirmDialog("TfrmLoadCodeParams", "Load DSP code and parameters ",
                           {LoadsCode,
                            "It also loads your default green, red and yellow default parameter "
                            "control sets to the EEPROM.",
                            ViaUsb},
                           parent)
{
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
}

TfrmLoadCode::TfrmLoadCode(QWidget* parent)
    : LoaderConfirmDialog("TfrmLoadCode", "Load DSP code to Quelta", {LoadsCode, ViaUsb}, parent)
{
}

TfrmLoadParams::TfrmLoadParams(QWidget* parent)
    : LoaderConfirmDialog("TfrmLoadParams", "Load DSP control parameters to Quelta",
                           {"This facility loads your default green, red and yellow default "
                            "parameter control sets to the EEPROM.",
                            ViaUsb},
                           parent)
{
}

TfrmDirectDSP::TfrmDirectDSP(QWidget* parent)
    : LoaderConfirmDialog(
          "TfrmDirectDSP", "DSP code and prarams direct to DSP",
          {"This facilty loads Brenvale DSP hex code, filters, AD603 calibration etc direct to "
           "the DSP processor via the selected COM port.",
           "It also applies your default (green, red or yellow) parameter control set to the DSP "
           "processor."},
          parent)
{
    setWindowFlags(windowFlags() | Qt::MSWindowsFixedSizeDialogHint);
}

TfrmDownloadParams::TfrmDownloadParams(TParams& params, QWidget* parent)
    : LoaderConfirmDialog("TfrmDownloadParams", "Download DSP control parameters from Quelta",
                           {"This facility allows you to download your parameter sets"}, parent),
      params_(params)
{
    RzLabel_ParamFile = new QLabel(this);
    RzLabel_ParamFile->setObjectName("RzLabel_ParamFile");
    // Read once, when the dialog is built: a path changed while it is open does not show here.
    RzLabel_ParamFile->setText(QString::fromStdString("to file: " + params.UserParamPath));
    texts_->addWidget(RzLabel_ParamFile);
    for (const char* t :
         {"Your current copy of this file will be overwritten.",
          "SSB and CW parameter sets with be downloaded for Green, Yellow and Red parameter sets.",
          "The last parameter sets loaded to Quelta stay in Quelta as a backup, which can be "
          "restored from the front panel without the PC.",
          "Use the backup button before downloading to make a disc copy of your default "
          "parameter file."}) {
        auto* l = new QLabel(t, this);
        l->setWordWrap(true);
        texts_->addWidget(l);
    }
    RzBitBtn_Backup = new QPushButton("&Backup", this);
    RzBitBtn_Backup->setObjectName("RzBitBtn_Backup");
    // An auto-default button takes Enter while it has the focus. With that off, Enter still goes
    // to Cancel.
    RzBitBtn_Backup->setAutoDefault(false);
    texts_->addWidget(RzBitBtn_Backup, 0, Qt::AlignLeft);
    backupLabel = new QLabel(this);
    backupLabel->setObjectName("backupLabel");
    backupLabel->setWordWrap(true);
    // The text holds file paths. With automatic format detection, a path that looks like markup
    // could be drawn as rich text.
    backupLabel->setTextFormat(Qt::PlainText);
    texts_->addWidget(backupLabel);
    connect(RzBitBtn_Backup, &QPushButton::clicked, this, &TfrmDownloadParams::RzBitBtn_BackupClick);
}

void TfrmDownloadParams::RzBitBtn_BackupClick()
{
    // Said in the window: which copies were written, or that none was.
    if (backupParams(params_))
        backupLabel->setText(QString::fromStdString(
            "Backup written: " + changeFileExt(params_.UserParamPath, ".BAK") + " and " +
            changeFileExt(params_.XparamsPath, ".BAK")));
    else
        backupLabel->setText("No backup was written.");
}

// The files are read again just before the write, so the .BAK files get what is on disc and not
// values changed in memory since.
bool backupParams(TParams& params)
{
    if (!params.LoadParams()) {
        appMessages().warning(
            "No backup was written: your parameter files could not be read, and writing the "
            ".BAK files from an incomplete table would replace your last good backup. The "
            "existing .BAK files were left as they are.");
        return false;
    }
    // The result of the write is passed on, so a failed write also makes the button report that no
    // backup was written.
    return params.SaveParams(true);
}

}  // namespace tarvik
