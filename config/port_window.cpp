/*
 * Shows a check box for each pin that may be driven and exchanges the whole set with the
 * controller. A click packs the boxes into bytes on the window's side, the link runs the transfer
 * with its settling pause, and the answer comes back to a Take method that updates the status text
 * and, after a read, the boxes. Boxes set by code emit no click, which keeps showing a read from
 * starting a write. The pin table decides which boxes exist, and a null entry stands for a pin
 * without one.
 */
#include "config/port_window.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/runtime.h"
#include "config/hardware_link.h"
#include "config/window_text.h"
#include "core/frame.h"
#include "config/no_controller.h"
#include "link/usb_link.h"
#include "widgets/screen_fit.h"

namespace tarvik {

namespace {
// NoControllerLine begins with its own line break, so it is simply appended. When the controller
// is still there, the message is the given text alone.
void portWarning(Frame& frame, const char* text)
{
    // The window stays open when the cable is pulled: the failure says why.
    std::string t = text;
    if (controllerGone(frame)) t += NoControllerLine;
    appMessages().show(MsgIcon::Warning, "", t, BtnOk);
}
}  // namespace

TfrmPortDiagnostic::TfrmPortDiagnostic(Frame& frame, QWidget* parent) : QDialog(parent), frame_(frame)
{
    setObjectName("TfrmPortDiagnostic");
    setWindowTitle("Quelta port diagnostic facility  - ATmega2560 ports");
    setModal(true);
    auto* top = new QVBoxLayout(this);
    auto* ports = new QGridLayout;
    top->addLayout(ports);
    // p is the grid column as well as the index into Boxes, Groups and PortBytes, so the table's
    // order must match the byte order of the transfers.
    for (int p = 0; p < PortCount; ++p) {
        const PortInfo& info = portTable()[size_t(p)];
        auto* g = new QGroupBox(QString("PORT %1").arg(info.letter), this);
        g->setObjectName(QString("port%1Group").arg(info.letter));
        auto* lay = new QVBoxLayout(g);
        lay->setSpacing(0);
        // Counting down puts pin 7 at the top of the column. A pin outside the mask is skipped and
        // its Boxes entry stays null, which the loops over Boxes test for.
        for (int bit = 7; bit >= 0; --bit) {
            if (!(info.boxes & (1 << bit))) continue;
            auto* b = new QCheckBox(QString::number(bit), g);
            b->setObjectName(QString("pin%1%2Check").arg(info.letter).arg(bit));
            lay->addWidget(b);
            Boxes[size_t(p)][size_t(bit)] = b;
            const char letter = info.letter;
            // clicked comes from the user only: boxes the window sets itself request nothing.
            connect(b, &QCheckBox::clicked, this, [this, letter, bit] { BoxClick(letter, bit); });
        }
        if (info.letter == 'D') {
            auto* usb = noteLabel("Bits 2-6 in use for USB control", g);
            lay->addWidget(usb);
        }
        lay->addStretch();
        Groups[size_t(p)] = g;
        ports->addWidget(g, 0, p);
    }
    // A click on the PORT K frame writes, as a box click does.
    Groups[size_t(portIndex('K'))]->installEventFilter(this);

    auto* row = new QHBoxLayout;
    // The dashes mean that no exchange has finished. Write and Read put them back before each
    // request, so an old result is not taken for the new one.
    statusLabel = new QLabel("--------", this);
    statusLabel->setObjectName("statusLabel");
    QFont bold = statusLabel->font();
    bold.setBold(true);
    statusLabel->setFont(bold);
    row->addWidget(statusLabel);
    row->addStretch();
    auto button = [&](const char* text, const char* name) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        // Write (and Read) stop the controller's functions: never on Enter.
        b->setAutoDefault(false);
        row->addWidget(b);
        return b;
    };
    writeButton = button("Write", "writeButton");
    readButton = button("Read", "readButton");
    setAllButton = button("Set all", "setAllButton");
    clearAllButton = button("Clear all", "clearAllButton");
    RzBitBtn_Exit = button("Exit", "RzBitBtn_Exit");
    for (const char* t :
         {"Clicking Write or any checkbox stops all Quelta functions other than USB communication, "
          "sets the port bits to output and sets them (PORTx) according to the check boxes on this "
          "window.",
          "Clicking Read stops all Quelta functions other than USB communication, sets the ports as "
          "inputs and displays the port input state (PINx) in the checkboxes in this window. ",
          "Port C and Port D bits 2-6 are used by USB.  Port C will respond to this windows settings "
          "but port D bits 2-6 cannot.",
          "When applying input levels to PORTC, do this via the 1k series resistors and NOT direct the "
          "port. PORTC is used in bidirectional communication with the FT245R USB chip and the 1k "
          "resistors will prevent the applied level from interfering with the brief USB operation."})
        top->addWidget(noteLabel(t, this));
    top->addLayout(row);

