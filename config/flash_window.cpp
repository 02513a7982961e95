/*
 * Lets the user pick a display file, sends it to the display's flash through the controller and
 * shows the checksums. programClicked remembers the path, loads the file into FlashImage and
 * queues a request, whose progress calls bring first -1 and then byte counts back to the window.
 * Requested holds from the click until ended(), Busy only from the -1 on. While Busy the window
 * refuses to close; while merely Requested, closing it cancels the request.
 */
#include "config/flash_window.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/runtime.h"
#include "config/display_flash.h"
#include "config/hardware_link.h"
#include "config/window_text.h"
#include "core/frame.h"
#include "config/no_controller.h"
#include "core/model.h"
#include "core/settings.h"
#include "link/usb_link.h"

namespace tarvik {

TfrmTFTflash::TfrmTFTflash(Frame& frame, QWidget* parent) : QDialog(parent), frame_(frame)
{
    setObjectName("TfrmTFTflash");
    setWindowTitle("Program Yant  or  eDIPTFT-ATP flash");
    setModal(true);
    auto* top = new QVBoxLayout(this);
    top->addWidget(noteLabel("This facility programs the internal flash memory of a 480x272 TFT colour "
                        "colour display. The data source is a *.DF file on the PC.  Data is sent via "
                        "USB to Quelta and then via I2C to the display.",
                        this));
    top->addWidget(noteLabel("Select the file and then click the Program button. You should se a "
                        "programming progress bar on the display.",
                        this));
    top->addWidget(noteLabel("For Yant use Yant.df  (in tf_font_nnn.zip).  For eDIPTFT43 use "
                        "TfteDIPTFT43A.df.",
                        this));

    // The file is chosen with the desktop's own file dialog, starting at the last one
    // programmed.
    auto* pick = new QHBoxLayout;
    pathLabel = new QLabel(this);
    pathLabel->setObjectName("pathLabel");
    // A QLabel guesses its format by default, and a path with markup-like characters could be
    // taken for rich text.
    pathLabel->setTextFormat(Qt::PlainText);
    pathLabel->setWordWrap(true);
    pathLabel->setMinimumWidth(360);
    pick->addWidget(pathLabel, 1);
    browseButton = new QPushButton("Choose file...", this);
    browseButton->setObjectName("browseButton");
    browseButton->setAutoDefault(false);
    pick->addWidget(browseButton);
    top->addLayout(pick);
    top->addWidget(new QLabel("*.DF files only", this));
    // The loop runs over the addresses of the members, so each new label is stored in the member
    // itself and can be named below.
    for (QLabel** l : {&reportLabel, &checksumSendLabel, &checksumBackLabel}) {
        *l = new QLabel(this);
        QFont f = (*l)->font();
        f.setBold(true);
        (*l)->setFont(f);
        top->addWidget(*l);
    }
    reportLabel->setObjectName("reportLabel");
    checksumSendLabel->setObjectName("checksumSendLabel");
    checksumBackLabel->setObjectName("checksumBackLabel");
    flashProgressBar = new QProgressBar(this);
    flashProgressBar->setObjectName("flashProgressBar");
    // The bar fills %v and %m from its value and maximum, so the range has to be the file's size
    // in bytes.
    flashProgressBar->setFormat("%v of %m bytes");
    flashProgressBar->setVisible(false);
    top->addWidget(flashProgressBar);

    auto* buttons = new QHBoxLayout;
    programButton = new QPushButton("Program", this);
    programButton->setObjectName("programButton");
    RzBitBtn_Help = new QPushButton("Help", this);
    RzBitBtn_Help->setObjectName("RzBitBtn_Help");
    // Exit is left out and keeps the auto-default behaviour of a dialog button, so a plain Enter
    // falls on Exit and not on Program.
    for (QPushButton* b : {programButton, RzBitBtn_Help}) b->setAutoDefault(false);
    RzBitBtn_Exit = new QPushButton("Exit", this);
    RzBitBtn_Exit->setObjectName("RzBitBtn_Exit");
    buttons->addWidget(programButton);
    buttons->addWidget(RzBitBtn_Help);
    buttons->addStretch();
    buttons->addWidget(RzBitBtn_Exit);
    top->addStretch(1);
    top->addLayout(buttons);
    setMinimumWidth(560);

    connect(programButton, &QPushButton::clicked, this, &TfrmTFTflash::programClicked);
    // Exit and Escape arrive at reject(), the title bar's close button at closeEvent(); both apply
    // the same Busy and Requested rules.
    connect(RzBitBtn_Exit, &QPushButton::clicked, this, &TfrmTFTflash::reject);
    connect(browseButton, &QPushButton::clicked, this, &TfrmTFTflash::browseClicked);
    connect(RzBitBtn_Help, &QPushButton::clicked, this, [this] { frame_.ShowWebPage(HelpPage); });
    chooseFile = [](QWidget* parent, const QString& start) {
        // Gives an empty string when the user cancels. Both spellings of the extension are listed
        // because file names can be case sensitive.
        return QFileDialog::getOpenFileName(parent, "Select the display's *.DF file", start,
                                            "Display flash files (*.DF *.df);;All files (*)");
    };

    // The last file programmed, when it is still there.
    const std::string last = frame_.model().regIniData().TftFlashFile;
    if (!last.empty() && QFileInfo(QString::fromStdString(last)).isFile()) SelectFile(last);
}

// A transfer asked for but not started goes with the window (its owner).
TfrmTFTflash::~TfrmTFTflash() = default;

// The current choice goes before the stored one. For /data/tft/Yant.df the result is /data/tft,
// even when the file itself has gone, as long as the folder exists. With no path at all the result
// is the home folder.
std::string TfrmTFTflash::StartFolder() const
{
    // Where the last file programmed was, else home.
    const QFileInfo last(QString::fromStdString(SelectedFile.empty() ? frame_.model().regIniData().TftFlashFile
                                                                     : SelectedFile));
    if (!last.filePath().isEmpty() && last.absoluteDir().exists()) return last.absolutePath().toStdString();
    return QDir::homePath().toStdString();
}

void TfrmTFTflash::browseClicked()
{
    // An empty answer, from a cancelled dialog or an unset chooseFile, leaves the earlier
    // selection as it was.
    const QString chosen = chooseFile ? chooseFile(this, QString::fromStdString(StartFolder())) : QString();
    if (!chosen.isEmpty()) SelectFile(chosen.toStdString());
}

// Only records and shows the path. Whether the file can be used is found out by loadFlashFile when
// Program is clicked.
void TfrmTFTflash::SelectFile(const std::string& path)
{
    SelectedFile = path;
    pathLabel->setText(QString::fromStdString(path));
}

void TfrmTFTflash::programClicked()
{
    if (Busy || Requested) return;
    if (SelectedFile.empty()) {
        appMessages().show(MsgIcon::Warning, "", "No file selected !", BtnOk);
        return;
    }
    // Saved before the file is loaded, so the next file dialog starts in this folder even if
    // loading fails.
    frame_.model().regIniData().TftFlashFile = SelectedFile;
    WriteMainSettings(frame_.settings(), frame_.model().regIniData());
    // An empty string means success. The check comes before Requested is set, so a bad file leaves
    // the window idle and ready for another choice.
    const std::string error = loadFlashFile(SelectedFile, FlashImage);
    if (!error.empty()) {
        appMessages().show(MsgIcon::Warning, "", error, BtnOk);
        return;
    }
    // Cleared so that the checksums of an earlier run cannot be taken for those of this one.
    checksumSendLabel->clear();
    checksumBackLabel->clear();
    reportLabel->clear();
    Requested = true;
    programButton->setEnabled(false);
    flashProgressBar->setRange(0, int(FlashImage.size()));
    flashProgressBar->setValue(0);
    flashProgressBar->setVisible(true);
    UsbLink& link = frame_.link();
    // -1: on the wire; else the bytes sent in full chunks.
    auto progress = link.toUi<int64_t>(this, [this](const int64_t& sent) {
        // The value is a signed 64-bit one so that -1 can stand beside the full range of the
        // 32-bit byte count.
        if (sent < 0) return started();
        reportLabel->setText(QString::fromStdString(flashProgressText(uint32_t(sent))));
        flashProgressBar->setValue(int(sent));
    });
    // The request carries its own copy of the image, so the link's thread does not touch the
    // FlashImage member while the window is in use.
    link.request<FlashResult>(
        Slots::FlashProgram, this,
        [image = FlashImage, progress, &link](TUsb& usb) {
            progress(-1);
            return programFlash(
                usb, image, [&progress](uint32_t sent) { progress(int64_t(sent)); },
                [&link] { return link.stopping(); });
        },
        [this](const FlashResult& r) { FlashDone(r); },
        // A failed status poll dropped it: nothing went out.
        [this] { ended(); });
}

// From here on the request can no longer be withdrawn, so reject() and closeEvent() refuse until
// ended() has run.
void TfrmTFTflash::started()
{
    Busy = true;
    RzBitBtn_Exit->setEnabled(false);
}

// Both flags are cleared together, whichever way the request ended: answered, dropped or
// cancelled. The labels are left alone, so the last progress text stays readable.
void TfrmTFTflash::ended()
{
    Busy = false;
    Requested = false;
    programButton->setEnabled(true);
    RzBitBtn_Exit->setEnabled(true);
    flashProgressBar->setVisible(false);
}

void TfrmTFTflash::FlashDone(const FlashResult& r)
{
    // Comes first so that every return below, the silent one for an abandoned transfer included,
    // leaves the window usable and closable.
    ended();
    if (r.status == FlashStatus::Abandoned) return;  // the program is closing
    std::string warning = flashWarningText(r);
    if (!warning.empty()) {
        // The window stays open when the cable is pulled: the failure says why.
        if (controllerGone(frame_)) warning += NoControllerLine;
        appMessages().show(MsgIcon::Warning, "", warning, BtnOk);
        return;
    }
    reportLabel->setText(QString::fromStdString(flashReportText(r)));
    checksumSendLabel->setText(QString::fromStdString(flashChecksumSentText(r)));
    // The controller's checksum is shown only for a complete transfer; otherwise the label stays
    // empty, as the click on Program left it.
    if (r.status == FlashStatus::Sent)
        checksumBackLabel->setText(QString::fromStdString(flashChecksumBackText(r)));
}

void TfrmTFTflash::reject()
{
    if (Busy) return;
    // A transfer asked for but not started is not made once the window has closed.
    if (Requested) {
        frame_.link().cancel(Slots::FlashProgram);
        // The cancelled request is settled here at once, which puts the buttons back in case the
        // window is shown again.
        ended();
    }
    QDialog::reject();
}

void TfrmTFTflash::closeEvent(QCloseEvent* e)
{
    if (Busy) {
        e->ignore();
        return;
    }
    if (Requested) {
        frame_.link().cancel(Slots::FlashProgram);
        ended();
    }
    // QDialog::closeEvent calls reject() in turn; with Requested already cleared, that call does
    // not cancel a second time and simply closes.
    QDialog::closeEvent(e);
}

}  // namespace tarvik
