/*
 * Builds three small dialogs in code and draws the picture for one of them. The port dialog only
 * holds a choice, which its caller reads through selected(); the options dialog reports OK through
 * the callback it was given; the About box fills in its own version label. The widgets have their
 * dialog as parent, so Qt deletes them with it.
 */
#include "app/connection_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "link/usb_session.h"

namespace tarvik {

TfrmComSel::TfrmComSel(const std::vector<std::string>& choices, const std::string& current,
                       QWidget* parent)
    : QDialog(parent)
{
    setObjectName("TfrmComSel");
    setWindowTitle(" TARVIK  -  select COM port ");
    auto* lay = new QVBoxLayout(this);
    auto* note = new QLabel(
        "This serial port connects Tarvik directly to the Brenvale DSP module (the DSP board's "
        "RS232 line), for the DSP panel's serial mode and the direct DSP loader.",
        this);
    note->setWordWrap(true);
    lay->addWidget(note);
    RzCB_comsel = new QComboBox(this);
    RzCB_comsel->setObjectName("RzCB_comsel");
    // Without free typing, selected() can only give one of the choices or an empty text.
    RzCB_comsel->setEditable(false);
    for (const std::string& c : choices) RzCB_comsel->addItem(QString::fromStdString(c));
    // findText gives -1 when current is not among the choices. The box then shows no selection,
    // and selected() is empty until the user picks a port.
    RzCB_comsel->setCurrentIndex(RzCB_comsel->findText(QString::fromStdString(current)));
    lay->addWidget(RzCB_comsel);
    auto* accept = new QPushButton("Accept", this);
    accept->setObjectName("RzBitBtn_Accept");
    auto* reject = new QPushButton("Reject", this);
    reject->setObjectName("RzBitBtn_Reject");
    auto* row = new QHBoxLayout;
    row->addWidget(accept);
    row->addWidget(reject);
    lay->addLayout(row);
    connect(accept, &QPushButton::clicked, this, &TfrmComSel::AcceptClick);
    connect(reject, &QPushButton::clicked, this, &TfrmComSel::RejectClick);
}

// Reads the box as it stands, after Reject as well, so the caller has to look at the dialog's
// result first.
std::string TfrmComSel::selected() const { return RzCB_comsel->currentText().toStdString(); }
void TfrmComSel::AcceptClick() { accept(); }
void TfrmComSel::RejectClick() { reject(); }

TSetupForm::TSetupForm(std::function<void()> renew, QWidget* parent)
    : QDialog(parent), renew_(std::move(renew))
{
    setObjectName("TSetupForm");
    setWindowTitle("USB configuration options");
    auto* lay = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    // current must match one of items exactly: on a box that cannot be edited, setCurrentText
    // ignores an unknown text and the first item stays chosen.
    auto combo = [this](const char* name, QStringList items, const char* current) {
        auto* c = new QComboBox(this);
        c->setObjectName(name);
        c->addItems(items);
        c->setCurrentText(current);
        return c;
    };
    // These line settings are shown for reference; the controller link does not use them.
    form->addRow("Baud rate", combo("ComboBox_Baud", {"9,600", "19,200", "57,600", "115,200"}, "115,200"));
    form->addRow("Data bits", combo("ComboBox_DataBits", {"7 bits", "8 bits"}, "8 bits"));
    form->addRow("Stop bits", combo("ComboBox_StopBits", {"1 bit", "2 bits"}, "1 bit"));
    form->addRow("Parity", combo("ComboBox_Parity", {"None", "Odd", "Even", "Mark", "Space"}, "None"));
    form->addRow("Flow control", combo("ComboBox_Flow", {"None", "RTS/CTS", "DTR/DSR", "XON/XOFF"}, "None"));
    auto* rts = new QCheckBox("RTS", this);
    rts->setChecked(true);
    auto* dtr = new QCheckBox("DTR", this);
    dtr->setChecked(true);
    // Puts both boxes on one row, RTS in the label column and DTR in the field column.
    form->addRow(rts, dtr);
    // A field made with enabled false is shown greyed and takes no typing.
    auto edit = [this](const char* name, const char* text, bool enabled) {
        auto* e = new QLineEdit(text, this);
        e->setObjectName(name);
        e->setEnabled(enabled);
        return e;
    };
    form->addRow("X-On", edit("Edit_XOn", "11", true));
    form->addRow("X-Off", edit("Edit_XOff", "13", true));
    form->addRow("Event char", edit("Edit_EventChar", "", false));
    form->addRow("Error char", edit("Edit_ErrorChar", "", false));
    lay->addLayout(form);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName("Button_OK");
    buttons->button(QDialogButtonBox::Cancel)->setObjectName("Button_Cancel");
    connect(buttons, &QDialogButtonBox::accepted, this, &TSetupForm::Button_OKClick);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    lay->addWidget(buttons);
}

void TSetupForm::Button_OKClick()
{
    // The callback runs while the dialog is still open. An empty one is skipped, since calling an
    // empty std::function throws. Cancel goes straight to reject and does not come through here.
    if (renew_) renew_();
    accept();
}

// Needs a running QGuiApplication, as any QPixmap does. The coordinates below are pixels in the 96
// by 96 square.
QPixmap aboutPicture()
{
    // Drawn here rather than shipped: a dial with a signal trace and a mast.
    QPixmap pm(96, 96);
    // A new pixmap has undefined contents; without this the corners outside the rounded square
    // would show them.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x1c, 0x3d, 0x5a), 2));
    p.setBrush(QColor(0x24, 0x5a, 0x86));
    p.drawRoundedRect(QRectF(2, 2, 92, 92), 14, 14);
    // A sine around y = 60 under a bell curve centred on x = 48. There the factor is exp(0) = 1
    // and the swing may reach 14 pixels; at x = 10 it is exp(-1444 / 600), about 0.09, so the
    // trace runs out nearly flat. y grows downwards, so the minus sign draws positive values
    // upwards.
    QPainterPath wave;
    wave.moveTo(10, 60);
    for (int x = 10; x <= 86; ++x)
        wave.lineTo(x, 60 - 14 * std::sin((x - 10) * 0.33) * std::exp(-(x - 48) * (x - 48) / 600.0));
    // drawPath also fills the path with the current brush, so the blue one must be dropped or it
    // would colour the area under the trace.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0xff, 0xd8, 0x4a), 3));
    p.drawPath(wave);
    p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(48, 14), QPointF(48, 40));
    p.drawLine(QPointF(38, 20), QPointF(48, 14));
    p.drawLine(QPointF(58, 20), QPointF(48, 14));
    p.drawLine(QPointF(30, 80), QPointF(66, 80));
    return pm;
}

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent)
{
    setObjectName("TAboutBox");
    setWindowTitle("About TARVIK");
    auto* lay = new QVBoxLayout(this);
    ProgramIcon = new QLabel(this);
    ProgramIcon->setObjectName("ProgramIcon");
    ProgramIcon->setPixmap(aboutPicture());
    lay->addWidget(ProgramIcon, 0, Qt::AlignHCenter);
    auto* product = new QLabel("Tarvik", this);
    // font() is read into a copy, so the change takes effect only through setFont.
    QFont f = product->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 6);
    product->setFont(f);
    lay->addWidget(product);
    Version = new QLabel(this);
    Version->setObjectName("Version");
    lay->addWidget(Version);
    auto* comment = new QLabel("Tarvik is a CAT control and monitoring application for the Quelta "
                               "transceiver controller project",
                               this);
    comment->setWordWrap(true);
    lay->addWidget(comment);
    auto* ok = new QPushButton("OK", this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    lay->addWidget(ok);
    // Called from the constructor so that the label has its text before the box is first shown.
    // Version must exist by then.
    FormShow();
}

void TAboutBox::FormShow() { Version->setText(QString("Version: ") + ProgramVersion); }

}  // namespace tarvik
