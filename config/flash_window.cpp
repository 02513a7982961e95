#include "config/flash_window.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "common/runtime.h"
#include "config/display_flash.h"
#include "config/hardware_link.h"
#include "config/window_text.h"
#include "core/frame.h"
#include "core/settings.h"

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

    auto* browse = new QHBoxLayout;
    dirs_ = new QFileSystemModel(this);
    dirs_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    dirs_->setRootPath(QDir::rootPath());
    RzDirectoryTree = new QTreeView(this);
    RzDirectoryTree->setObjectName("RzDirectoryTree");
    RzDirectoryTree->setModel(dirs_);
    for (int c = 1; c < dirs_->columnCount(); ++c) RzDirectoryTree->hideColumn(c);
    RzDirectoryTree->setHeaderHidden(true);
    browse->addWidget(RzDirectoryTree, 3);
    auto* files = new QVBoxLayout;
    RzFileList = new QListWidget(this);
    RzFileList->setObjectName("RzFileList");
    files->addWidget(RzFileList, 1);
    files->addWidget(new QLabel("*.DF files only", this));
    browse->addLayout(files, 2);
    top->addLayout(browse, 1);

    RzLabel_Path = new QLabel(this);
    RzLabel_Path->setObjectName("RzLabel_Path");
    top->addWidget(RzLabel_Path);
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

    auto* buttons = new QHBoxLayout;
    RzBitBtn_Program = new QPushButton("Program", this);
    RzBitBtn_Program->setObjectName("RzBitBtn_Program");
    RzBitBtn_Help = new QPushButton("Help", this);
    RzBitBtn_Help->setObjectName("RzBitBtn_Help");
    RzBitBtn_Help->setEnabled(false);
    RzBitBtn_Exit = new QPushButton("Exit", this);
    RzBitBtn_Exit->setObjectName("RzBitBtn_Exit");
    buttons->addWidget(RzBitBtn_Program);
    buttons->addWidget(RzBitBtn_Help);
    buttons->addStretch();
    buttons->addWidget(RzBitBtn_Exit);
    top->addLayout(buttons);
    resize(640, 560);

    connect(RzBitBtn_Program, &QPushButton::clicked, this, &TfrmTFTflash::RzBitBtn_ProgramClick);
    connect(RzBitBtn_Exit, &QPushButton::clicked, this, &TfrmTFTflash::reject);
    connect(RzDirectoryTree, &QTreeView::clicked, this,
            [this](const QModelIndex& i) { ShowFolder(dirs_->filePath(i).toStdString()); });
    connect(RzFileList, &QListWidget::currentTextChanged, this, [this](const QString& name) {
        SelectedFile = name.isEmpty() ? std::string()
                                      : QDir(QString::fromStdString(folder_)).filePath(name).toStdString();
        RzLabel_Path->setText(QString::fromStdString(SelectedFile));
    });

    // The tree opens where the last file programmed was.
    const QFileInfo last(QString::fromStdString(frame_.regIniData().TftFlashFile));
    const QString start = !last.filePath().isEmpty() && last.absoluteDir().exists()
                              ? last.absolutePath()
                              : QDir::homePath();
    ShowFolder(start.toStdString());
    SelectFile(last.fileName().toStdString());

    QPointer<TfrmTFTflash> self(this);
    frame_.exchanges().set(HwSlot::FlashProgram, [self] {
        if (self) self->ProgramFlash();
    });
}

TfrmTFTflash::~TfrmTFTflash() { frame_.exchanges().clear(HwSlot::FlashProgram); }

void TfrmTFTflash::ShowFolder(const std::string& folder)
{
    folder_ = folder;
    const QString f = QString::fromStdString(folder);
    const QModelIndex idx = dirs_->index(f);
    if (idx.isValid()) {
        RzDirectoryTree->setCurrentIndex(idx);
        RzDirectoryTree->scrollTo(idx);
    }
    RzFileList->clear();
    // Read at once, so the list never shows another folder's files; the pattern is
    // matched in any case ("Yant.df" as well as "TFT.DF").
    QDir dir(f);
    dir.setNameFilters({"*.DF"});
    dir.setFilter(QDir::Files);
    dir.setSorting(QDir::Name | QDir::IgnoreCase);
    RzFileList->addItems(dir.entryList());
    SelectedFile.clear();
    RzLabel_Path->clear();
}

void TfrmTFTflash::SelectFile(const std::string& name)
{
    if (name.empty()) return;
    const auto found = RzFileList->findItems(QString::fromStdString(name), Qt::MatchExactly);
    if (!found.isEmpty()) RzFileList->setCurrentItem(found.first());
}

void TfrmTFTflash::RzBitBtn_ProgramClick()
{
    if (Busy) return;
    if (SelectedFile.empty()) {
        appMessages().show(MsgIcon::Warning, "", "No file selected !", BtnOk);
        return;
    }
    frame_.regIniData().TftFlashFile = SelectedFile;
    WriteMainSettings(frame_.settings(), frame_.regIniData());
    const std::string error = loadFlashFile(SelectedFile, FlashImage);
    if (!error.empty()) {
        appMessages().show(MsgIcon::Warning, "", error, BtnOk);
        return;
    }
    frame_.queue().request(HwSlot::FlashProgram);
}

void TfrmTFTflash::ProgramFlash()
{
    if (FlashImage.empty()) return;
    RzLabel_ChecksumSend->clear();
    RzLabel_ChecksumBack->clear();
    RzLabel_Report->clear();
    Busy = true;
    RzBitBtn_Program->setEnabled(false);
    RzBitBtn_Exit->setEnabled(false);
    const FlashResult r = programFlash(frame_.usb(), FlashImage, [this](uint32_t sent) {
        RzLabel_Report->setText(QString::fromStdString(flashProgressText(sent)));
    });
    Busy = false;
    RzBitBtn_Program->setEnabled(true);
    RzBitBtn_Exit->setEnabled(true);
    const std::string warning = flashWarningText(r);
    if (!warning.empty()) {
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
    if (!Busy) QDialog::reject();
}

void TfrmTFTflash::closeEvent(QCloseEvent* e)
{
    if (Busy) {
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

}  // namespace tarvik
