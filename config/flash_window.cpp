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
    RzLabel_Path = new QLabel(this);
    RzLabel_Path->setObjectName("RzLabel_Path");
    RzLabel_Path->setTextFormat(Qt::PlainText);
    RzLabel_Path->setWordWrap(true);
    RzLabel_Path->setMinimumWidth(360);
    pick->addWidget(RzLabel_Path, 1);
    RzBitBtn_Browse = new QPushButton("Choose file...", this);
    RzBitBtn_Browse->setObjectName("RzBitBtn_Browse");
    RzBitBtn_Browse->setAutoDefault(false);
    pick->addWidget(RzBitBtn_Browse);
    top->addLayout(pick);
    top->addWidget(new QLabel("*.DF files only", this));
    for (QLabel** l : {&RzLabel_Report, &RzLabel_ChecksumSend, &RzLabel_ChecksumBack}) {
        *l = new QLabel(this);
        QFont f = (*l)->font();
        f.setBold(true);
        (*l)->setFont(f);
        top->addWidget(*l);
    }
    RzLabel_Report->setObjectName("RzLabel_Report");
    RzLabel_ChecksumSend->setObjectName("RzLabel_ChecksumSend");
    RzLabel_ChecksumBack->setObjectName("RzLabel_ChecksumBack");
    RzProgressBar_Flash = new QProgressBar(this);
    RzProgressBar_Flash->setObjectName("RzProgressBar_Flash");
    RzProgressBar_Flash->setFormat("%v of %m bytes");
    RzProgressBar_Flash->setVisible(false);
    top->addWidget(RzProgressBar_Flash);

    auto* buttons = new QHBoxLayout;
    RzBitBtn_Program = new QPushButton("Program", this);
    RzBitBtn_Program->setObjectName("RzBitBtn_Program");
    RzBitBtn_Help = new QPushButton("Help", this);
    RzBitBtn_Help->setObjectName("RzBitBtn_Help");
    for (QPushButton* b : {RzBitBtn_Program, RzBitBtn_Help}) b->setAutoDefault(false);
    RzBitBtn_Exit = new QPushButton("Exit", this);
    RzBitBtn_Exit->setObjectName("RzBitBtn_Exit");
    buttons->addWidget(RzBitBtn_Program);
    buttons->addWidget(RzBitBtn_Help);
    buttons->addStretch();
    buttons->addWidget(RzBitBtn_Exit);
    top->addStretch(1);
    top->addLayout(buttons);
    setMinimumWidth(560);

    connect(RzBitBtn_Program, &QPushButton::clicked, this, &TfrmTFTflash::RzBitBtn_ProgramClick);
    connect(RzBitBtn_Exit, &QPushButton::clicked, this, &TfrmTFTflash::reject);
    connect(RzBitBtn_Browse, &QPushButton::clicked, this, &TfrmTFTflash::RzBitBtn_BrowseClick);
    connect(RzBitBtn_Help, &QPushButton::clicked, this, [this] { frame_.ShowWebPage(HelpPage); });
    chooseFile = [](QWidget* parent, const QString& start) {
        return QFileDialog::getOpenFileName(parent, "Select the display's *.DF file", start,
                                            "Display flash files (*.DF *.df);;All files (*)");
    };

    // The last file programmed, when it is still there.
    const std::string last = frame_.model().regIniData().TftFlashFile;
    if (!last.empty() && QFileInfo(QString::fromStdString(last)).isFile()) SelectFile(last);
}

// A transfer asked for but not started goes with the window (its owner).
TfrmTFTflash::~TfrmTFTflash() = default;

std::string TfrmTFTflash::StartFolder() const
{
    // Where the last file programmed was, else home.
    const QFileInfo last(QString::fromStdString(SelectedFile.empty() ? frame_.model().regIniData().TftFlashFile
                                                                     : SelectedFile));
    if (!last.filePath().isEmpty() && last.absoluteDir().exists()) return last.absolutePath().toStdString();
    return QDir::homePath().toStdString();
}

void TfrmTFTflash::RzBitBtn_BrowseClick()
{
    const QString chosen = chooseFile ? chooseFile(this, QString::fromStdString(StartFolder())) : QString();
    if (!chosen.isEmpty()) SelectFile(chosen.toStdString());
}

void TfrmTFTflash::SelectFile(const std::string& path)
{
    SelectedFile = path;
    RzLabel_Path->setText(QString::fromStdString(path));
}

void TfrmTFTflash::RzBitBtn_ProgramClick()
{
    if (Busy || Requested) return;
    if (SelectedFile.empty()) {
        appMessages().show(MsgIcon::Warning, "", "No file selected !", BtnOk);
        return;
    }
    frame_.model().regIniData().TftFlashFile = SelectedFile;
    WriteMainSettings(frame_.settings(), frame_.model().regIniData());
    const std::string error = loadFlashFile(SelectedFile, FlashImage);
    if (!error.empty()) {
        appMessages().show(MsgIcon::Warning, "", error, BtnOk);
        return;
    }
    RzLabel_ChecksumSend->clear();
    RzLabel_ChecksumBack->clear();
    RzLabel_Report->clear();
    Requested = true;
    RzBitBtn_Program->setEnabled(false);
    RzProgressBar_Flash->setRange(0, int(FlashImage.size()));
    RzProgressBar_Flash->setValue(0);
    RzProgressBar_Flash->setVisible(true);
    UsbLink& link = frame_.link();
    // -1: on the wire; else the bytes sent in full chunks.
    auto progress = link.toUi<int64_t>(this, [this](const int64_t& sent) {
        if (sent < 0) return started();
        RzLabel_Report->setText(QString::fromStdString(flashProgressText(uint32_t(sent))));
        RzProgressBar_Flash->setValue(int(sent));
    });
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

void TfrmTFTflash::started()
{
    Busy = true;
    RzBitBtn_Exit->setEnabled(false);
}

void TfrmTFTflash::ended()
{
    Busy = false;
    Requested = false;
    RzBitBtn_Program->setEnabled(true);
    RzBitBtn_Exit->setEnabled(true);
    RzProgressBar_Flash->setVisible(false);
}

void TfrmTFTflash::FlashDone(const FlashResult& r)
{
    ended();
    if (r.status == FlashStatus::Abandoned) return;  // the program is closing
    std::string warning = flashWarningText(r);
    if (!warning.empty()) {
        // The window stays open when the cable is pulled: the failure says why.
        if (controllerGone(frame_)) warning += NoControllerLine;
        appMessages().show(MsgIcon::Warning, "", warning, BtnOk);
        return;
    }
    RzLabel_Report->setText(QString::fromStdString(flashReportText(r)));
    RzLabel_ChecksumSend->setText(QString::fromStdString(flashChecksumSentText(r)));
    if (r.status == FlashStatus::Sent)
        RzLabel_ChecksumBack->setText(QString::fromStdString(flashChecksumBackText(r)));
}

void TfrmTFTflash::reject()
{
    if (Busy) return;
    // A transfer asked for but not started is not made once the window has closed.
    if (Requested) {
        frame_.link().cancel(Slots::FlashProgram);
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
    QDialog::closeEvent(e);
}

}  // namespace tarvik