    connect(writeButton, &QPushButton::clicked, this, &TfrmPortDiagnostic::WritePorts);
    connect(readButton, &QPushButton::clicked, this, &TfrmPortDiagnostic::ReadPorts);
    // Set all and Clear all change only the boxes. ShowPorts uses setChecked, which does not emit
    // clicked, so the pins stay as they are until something calls WritePorts.
    connect(setAllButton, &QPushButton::clicked, this, [this] {
        PortBytes all;
        all.fill(0xFF);
        ShowPorts(all);
    });
    connect(clearAllButton, &QPushButton::clicked, this, [this] { ShowPorts(PortBytes{}); });
    connect(RzBitBtn_Exit, &QPushButton::clicked, this, &QDialog::reject);
    fitDialogToScreen(this, top, 1);
}

// What is still asked for goes with the window (its owner).
TfrmPortDiagnostic::~TfrmPortDiagnostic() = default;

// Gives null for a letter not in the table, such as 'I', for a bit outside 0 to 7 and for a pin
// without a box, so the result needs a test before use.
QCheckBox* TfrmPortDiagnostic::box(char port, int bit) const
{
    const int p = portIndex(port);
    if (p < 0 || bit < 0 || bit > 7) return nullptr;
    return Boxes[size_t(p)][size_t(bit)];
}

// A pin without a box adds 0, which gives the same bytes as portsMasked. With every port D box
// checked the byte is 0x80 + 0x02 + 0x01 = 0x83.
PortBytes TfrmPortDiagnostic::PackBoxes() const
{
    PortBytes out{};
    for (size_t p = 0; p < out.size(); ++p)
        for (int bit = 0; bit < 8; ++bit)
            if (QCheckBox* b = Boxes[p][size_t(bit)]; b && b->isChecked()) out[p] |= uint8_t(1 << bit);
    return out;
}

// Bits without a box are dropped: 0xFF for port D checks only 7, 1 and 0.
void TfrmPortDiagnostic::ShowPorts(const PortBytes& ports)
{
    for (size_t p = 0; p < ports.size(); ++p)
        for (int bit = 0; bit < 8; ++bit)
            if (QCheckBox* b = Boxes[p][size_t(bit)]) b->setChecked(ports[p] & (1 << bit));
}

// Qt has already toggled the box when clicked arrives, so PackBoxes sees the new state. A pin on
// the quiet list sends nothing now; its state goes out with the next write, since a write carries
// all eleven ports.
void TfrmPortDiagnostic::BoxClick(char port, int bit)
{
    if (boxOnlyChangesItself(port, bit)) return;
    WritePorts();
}

// Acts on the release of any mouse button over the frame and then hands the event on, so the group
// box still gets it. Only port K's frame has this filter installed.
bool TfrmPortDiagnostic::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease && watched == Groups[size_t(portIndex('K'))])
        WritePorts();
    return QDialog::eventFilter(watched, event);
}

void TfrmPortDiagnostic::WritePorts()
{
    // What the boxes say now goes (a second request before the slot runs replaces it).
    statusLabel->setText("--------");
    // The boxes are packed while the lambda is being made, on the window's thread. The exchange
    // runs on the link's thread and must not touch widgets, so it works on this copy.
    frame_.link().request<XferResult>(
        Slots::PortsWrite, this,
        [ports = PackBoxes()](TUsb& usb) {
            const XferResult r = writePorts(usb, ports);
            // The controller switches its ports over before it takes the next command.
            if (r != XferResult::CommandFailed) appClock().pause(PortSettleMs);
            return r;
        },
        [this](const XferResult& r) { TakeWrite(r); });
}

// After a failed command the dashes stay, as nothing was written.
void TfrmPortDiagnostic::TakeWrite(XferResult r)
{
    if (r == XferResult::CommandFailed) {
        portWarning(frame_, "Failed to send port data request");
        return;
    }
    if (r == XferResult::BlockFailed) portWarning(frame_, "Failed to write port data");
    statusLabel->setText("Display to PORTx");
}

namespace {
// Carries the result and the bytes back as one answer. It starts as a failed command with all
// ports 0, so it never claims a success that readPorts did not report.
struct PortsRead {
    XferResult result = XferResult::CommandFailed;
    PortBytes ports{};
};
}  // namespace

void TfrmPortDiagnostic::ReadPorts()
{
    statusLabel->setText("--------");
    frame_.link().request<PortsRead>(
        Slots::PortsRead, this,
        [](TUsb& usb) {
            PortsRead r;
            r.result = readPorts(usb, r.ports);
            // Read whole: the controller switches its ports over before the next command.
            if (r.result == XferResult::Ok) appClock().pause(PortSettleMs);
            return r;
        },
        [this](const PortsRead& r) { TakeRead(r.result, r.ports); });
}

// Either failure returns before ShowPorts, so the boxes keep their earlier state and the status
// stays at the dashes. After a good read the boxes hold the input levels, and a following Write
// would drive those same levels out.
void TfrmPortDiagnostic::TakeRead(XferResult r, const PortBytes& ports)
{
    if (r == XferResult::CommandFailed) {
        portWarning(frame_, "Failed to send port data request");
        return;
    }
    if (r == XferResult::BlockFailed) {
        portWarning(frame_, "Failed to read port data");
        return;
    }
    statusLabel->setText("PINx to display");
    ShowPorts(ports);
}

}  // namespace tarvik
