#include "config/eemem_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/runtime.h"
#include "core/frame.h"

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
    b->setAutoDefault(false);
    return b;
}

// The hourglass for the length of a transfer.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

void showOutcome(Frame& frame, const EememOutcome& o)
{
    frame.messages().show(eememSucceeded(o) ? MsgIcon::Information : MsgIcon::Warning, "",
                          eememResultText(o, frame.eememIniData()), BtnOk);
}

}  // namespace

bool SaveEememExchange(Frame& frame)
{
    EememOutcome o{EememResult::ReadFailed};
    {
        WaitCursor wait;
        o = SaveEemem(frame.usb(), frame.eememIniData(), frame.regIniData().ValeFolder);
        appClock().processMessages();
    }
    showOutcome(frame, o);
    return eememSucceeded(o);
}

bool LoadEememExchange(Frame& frame, const EememLoadConsent& consent)
{
    EememOutcome o{EememResult::SendFailed};
    {
        WaitCursor wait;
        o = LoadEemem(frame.usb(), frame.eememIniData(), frame.regIniData().ValeFolder, consent);
    }
    showOutcome(frame, o);
    return eememSucceeded(o);
}

TfrmEEMEM::TfrmEEMEM(Frame& frame, QWidget* parent) : QDialog(parent), frame_(frame)
{
    setObjectName("TfrmEEMEM");
    setWindowTitle("Load /save data to/from Quelta internal EEPROM");
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    QFont f = font();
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
    connect(RzBitBtn_Exit, &QPushButton::clicked, this, &QWidget::close);

    // This window is the one the two slots serve while it is open.
    QPointer<TfrmEEMEM> self(this);
    Frame* fr = &frame_;
    frame_.exchanges().set(SlotSave, [self, fr] {
        if (!self) return;
        const bool ok = SaveEememExchange(*fr);
        if (self) emit self->transferDone(false, ok);
    });
    frame_.exchanges().set(SlotLoad, [self, fr] {
        if (!self) return;
        const bool ok = LoadEememExchange(*fr, self->loadConsent_);
        if (self) emit self->transferDone(true, ok);
    });
}

TfrmEEMEM::~TfrmEEMEM() = default;

void TfrmEEMEM::RzBitBtn_SaveEememClick() { frame_.queue().request(SlotSave); }
bool TfrmEEMEM::RzBitBtn_LoadEememClick()
{
    // What would be sent is looked at before the Load is asked for: a file that cannot
    // be read is named and nothing goes; defaults go only when the user says so.
    const EememIniRead read = CheckEememLoad(frame_.regIniData().ValeFolder);
    if (!read.read()) {
        showOutcome(frame_, {EememResult::FileUnreadable, 0, read});
        return false;
    }
    const std::string question = eememLoadQuestion(read);
    if (!question.empty() &&
        frame_.messages().show(MsgIcon::Question, "", question, BtnYes | BtnNo) != BtnYes)
        return false;
    loadConsent_ = eememConsentFor(read);
    frame_.queue().request(SlotLoad);
    return true;
}
void TfrmEEMEM::RzBitBtn_HelpClick() { frame_.ShowWebPage(HelpPage); }

void TfrmEEMEM::closeEvent(QCloseEvent* e)
{
    // A transfer asked for but not started goes with the window: nothing is sent or
    // written after the user has closed it.
    for (int s : {SlotSave, SlotLoad}) {
        frame_.queue().cancel(s);
        frame_.exchanges().clear(s);
    }
    QDialog::closeEvent(e);
}

}  // namespace tarvik
