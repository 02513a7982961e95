/*
 * Copies the controller's EEMEM blocks to an ini file or back, one transfer at a time. A click on
 * Save or Load queues a request on the USB link and then calls beginTransfer; the work runs on the
 * link's side and reports through the progress hook, where 0 means started and larger numbers
 * count finished blocks. slot_ and started_ carry the state: asked for, on the wire, and cleared
 * again by endTransfer, which the result and dropped callbacks call before they show a box or emit
 * transferDone.
 */
#include "config/eemem_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/runtime.h"
#include "config/eemem_blocks.h"
#include "core/frame.h"
#include "core/model.h"
#include "link/usb_link.h"

namespace tarvik {

namespace {

QLabel* text(const char* t, const char* colour, QWidget* parent)
{
    auto* l = new QLabel(t, parent);
    l->setWordWrap(true);
    l->setStyleSheet(QString("color: %1;").arg(colour));
    return l;
}

QPushButton* button(const char* caption, const char* name, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    // A button in a QDialog is auto-default, so Enter would press one of them. With this off, a
    // stray Enter cannot start a transfer.
    b->setAutoDefault(false);
    return b;
}

// The text is built from the model's image at the moment of the call, so a caller that has a new
// image stores it in the model first.
void showOutcome(Frame& frame, const EememOutcome& o)
{
    appMessages().show(eememSucceeded(o) ? MsgIcon::Information : MsgIcon::Warning, "",
                          eememResultText(o, frame.model().eememImage()), BtnOk);
}

}  // namespace

TfrmEEMEM::TfrmEEMEM(Frame& frame, QWidget* parent) : QDialog(parent), frame_(frame)
{
    setObjectName("TfrmEEMEM");
    setWindowTitle("Load /save data to/from Quelta internal EEPROM");
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    QFont f = font();
    // The children inherit the dialog's font, so this one change shrinks all the text, for example
    // from 10 to 9 points, inside the fixed size set below.
    f.setPointSizeF(f.pointSizeF() * 0.9);
    setFont(f);

    auto* top = new QVBoxLayout(this);
    top->setSpacing(3);
    for (const char* t :
         {"Queltas internal EEPROM stores:", "The DDSclock frequency value used to control the DDS",
          "The USB and LSB offsets",
          "The DSP parameters which are assigned to the (optional) eight encoders and four "
          "potentiometers.",
          "Fifty nine F+M slots each specifying frequency, mode, filter width, IP3/NF and "
          "parameter colour.",
          "Touch panel left, right, top and bottom edge ADC output values."})
        top->addWidget(text(t, "blue", this));
    top->addSpacing(4);
    for (const char* t :
         {"This dialog box allows you to download this data and save if to disc file and to Load "
          "the data from disc file back to Quelta.",
          "The disc file is QueltaEemem.ini and is located in your Vale2b folder. It is in "
          "WIndows Inifile format and can be edited with Notepad.",
          "If you just wish to change the stored DDS clock frequency or the LSB andUSB offsets "
          "then use the menu option for theis rather than this facility."})
        top->addWidget(text(t, "green", this));
    top->addStretch(1);

    auto* progress = new QHBoxLayout;
    eememProgressBar = new QProgressBar(this);
    eememProgressBar->setObjectName("eememProgressBar");
    eememProgressBar->setRange(0, EememBlockCount);
    // arg() fills %1 with the block count now, while %v stays for the bar to replace with its
    // value: after three blocks it reads "block 3 of 13".
    eememProgressBar->setFormat(QString("block %v of %1").arg(EememBlockCount));
    eememProgressBar->setValue(0);
    eememProgressBar->setVisible(false);
    eememBytesLabel = new QLabel(this);
    eememBytesLabel->setObjectName("eememBytesLabel");
    progress->addWidget(eememProgressBar, 1);
    progress->addWidget(eememBytesLabel);
    top->addLayout(progress);

    auto* row = new QHBoxLayout;
    RzBitBtn_SaveEemem = button("Save from EEMEM", "RzBitBtn_SaveEemem", this);
    RzBitBtn_LoadEemem = button("Load to EEMEM", "RzBitBtn_LoadEemem", this);
    RzBitBtn_Help = button("Help", "RzBitBtn_Help", this);
    RzBitBtn_Exit = button("&Exit", "RzBitBtn_Exit", this);
    row->addWidget(RzBitBtn_SaveEemem);
    row->addWidget(RzBitBtn_LoadEemem);
    row->addStretch(1);
    row->addWidget(RzBitBtn_Help);
    row->addWidget(RzBitBtn_Exit);
    top->addLayout(row);
    setFixedSize(404, 305);

    connect(RzBitBtn_SaveEemem, &QPushButton::clicked, this, &TfrmEEMEM::RzBitBtn_SaveEememClick);
    connect(RzBitBtn_LoadEemem, &QPushButton::clicked, this, &TfrmEEMEM::RzBitBtn_LoadEememClick);
    connect(RzBitBtn_Help, &QPushButton::clicked, this, &TfrmEEMEM::RzBitBtn_HelpClick);
    // Exit goes through close(), so closeEvent decides whether the window may go and cancels a
    // request that is still queued.
    connect(RzBitBtn_Exit, &QPushButton::clicked, this, &QWidget::close);
}

TfrmEEMEM::~TfrmEEMEM()
{
    // The override cursor belongs to the whole application, so a window destroyed during a
    // transfer would otherwise leave the wait cursor behind.
    if (started_) QApplication::restoreOverrideCursor();
}

// Builds the callbacks that go with a request. The progress value 0 is sent by the request itself
// before the first block and becomes transferStarted; other values go to showProgress.
EememTransferHooks TfrmEEMEM::hooks()
{
    UsbLink& link = frame_.link();
    auto progress = link.toUi<int>(this, [this](const int& n) {
        if (n == 0)
            transferStarted();
        else
            showProgress(n);
    });
    EememTransferHooks h;
    h.progress = progress;
    // The program closing: the transfer ends between two blocks.
    h.stop = [&link] { return link.stopping(); };
    return h;
}

void TfrmEEMEM::RzBitBtn_SaveEememClick()
{
    // The buttons are disabled during a transfer, but this method is public, so a direct call has
    // to be stopped here as well.
    if (transferring()) return;
    // A copy of the folder name travels with the request, so the file is written to the folder in
    // force at the click even if the setting changes meanwhile.
    const std::string vale = frame_.model().regIniData().ValeFolder;
    EememTransferHooks h = hooks();
    frame_.link().request<EememBlocks>(
        SlotSave, this,
        [h](TUsb& usb) {
            // Reported from inside the work, so the window counts the transfer as started only
            // once the link has really taken it.
            h.progress(0);
            return readEememBlocks(usb, h);
        },
        [this, vale](const EememBlocks& r) { saveDone(r, vale); },
        [this] {
            endTransfer();
            emit transferDone(false, false);
        });
    beginTransfer(SlotSave);
}

// True means the request was queued, not that the load worked; the result comes later with
// transferDone. Every refusal returns before beginTransfer, so the window stays idle with its
// buttons enabled.
bool TfrmEEMEM::RzBitBtn_LoadEememClick()
{
    if (transferring()) return false;
    // What would be sent is looked at before the Load is asked for: a file that cannot
    // be read is named and nothing goes; defaults go only when the user says so.
    const std::string vale = frame_.model().regIniData().ValeFolder;
    const EememIniRead read = CheckEememLoad(vale);
    if (!read.read()) {
        showOutcome(frame_, {EememResult::FileUnreadable, 0, read});
        return false;
    }
    // An empty question means there is nothing to agree to, and no box is shown. An answer other
    // than Yes ends the load before the model or the controller is touched.
    const std::string question = eememLoadQuestion(read);
    if (!question.empty() &&
        appMessages().show(MsgIcon::Question, "", question, BtnYes | BtnNo) != BtnYes)
        return false;
    // What goes out is the file as it is now, which becomes the program's image.
    EememLoadPlan plan = planEememLoad(frame_.model().eememImage(), vale, eememConsentFor(read));
    // Stored before the sendable test, because the refusal box takes its text from the model's
    // image.
    if (plan.imageTaken) frame_.model().setEememImage(plan.image);
    if (!plan.sendable()) {
        showOutcome(frame_, plan.refusal);
        return false;
    }
    EememTransferHooks h = hooks();
    // The blocks are moved into the work lambda, so plan.blocks must not be used after this call.
    // plan.refusal is a separate member and still supplies the read result for the callback.
    frame_.link().request<EememOutcome>(
        SlotLoad, this,
        [h, blocks = std::move(plan.blocks)](TUsb& usb) {
            h.progress(0);
            return writeEememBlocks(usb, blocks, h);
        },
        [this, fileRead = plan.refusal.read](const EememOutcome& o) {
            EememOutcome shown = o;
            shown.read = fileRead;  // what the file held names the defaults sent
            loadDone(shown);
        },
        [this] {
            endTransfer();
            emit transferDone(true, false);
        });
    beginTransfer(SlotLoad);
    return true;
}

void TfrmEEMEM::RzBitBtn_HelpClick() { frame_.ShowWebPage(HelpPage); }

bool TfrmEEMEM::transferRunning() const
{
    // The link can take the slot before the 0 notice has reached the window. In that gap started_
    // is still false, but isPending is false too, so the transfer already counts as running.
    return transferring() && (started_ || !frame_.link().isPending(slot_));
}

// Exit stays enabled here, since a request that has not started can still be cancelled by closing
// the window.
void TfrmEEMEM::beginTransfer(int slot)
{
    slot_ = slot;
    started_ = false;
    RzBitBtn_SaveEemem->setEnabled(false);
    RzBitBtn_LoadEemem->setEnabled(false);
    eememProgressBar->setValue(0);
    eememProgressBar->setVisible(true);
    eememBytesLabel->clear();
}

void TfrmEEMEM::transferStarted()
{
    // Override cursors stack and endTransfer removes just one, so a second start notice, or one
    // that arrives after the request is over, must not add another.
    if (!transferring() || started_) return;
    started_ = true;
    // Not to be interrupted: Exit is off until the transfer has ended.
    RzBitBtn_Exit->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void TfrmEEMEM::showProgress(int blocksDone)
{
    eememProgressBar->setValue(blocksDone);
    int bytes = 0;
    // The bytes are summed from the block table, not counted on the wire: 3 blocks done adds
    // entries 0, 1 and 2. The second condition keeps the index inside the table.
    for (int i = 0; i < blocksDone && i < EememBlockCount; ++i) bytes += eememBlocks()[size_t(i)].bytes;
    eememBytesLabel->setText(QString("%1 of %2 bytes").arg(bytes).arg(eememTotalBytes()));
}

void TfrmEEMEM::endTransfer()
{
    // Tested before the flag is cleared: a request dropped before it started has set no cursor,
    // and restoring would remove one set elsewhere.
    if (started_) QApplication::restoreOverrideCursor();
    slot_ = -1;
    started_ = false;
    RzBitBtn_SaveEemem->setEnabled(true);
    RzBitBtn_LoadEemem->setEnabled(true);
    RzBitBtn_Exit->setEnabled(true);
    eememProgressBar->setVisible(false);
}

void TfrmEEMEM::saveDone(const EememBlocks& r, const std::string& valeFolder)
{
    endTransfer();
    EememOutcome o = r.outcome;
    if (o.result == EememResult::Abandoned) {
        emit transferDone(false, false);
        return;
    }
    if (o.result == EememResult::Saved) {
        // The file (kept as QueltaEemem.ini.bak first) and the image change only when
        // all thirteen blocks arrived.
        EememIniData_type image = frame_.model().eememImage();
        // Works on a local copy of the image, and its outcome replaces the link's. If storing
        // fails, the model keeps its old image and the box tells of that failure.
        o = storeSavedEemem(r.blocks, image, valeFolder);
        if (o.result == EememResult::Saved) frame_.model().setEememImage(image);
    }
    showOutcome(frame_, o);
    emit transferDone(false, eememSucceeded(o));
}

// The model needs no update here, because the Load click stored the image before sending it.
void TfrmEEMEM::loadDone(const EememOutcome& o)
{
    endTransfer();
    if (o.result != EememResult::Abandoned) showOutcome(frame_, o);
    emit transferDone(true, eememSucceeded(o));
}

void TfrmEEMEM::reject()
{
    if (transferRunning()) return;
    QDialog::reject();
}

void TfrmEEMEM::closeEvent(QCloseEvent* e)
{
    if (transferRunning()) {
        e->ignore();
        return;
    }
    // A transfer asked for but not started goes with the window: nothing is sent or
    // written after the user has closed it.
    for (int s : {SlotSave, SlotLoad}) frame_.link().cancel(s);
    // Cleared before the base class runs: QDialog::closeEvent calls reject(), and a cancelled slot
    // that was still set would look like a running transfer there and keep the window open.
    slot_ = -1;
    QDialog::closeEvent(e);
}

}  // namespace tarvik
